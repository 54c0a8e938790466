// Input scripts and frame dump names: parsing, then playing what parsed.
#include "platform/framedump.h"
#include "platform/input.h"
#include "platform/input_script.h"

#include <algorithm>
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
    // In playing order: by the mark each line waits for, then by time.
    for (size_t i = 1; i < s.events.size(); ++i) {
        const plat::ScriptEvent &a = s.events[i - 1], &b = s.events[i];
        if (b.stage < a.stage || (b.stage == a.stage && b.ms < a.ms) || b.stage > s.marks.size())
            __builtin_trap();
    }
    // Every mark named in order and the keyboard read between the plays:
    // the whole script plays (a small gap keeps the reads few).
    for (const std::string& m : s.marks)
        plat::inputscript_mark(m);
    s.gap = std::min<uint32_t>(s.gap, 2);
    const size_t rounds = (s.events.size() + 1) * (s.gap + 1) + 1;
    plat::MsgQueue q;
    plat::InputState in(q);
    in.setwindow(1);
    plat::ScriptPlayer player(std::move(s));
    player.start(in);
    uint8_t keys[256];
    for (size_t r = 0; r < rounds && !player.done(); r++) {
        player.advance(UINT64_MAX, in);
        in.keyboard(keys);
    }
    if (!player.done())
        __builtin_trap();
    return 0;
}
