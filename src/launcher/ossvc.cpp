// Programs, the product's registry places, codecs, queries,
// and the binding of every routine of the operating-system services.
#include "launcher/ossvc.h"

#include <cstdlib>
#include <cstring>

#include "launcher/startup.h"
#include "launcher/vocab.h"
#include "platform/cmdline.h"
#include "platform/codec.h"
#include "platform/display.h"
#include "platform/module.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/registry.h"

namespace {

// Runs other programs, looks up the product's commands in the registry, installs and removes the
// codec pair and answers queries about the system. A command line is split and resolved to a host
// program by resolve_command, then started by run_process, which either waits while calling the
// pump or remembers the process for later reaping. The codec functions go through a replaceable
// table of operations and record their progress in g_codecs, so a partial installation can be
// completed or undone by a later call. The natives are thin wrappers over these functions, and
// register_os_services binds them and hooks the cleanup to the launcher's exit.
void (*g_pump)() = nullptr;
std::vector<int> g_unwaited;   // started without waiting; reaped once ended
CodecState g_codecs;
// May be null; color_depth then answers 32.
plat::Display* g_display = nullptr;

// ---- Programs ----

bool has_folder(const std::string& name)
{
    return name.find_first_of("\\/:") != std::string::npos;
}

// A Windows program name on this host: the name as given, else without its
// ".exe" (programs here carry no extension).  A bare name is looked for in
// the current folder, the launcher's folder, then along PATH.
std::string find_program(const std::string& name)
{
    if (name.empty())
        return "";
    std::vector<std::string> names{name};
    // The length test keeps a name that is just ".exe" from being cut to nothing.
    if (name.size() > 4 && plat::casecmp(name.c_str() + name.size() - 4, ".exe") == 0)
        names.push_back(name.substr(0, name.size() - 4));
    // The empty entry stands for the name as given, which still has to pass through hostpath. The
    // others are host folders and must end in '/', since the name is joined straight on.
    std::vector<std::string> folders{""};
    if (!has_folder(name)) {
        folders.push_back(plat::programdir());
        if (const char* path = std::getenv("PATH")) {
            std::string p = path;
            // Empty entries are skipped: "/usr/bin::/bin" gives "/usr/bin/" and "/bin/". The loop
            // ends because the last entry takes b to the end of the text and a one past it.
            for (size_t a = 0; a <= p.size();) {
                size_t b = p.find(':', a);
                if (b == std::string::npos)
                    b = p.size();
                if (b > a)
                    folders.push_back(p.substr(a, b - a) + "/");
                a = b + 1;
            }
        }
    }
    // Both spellings are tried in one folder before the next, so "setup" in the current folder
    // wins over "setup.exe" on PATH.
    for (const std::string& folder : folders) {
        for (const std::string& n : names) {
            std::string host = folder.empty() ? plat::hostpath(n) : folder + n;
            std::string found = plat::process_findprogram(host);
            if (!found.empty())
                return found;
        }
    }
    return "";
}

std::string trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

} // namespace

// On success program is the host path found, while argv[0] keeps the name as it was written. On
// failure argv may still hold the split words.
bool resolve_command(const std::string& command_line, std::string& program,
                     std::vector<std::string>& argv)
{
    argv = plat::splitcommandline(command_line);
    if (argv.empty())
        return false;
    program = find_program(argv[0]);
    if (!program.empty())
        return true;
    // An unquoted program path with blanks and no arguments (as App Paths
    // often holds): the whole line names the program.
    std::string whole = trim(command_line);
    // A line of one word has already been tried as it stands. For C:\Games\My Game\play.exe the
    // first word, C:\Games\My, finds nothing, so the whole line is tried and becomes the only
    // argument.
    if (!whole.empty() && whole[0] != '"' && argv.size() > 1) {
        program = find_program(whole);
        if (!program.empty()) {
            argv = {whole};
            return true;
        }
    }
    return false;
}

