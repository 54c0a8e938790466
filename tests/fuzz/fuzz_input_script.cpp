// Input scripts and frame dump names: parsing, then playing what parsed.
#include "platform/framedump.h"
#include "platform/input.h"
#include "platform/input_script.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text((const char*)data, size);

    // The first line doubles as a KESTO_FRAME_DUMP value.
    plat::FrameDumpTarget target;
    std::string err;
    if (plat::framedump_parse(text.substr(0, text.find('\n')), target, err) && (target.every == 0 || target.dir.empty()))
        __builtin_trap();

    plat::InputScript s;
    if (!plat::inputscript_parse(text, s, err)) {
        if (err.rfind("line ", 0) != 0 && err.find("NUL") == std::string::npos)
            __builtin_trap();   // every refusal names its line
        return 0;
    }
    for (size_t i = 1; i < s.events.size(); ++i)
        if (s.events[i].ms < s.events[i - 1].ms)
            __builtin_trap();
    plat::MsgQueue q;
    plat::InputState in(q);
    in.setwindow(1);
    plat::ScriptPlayer player(std::move(s));
    player.start(in);
    player.advance(UINT64_MAX, in);
    if (!player.done())
        __builtin_trap();
    return 0;
}
