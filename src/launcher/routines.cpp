// The launcher's own routines: stopping the script, message boxes and
// adding archives.
#include "launcher/filesrc.h"
#include "launcher/startup.h"
#include "launcher/vocab.h"
#include "platform/msgbox.h"

namespace {

// Stops the machine that called it; the current instruction completes.
ScriptWord routine_exit(NativeFrame& f)
{
    if (f.machine)
        f.machine->running = 0;
    return 0;
}

ScriptWord routine_message(NativeFrame& f)
{
    if (f.count == 2)
        plat::messagebox(script_text(f.args[0]), script_text(f.args[1]), plat::MB_OK | plat::MB_ICONASTERISK);
    return 0;
}

ScriptWord routine_ask(NativeFrame& f)
{
    if (f.count != 2)
        return 0;
    int answer = plat::messagebox(script_text(f.args[0]), script_text(f.args[1]),
                                  plat::MB_YESNO | plat::MB_ICONQUESTION);
    return answer == plat::IDYES ? 1 : 0;
}

ScriptWord routine_add_archives(NativeFrame& f)
{
    for (int i = 0; i < f.count; ++i)
        add_archive(script_text(f.args[i]));
    return 0;
}

} // namespace

void bind_launcher_routines()
{
    bind_native(0, "exit", routine_exit);
    bind_native(0, "message", routine_message);
    bind_native(0, "ask", routine_ask);
    bind_native(0, "add_archives", routine_add_archives);
}