// The pump is called on the waiting thread between waits in run_process. Null turns it off.
void set_wait_pump(void (*pump)()) { g_pump = pump; }

namespace {

// Collects the programs started without waiting that have ended since, so
// they do not linger as zombies.
void reap_unwaited()
{
    // A process leaves the list as soon as it is collected, because the system may then give its
    // number to another one.
    std::erase_if(g_unwaited, [](int pid) { return plat::process_wait(pid, 0); });
}

} // namespace

// Reaps first, so the count covers only programs still running.
std::size_t unwaited_programs()
{
    reap_unwaited();
    return g_unwaited.size();
}

// Answers 1 once the program has started, whatever its exit code, and 0 when it cannot be found or
// started. exit_code is written only when waiting.
int run_process(const std::string& command_line, bool wait, int show, int* exit_code)
{
    (void)show;   // programs here have no window the launcher could size
    std::string program;
    std::vector<std::string> argv;
    if (!resolve_command(command_line, program, argv))
        return 0;
    // Reaping at each start keeps the list from growing with programs that ended long ago.
    reap_unwaited();
    int pid = 0;
    // Programs get the null device as their output, as on a desktop; a
    // headless run can keep what they print (KESTO_CONSOLE=FILE).
    const char* console = std::getenv("KESTO_CONSOLE");
    if (!plat::process_start(program, argv, &pid, nullptr, console ? console : ""))
        return 0;
    if (!wait) {
        g_unwaited.push_back(pid);
        return 1;
    }
    int code = 0;
    // The short wait returns regularly so the pump can run while the program does. There is no
    // overall time limit.
    while (!plat::process_wait(pid, 20, &code))
        if (g_pump)
            g_pump();
    if (exit_code)
        *exit_code = code;
    return 1;
}

// ---- Registry places ----

