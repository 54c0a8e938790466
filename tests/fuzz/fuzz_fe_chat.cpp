// The chat window over arbitrary message blocks: the input's first bytes
// give the text area's width and the machine name, the rest is a stream
// of steps, each a key, a message block the session hands over (any bytes,
// with or without a NUL, up to 300), or a text added directly.  The front
// end's font is the generator's (written once a process), so widths and
// wrapping are the game's own.  Every line stays terminated within its 256
// bytes, at most two lines are counted, and the typed line holds at most
// 64 characters.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "Frontend/feaddr.h"
#include "Frontend/fechat.h"
#include "Frontend/fectrl.h"
#include "Frontend/fefont.h"
#include "Frontend/feobj.h"
#include "fuzzfront.h"
#include "Frontend/layman.h"
#include "fuzzmkdata.h"
#include "fuzzfont.h"
#include "system/inputsvc.h"
#include "win/keys.h"

namespace {

struct Reader {
    const uint8_t* data;
    size_t size, at;
    uint8_t next() { return at < size ? data[at++] : 0; }
    std::string bytes(size_t n)
    {
        std::string s;
        while (n-- && at < size)
            s += (char)data[at++];
        return s;
    }
};

std::deque<std::string> blocks;
uint32_t pendingkey;

int command(int n, void* pointer, int value)
{
    if (n == 27) {
        // A sent block is terminated within its length.
        if (value <= 0 || value > FE_CHATTEXT || static_cast<const char*>(pointer)[value - 1] != 0)
            __builtin_trap();
        return 1;
    }
    if (n == 28 && !blocks.empty()) {
        memset(pointer, 0, (size_t)value);
        memcpy(pointer, blocks.front().data(), std::min(blocks.front().size(), (size_t)value));
        blocks.pop_front();
        return 1;
    }
    return 0;
}

uint32_t keysource()
{
    const uint32_t k = pendingkey;
    pendingkey = 0;
    return k;
}

void setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    fuzzfront(64, 48);
    fuzzfont("fuzz-fe-chat");
    FEOBJ_createPool(8);
    inputservices.COMM_command = command;
    inputservices.COMM_machinecount = [] { return 2; };
    setkeysource(keysource);
}

void check(const ChatWindow& c)
{
    for (const auto& line : c.lines)
        if (!memchr(line, 0, sizeof line))
            __builtin_trap();
    if (c.lineCount > 2 || strnlen(c.input, sizeof c.input) > (size_t)FE_CHATINPUT)
        __builtin_trap();
}

} // namespace

// The fuzzer's paths made absolute before the set-up changes folder.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzabsolutepaths(argc, argv);
    setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setup();
    Reader in{data, size, 0};
    FEOBJ_clearPool();
    blocks.clear();
    const uint16_t width = (uint16_t)(in.next() | in.next() << 8);
    LayoutObject area{};
    area.f.id = FEOBJ_id("TAT1");
    area.f.width = width;
    area.f.textId = FEOBJ_NOTEXT;
    FEOBJ_createFromLayout(&area);
    FEOBJ_linkPool();
    const std::string name = in.bytes(in.next() % 80);
    snprintf(FE_machineName, sizeof FE_machineName, "%s", name.c_str());
    ChatWindow c{};
    FE_controlCommand(0, nullptr, 0);
    FE_setKeyNavigation(1);
    for (int steps = 0; in.at < in.size && steps < 2000; steps++) {
        const uint8_t op = in.next();
        switch (op % 4) {
        case 0: pendingkey = in.next() | (op & 0x80 ? (uint32_t)in.next() << 8 : 0); break;
        case 1: blocks.push_back(in.bytes(in.next() + (op & 0x40 ? 50 : 0))); break;
        case 2: {
            const std::string text = in.bytes(in.next() + (op & 0x40 ? 200 : 0));
            FE_addChatText(&c, text.c_str());
            break;
        }
        default: c.state = in.next() % 5; break;
        }
        FE_controlCommand(2, nullptr, 0);
        FE_chatStep(&c);
        check(c);
    }
    FE_closeChat(&c);
    FE_controlCommand(1, nullptr, 0);
    return 0;
}