namespace {

const char k_app_paths[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths";
const char k_uninstall[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// An empty install_key reads the value from the parent key itself.
bool read_command(const char* parent, const std::string& install_key, const char* value,
                  std::string& command)
{
    if (!plat::reg_keyexists(parent))
        return false;
    std::string key = install_key.empty() ? std::string(parent) : std::string(parent) + "\\" + install_key;
    plat::RegValue v;
    if (!plat::reg_keyexists(key) || !plat::reg_getvalue(key, value, v))
        return false;
    // Only plain strings are taken, so a value of the expandable type is refused. An empty or
    // oversized value is refused too, not cut short.
    if (v.type != plat::REG_SZ || v.data.empty() || v.data.size() > COMMAND_BUFFER)
        return false;
    const char* text = reinterpret_cast<const char*>(v.data.data());
    // The stored data may lack a terminator, so the length is bounded by the data's size.
    command.assign(text, strnlen(text, v.data.size()));
    return true;
}

} // namespace

// The empty value name asks for the key's default value, where App Paths keeps the program's path.
bool app_path_command(const std::string& install_key, std::string& command)
{
    return read_command(k_app_paths, install_key, "", command);
}

bool uninstall_command(const std::string& install_key, std::string& command)
{
    return read_command(k_uninstall, install_key, "UnInstallString", command);
}

// ---- Codecs ----

namespace {

// The same pair of codes must be used to install and to remove the video driver, or the removal
// would not find it.
constexpr std::uint32_t k_vidc = plat::fourcc('v', 'i', 'd', 'c');
constexpr std::uint32_t k_xzov = plat::fourcc('X', 'z', 'o', 'v');

// The entries are matched to CodecOps by position, so their order must follow its members.
const CodecOps k_platform_ops = {
    [](const char* name) -> void* { return plat::module_load(name); },
    [](void* lib, const char* name) { return plat::module_symbol(static_cast<plat::Module*>(lib), name); },
    [](void* lib) { plat::module_free(static_cast<plat::Module*>(lib)); },
    [](void* proc) { return plat::codec_installvideo(k_vidc, k_xzov, proc); },
    [] { return plat::codec_removevideo(k_vidc, k_xzov); },
    [](void* proc) { return plat::codec_addaudio(proc, 0); },
    [](std::uintptr_t d) { return plat::codec_removeaudio(d); },
};
// Never null, so the codec functions call through it unchecked.
const CodecOps* g_ops = &k_platform_ops;

// The library's driver function, loading the library first if needed.
void* driver_proc(void*& library, const char* name)
{
    // library refers to a field of g_codecs, so a library without the wanted function stays
    // recorded. The next attempt reuses it and remove_codecs releases it.
    if (!library)
        library = g_ops->load(name);
    return library ? g_ops->symbol(library, "DriverProc") : nullptr;
}

} // namespace

const CodecState& codec_state() { return g_codecs; }
// Only the pointer is kept, so the table must outlive its use. Change it only while no codec is
// loaded, because handles from one table would otherwise be released through another.
void set_codec_ops(const CodecOps* ops) { g_ops = ops ? ops : &k_platform_ops; }

// The two halves are independent: a failed video codec does not stop the audio one, and a repeated
// call tries only what is missing. The answer is 1 only when both are in place.
int install_codecs()
{
    if (!g_codecs.video_installed) {
        if (void* proc = driver_proc(g_codecs.video_library, "VADARA.DLL"))
            g_codecs.video_installed = g_ops->install_video(proc);
    }
    if (!g_codecs.audio_driver) {
        if (void* proc = driver_proc(g_codecs.audio_library, "ZEROZUD.ORE"))
            g_codecs.audio_driver = g_ops->add_audio(proc);
    }
    return g_codecs.video_installed && g_codecs.audio_driver ? 1 : 0;
}

// Each driver is unregistered before its library is released, since its code lives there. If
// unregistering fails, the library and the state stay for another try. With nothing installed the
// answer is 1.
int remove_codecs()
{
    if (g_codecs.video_installed && g_ops->remove_video())
        g_codecs.video_installed = false;
    // Also reached when the library was loaded but its driver never got installed.
    if (g_codecs.video_library && !g_codecs.video_installed) {
        g_ops->release(g_codecs.video_library);
        g_codecs.video_library = nullptr;
    }
    if (g_codecs.audio_driver && g_ops->remove_audio(g_codecs.audio_driver))
        g_codecs.audio_driver = 0;
    if (g_codecs.audio_library && !g_codecs.audio_driver) {
        g_ops->release(g_codecs.audio_library);
        g_codecs.audio_library = nullptr;
    }
    return !g_codecs.video_installed && !g_codecs.audio_driver ? 1 : 0;
}

// The empty sound name drops the current sound. Programs still running are left to run; only ended
// ones are collected.
void os_services_exit()
{
    remove_codecs();
    g_codecs.codecs_installed = 0;
    play_sound("", false);
    reap_unwaited();
}

// ---- Queries ----

void set_os_display(plat::Display* display) { g_display = display; }

int locale_language()
{
    const char* v = nullptr;
    // The first variable that is not empty decides, even if its language is unknown. LC_ALL thus
    // overrides the other two.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        v = std::getenv(var);
        if (v && *v)
            break;
    }
    std::string name = v ? v : "";
    // Only the language part is kept: "pt_BR.UTF-8" becomes "pt" and gives 22, and "C.UTF-8"
    // becomes "C" and gives 9.
    name = name.substr(0, name.find_first_of("_.@"));
    if (name.empty() || name == "C" || name == "POSIX")
        return 9;
    // The numbers are Windows primary language identifiers. The three Norwegian codes share 20.
    static const struct {
        const char* code;
        int number;
    } languages[] = {
        {"ar", 1}, {"bg", 2}, {"ca", 3}, {"zh", 4}, {"cs", 5}, {"da", 6}, {"de", 7},
        {"el", 8}, {"en", 9}, {"es", 10}, {"fi", 11}, {"fr", 12}, {"he", 13}, {"hu", 14},
        {"is", 15}, {"it", 16}, {"ja", 17}, {"ko", 18}, {"nl", 19}, {"nb", 20}, {"nn", 20},
        {"no", 20}, {"pl", 21}, {"pt", 22}, {"ro", 24}, {"ru", 25}, {"hr", 26}, {"sk", 27},
        {"sq", 28}, {"sv", 29}, {"th", 30}, {"tr", 31}, {"id", 33}, {"uk", 34}, {"be", 35},
        {"sl", 36}, {"et", 37}, {"lv", 38}, {"lt", 39},
    };
    for (const auto& l : languages)
        if (name == l.code)
            return l.number;
    // A language not in the table gives 0, unlike an unset locale, which counts as English.
    return 0;
}

// ---- Natives ----

namespace {

// Read anew at each call from member 0 of the system object, so play and remove follow its present
// value. A null text becomes empty.
std::string install_key()
{
    const char* key = script_text(object_word(system_object(), 0));
    return key ? key : "";
}

// Waits for the program but answers 0 in every case, so the script learns neither a failed start
// nor the exit code.
ScriptWord n_exec(NativeFrame& f)
{
    if (f.count == 1 || f.count == 2)
        run_process(native_text(f, 0), true, f.count == 2 ? script_number(f.args[1]) : SHOW_NORMAL);
    return 0;
}

ScriptWord n_play(NativeFrame& f)
{
    std::string command;
    if (f.count == 0 && app_path_command(install_key(), command))
        run_process(command, true, SHOW_NORMAL);
    return 0;
}

// Waits until the registered uninstall command has ended. Without such a command nothing runs, and
// the answer is the same 0.
ScriptWord n_remove(NativeFrame& f)
{
    std::string command;
    if (f.count == 0 && uninstall_command(install_key(), command))
        run_process(command, true, SHOW_NORMAL);
    return 0;
}

ScriptWord n_zov_install(NativeFrame&)
{
    // Only a complete installation is remembered. After a failure the next call tries again, and
    // install_codecs skips the half that succeeded.
    if (!g_codecs.codecs_installed)
        g_codecs.codecs_installed = install_codecs();
    return g_codecs.codecs_installed;
}

// Removes whatever is installed, not only a complete pair, so a half
// installation is not left behind.
ScriptWord n_zov_remove(NativeFrame&)
{
    // Cleared even if the removal fails, so a later zov_install checks both halves again.
    g_codecs.codecs_installed = 0;
    return remove_codecs();
}

// Each argument names a key below the machine hive. The answer counts the keys deleted: one
// existing key, one missing and one empty name give 1 if the deletion succeeds.
ScriptWord n_remove_keys(NativeFrame& f)
{
    int deleted = 0;
    for (int i = 0; i < f.count; ++i) {
        std::string name = native_text(f, i);
        // An empty name would be the whole hive.
        if (name.find_first_not_of('\\') == std::string::npos)
            continue;
        std::string key = "HKEY_LOCAL_MACHINE\\" + name;
        if (plat::reg_keyexists(key) && plat::reg_deletekey(key))
            ++deleted;
    }
    return deleted;
}

ScriptWord n_color_depth(NativeFrame&)
{
    return g_display ? g_display->desktop().bitcount : 32;
}

// The low ten bits of a Windows language identifier hold the primary language. The table's largest
// number is 39, so the mask leaves its values unchanged.
ScriptWord n_language(NativeFrame&) { return locale_language() & 0x3FF; }

} // namespace

// In osfiles.cpp and ossound.cpp.
void bind_file_services();

void register_os_services()
{
    bind_native(0, "exec", n_exec);
    bind_native(0, "play", n_play);
    bind_native(0, "remove", n_remove);
    bind_native(0, "zov_install", n_zov_install);
    bind_native(0, "zov_remove", n_zov_remove);
    bind_native(0, "remove_keys", n_remove_keys);
    bind_native(0, "color_depth", n_color_depth);
    bind_native(0, "language", n_language);
    bind_file_services();
    // Whatever codec the script left installed goes at the launcher's exit.
    add_launcher_exit_hook(os_services_exit);
}
