// The screens' input over arbitrary streams: the input's first bytes
// generate a screen (buttons with any links, kinds, slots and gotos, the
// selection panel, arrows, the prompt's objects, a pop-up table and a
// choice list, some naming objects that are not there); the rest is a
// stream of frames, each a pad word, a key, the mouse's object, buttons
// and codes, and an operation (the choice list opened, moved or closed,
// the prompt asked, arrows started, a selector closed, the panel opened,
// the match entered or left, a screen change, a drawn dialog, a name entry
// started on the on-screen keyboard, the user panel opened, its initials
// begun or the panel closed).  Every frame runs the screen's tick and the
// input translation through the base handler (or a target screen's own
// handler: SC69, the controller screen, SC08, the line-up on a small club
// database, SC28, the statistics lists, SC12, the transfers), then the
// name entry's step and the user panel's tick; the highlight never names an
// object that is not there, and the entry's buffer and the panel's initials
// stay terminated.  A dialog runs its own frames
// over the front end's image, on a clock of its own, its pad words read on
// from the input (A pressed and let go once the input or its frame budget
// ends).
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Frontend/febase.h"
#include "Frontend/fedialog.h"
#include "Frontend/fechoice.h"
#include "Frontend/fecm.h"
#include "Frontend/fectrl.h"
#include "Frontend/fehooks.h"
#include "Frontend/femain.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/fekeyb.h"
#include "Frontend/feprofile.h"
#include "Frontend/feprompt.h"
#include "Frontend/fescreen.h"
#include "Frontend/festate.h"
#include "Frontend/feuser.h"
#include "Frontend/layman.h"
#include "Frontend/layoutfiles.h"
#include "Frontend/screens/fesc08.h"
#include "Frontend/screens/fesc28.h"
#include "Frontend/screens/fesc12.h"
#include "Frontend/screens/fesc69.h"
#include "cmn/ticks.h"
#include "database/tmng.h"
#include "fuzzclubs.h"
#include "fuzzfront.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "system/arena.h"
#include "system/inputsvc.h"
#include "system/pad.h"
#include "win/keys.h"

namespace {

const char* const NAMES[] = {"BT01", "BT02", "BT03", "BT04", "BT05", "BT70", "BT71", "GO00", "GO01", "GO02",
                             "GO03", "HI01", "AR01", "AR01", "SE01", "YE01", "NO01", "TK01", "SB03", "SLXX",
                             "SCXX", "SRXX", "SLCX", "SRCX", "IC12", "IC13", "TE05", "IC05", "bk01", "bk02",
                             "rk01", "rk02", "SA01", "SA03"};
constexpr int NNAMES = sizeof NAMES / sizeof NAMES[0];
// Links may also name nothing, the direction memory or a missing object.
const char* const LINKS[] = {"0", "-1", "-15", "ZZ99"};
// Every goto reaches a screen with a layout (the base change's remaps too).
const char* const SCREENS[] = {"SC02", "SC08", "SC13", "SC69", "SC43", "SC62", "SC35", "SC31", "SC30", "SC99"};

struct Reader {
    const uint8_t* data;
    size_t size, at;
    uint8_t next() { return at < size ? data[at++] : 0; }
};

Reader in;
FeIconItem items[3];
FeIconEntry entries[4];
FeIconTable table;
uint32_t choiceIds[6];
uint16_t choiceTexts[6];
uint32_t choiceIndex;
ChoiceList choice;
ChoiceList* openList;
uint32_t savedIndex;
uint32_t padword;
uint8_t mouseobject, mouseover;
std::vector<uint8_t> keys;
size_t keyat;
NameEntry entry;
char entryText[24];

uint32_t pickname(uint8_t b)
{
    return FE_makeId(NAMES[b % NNAMES]);
}

const char* link(uint8_t b)
{
    return b < 200 ? NAMES[b % NNAMES] : LINKS[b % 4];
}

// The layout text, in one buffer kept from input to input: its building is
// a fair part of an input's time.
std::string text;
// The screens' layout files, each of which reads that text.
std::vector<std::string> layoutpaths;

void add(const char* s)
{
    text += s;
}

void add(char c)
{
    text += c;
}

void add(int n)
{
    char digits[12];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

template <class... Parts>
void line(const Parts&... parts)
{
    (add(parts), ...);
}

// The on-screen keyboard and the user panel at each placing, made once
// (an input that allocates more than it frees is run again for a leak).
std::string panels[256];

void makepanels()
{
    auto object = [](const char* name, char last, int slot, int x, int y) {
        line("[object]\r\nobjectname = ", name, last, "\r\noverlay = ", slot, "\r\nxposition = ", x,
             "\r\nyposition = ", y, "\r\nwidth = 22\r\nheight = 22\r\n");
    };
    for (int at = 0; at < 256; at++) {
        text.clear();
        for (int k = 0; k < FE_KEYCOUNT; k++) {
            const char name[4] = {'T', 'X', (char)('0' + k / 10), 0};
            object(name, (char)('0' + k % 10), 4, at + 24 * (k % 7), 24 * (k / 7));
        }
        object("SX0", '1', 4, at, 0);
        for (int b = 0; b < 8; b++)
            object("WB0", (char)('0' + b), 1, b < 4 ? 0 : 200, 40 * (b % 4) + at);
        panels[at] = text;
    }
    text.clear();
}

// The generated screen: one block an object, from 8 bytes each.
void screen()
{
    line("; generated\r\n");
    const int count = 4 + in.next() % (NNAMES - 3);
    for (int i = 0; i < count; i++) {
        const uint8_t kind = in.next(), x = in.next(), y = in.next(), w = in.next();
        const uint8_t slot = in.next(), l1 = in.next(), l2 = in.next(), g = in.next();
        line("[object]\r\nobjectname = ", NAMES[i], "\r\n");
        // No containers: a container reads a layout of its own name.
        static const int TYPES[4] = {0, 1, 2, 4};
        line("objecttype = ", kind & 0x80 ? 4 : TYPES[kind % 4], "\r\n");
        line("subtype = ", kind % 11);
        if (kind & 0x40)
            line(", ", kind % 10);
        line("\r\n");
        line("xposition = ", x * 3, "\r\nyposition = ", y * 2, "\r\n");
        line("width = ", (int)w, "\r\nheight = ", w / 4, "\r\n");
        line("overlay = ", slot % 20, "\r\n");
        line("udlr = ", link(l1), ", ", link(l2), ", ", link((uint8_t)(l1 ^ l2)), ", ", link((uint8_t)(l1 + l2)), "\r\n");
        if (g & 1)
            line("goto = ", SCREENS[(g >> 1) % 10], "\r\n");
        line("sname = ", g & 2 ? "GI00" : "AT00", "\r\n");
    }
    // The on-screen keyboard and the user panel, placed by one byte.
    text += panels[in.next()];
}

void tables()
{
    for (FeIconItem& i : items)
        i = FeIconItem{};
    items[0].object = pickname(in.next());
    items[1].object = pickname(in.next());
    for (int e = 0; e < 3; e++)
        entries[e] = FeIconEntry{pickname(in.next()), pickname(in.next()), (uint32_t)in.next() << 1, (e & 1) ? items : nullptr};
    entries[3] = FeIconEntry{};
    for (uint32_t& l : table.goLinks)
        l = pickname(in.next());
    table.entries = entries;
    for (int i = 0; i < 6; i++) {
        choiceIds[i] = pickname(in.next());
        choiceTexts[i] = in.next();
    }
    choiceIndex = in.next();
    choice = ChoiceList{&choiceIndex, (uint16_t)(in.next() % 7), (uint16_t)(in.next() % 20), 7, choiceIds, choiceTexts,
                        FE_makeId("TE05"), FE_makeId("IC05")};
}

int handler(ScreenState* s, int message, uint32_t parameter)
{
    FE_askYesNo(message, parameter);
    if (message == FEMSG_PRE_ENTER)
        FE_screenInit(s, message, parameter, &table);
    return FE_screenDefault(s, message, parameter);
}

// Target screens with handlers of their own, on the generated layout.
struct Target {
    const char* name;
    int number;
    FeScreenHandler handler;
};
const Target TARGETS[] = {{"SC69", 69, FESC69}, {"SC08", 8, FESC08}, {"SC28", 28, FESC28}, {"SC12", 12, FESC12}};
constexpr int NTARGETS = sizeof TARGETS / sizeof TARGETS[0];

// A game clock that a sleep moves on at once, with the library tick and the
// front end's frame timer (a frame every third tick).
struct StepClock : plat::Clock {
    uint64_t now = 1000;
    uint64_t nowms() override { return now; }
    void sleepms(uint32_t ms) override
    {
        now += ms;
        advanceticks();
        FE_frameCallback();
    }
    void waituntil(std::unique_lock<std::mutex>& l, std::condition_variable& cv, uint64_t) override
    {
        cv.wait_for(l, std::chrono::milliseconds(1));
    }
};

// A dialog's frames: its budget, then A pressed and let go in turn.
constexpr int DIALOGFRAMES = 64;
int dialogframes;
uint8_t progressstep;

uint32_t readslot(int slot)
{
    // The input is the controlling pad's (the user panel hands control to
    // the pad it opened for).
    if (slot != FE_getControlSlot())
        return 0;
    // A dialog's frame reads the slot more than once: its word is read on
    // once a frame (the clock moves a frame's time between frames).
    static uint64_t readat;
    if (FE_dialogShowing() && plat::gameclock().nowms() != readat) {
        readat = plat::gameclock().nowms();
        if (++dialogframes > DIALOGFRAMES || in.at + 2 > in.size)
            padword = (dialogframes & 1) ? PAD_button(0) : 0;
        else
            padword = (uint32_t)in.next() | (uint32_t)in.next() << 8;
    }
    return padword;
}

// The progress mode's callback: on by the input's step, -1 now and then,
// done once the input or the frame budget ends (no frame left to drive).
int progress()
{
    if (in.at >= in.size)
        return 100;
    const uint8_t b = in.next();
    if (b == 0xFF || dialogframes > DIALOGFRAMES)
        return b == 0xFF ? -1 : 100;
    progressstep = (uint8_t)(progressstep + (b & 31));
    return progressstep > 100 ? 100 : progressstep;
}

// The dialog's seventeen pieces after the screen's objects, where the
// dialog puts them.
void dialogpieces()
{
    const char* const names = "0123456789ABCDEFG";
    for (int i = 0; i < 17; i++) {
        const uint8_t w = in.next();
        line("[object]\r\nobjectname = Dlg", names[i], "\r\n");
        line("objecttype = ", i == 9 || i == 10 ? "4" : "0", "\r\n");
        line("xposition = 640\r\nyposition = 640\r\nwidth = ", (int)w, "\r\nheight = ", w / 3, "\r\nsname = BZ00\r\n");
    }
}

void dialog(uint8_t arg)
{
    static const char* const TEXTS[] = {"Save the changes?", "\"", "", "\"quoted\"", nullptr};
    static const std::string LONG(400, 'x');
    dialogframes = 0;
    progressstep = 0;
    const int flags = arg & 0x3F;
    FE_setDialogProgress(arg & 0x40 ? progress : nullptr);
    if (arg & 0x80)
        FE_showStringDialog(270, flags);
    else
        FE_showDialog((arg & 7) == 5 ? LONG.c_str() : TEXTS[arg % 5], flags);
    FE_setDialogProgress(nullptr);
}

uint32_t keysource()
{
    return keyat < keys.size() ? keys[keyat++] : 0;
}

void check()
{
    const uint32_t h = FE_getHighlight();
    if (h && !FEOBJ_findObject(h))
        __builtin_trap();
}

void operation(uint8_t op, uint8_t arg)
{
    ScreenState* s = FE_getScreen();
    switch (op % 16) {
    case 0:
        if (!entry.state) {
            FE_resetNameEntry(&entry);
            if (arg & 0x80)
                FE_setNameEntryDigits(&entry);
            FE_startNameEntry(&entry, entryText, arg % (sizeof entryText + 1), FEMSG_USER_MESSAGE_4);
        }
        break;
    case 1:
        if (!FE_getUserPanelState())
            FE_openUserPanelFor(arg % 8);
        break;
    case 2:
        if (FE_getUserPanelState())
            PROFILE_beginNameEdit(arg % 4);
        break;
    case 3:
        if (FE_getUserPanelState())
            FE_closeUserPanel();
        break;
    case 4: FE_openChoiceList(&choice, &openList, &savedIndex); break;
    case 5: FE_moveChoiceList((int8_t)arg, openList ? openList : &choice); break;
    case 6: FE_closeChoiceList(pickname(arg), &openList); break;
    case 7:
        FE_callHandler(s, FEMSG_USER_MESSAGE_3, arg);
        FE_callHandler(s, FEMSG_USER_MESSAGE_1, arg & 1);
        break;
    case 8: FE_callHandler(s, FEMSG_USER_MESSAGE_4, 0); break;
    case 9: FE_startArrows(FEOBJ_findObject(pickname(arg))); break;
    case 10:
        FE_openSelector(pickname(arg), arg % 20, (arg >> 3) % 20);
        FE_closeOpenSelector();
        break;
    case 11: FE_openPanel(arg & 1, pickname(arg), arg & 2); break;
    case 12: FE_inMatchFlags ^= FE_INMATCH_OPEN; break;
    case 13: FE_baseChangeScreen(FE_makeId(SCREENS[arg % 10])); break;
    case 14: dialog(arg); break;
    default: break;
    }
}

// Every screen's layout file is the generated text, copied into an arena
// block of exactly its bytes as the file layer gives it; other files are
// missing.
void* loadlayout(const char* path, uint32_t* size)
{
    if (std::find(layoutpaths.begin(), layoutpaths.end(), layoutfiles::key(path)) == layoutpaths.end())
        return nullptr;
    void* p = ARENA_reservememadr("layout", (int32_t)std::max<size_t>(text.size(), 1), 0);
    if (p)
        memcpy(p, text.data(), text.size());
    *size = (uint32_t)text.size();
    return p;
}

void setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    fuzzfront(320, 240);
    fuzzclubs::setup();
    // The dialogs' frames wait on the game's clock: one that moves as they
    // wait, at once.
    static StepClock clock;
    plat::setgameclock(&clock);
    plat::msgbox_quiet(true);
    for (int n = 1; n < FE_SCREENS; n++)
        FE_setScreenHandler(n, handler);
    for (const Target& t : TARGETS)
        FE_setScreenHandler(t.number, t.handler);
    fehooks.dialogShowing = FE_dialogShowing;
    fehooks.mousePresent = [] { return 1; };
    fehooks.mouseFindObject = []() -> FeObject* {
        FeObjectPool* p = FEOBJ_pool();
        return p && p->count ? &p->objects[mouseobject % p->count] : nullptr;
    };
    fehooks.mouseOverObject = [](const FeObject*) { return (int)(mouseover & 1); };
    LAYMAN_setLoader(loadlayout);
    makepanels();
    // Every screen reads the generated layout (the line-up leaves for SC00).
    auto file = [](const char* n) {
        layoutpaths.push_back(layoutfiles::key(std::string("artingame\\fescreens\\") + n + ".lay"));
    };
    for (const char* n : SCREENS)
        file(n);
    file("SC00");
    file("SC28");
    // The object pool, kept for the process and left empty (every object
    // cleared) after each input, as a screen change leaves it.
    FEOBJ_createPool(FEOBJ_POOLSIZE);
    setkeysource(keysource);
    plat::msgbox_quiet(true);
}

void checkText()
{
    if (!memchr(entryText, 0, sizeof entryText) || strnlen(PROFILE_getNameEditBuffer(), 4) > 3)
        __builtin_trap();
}

} // namespace

// Set up before the first input, so that the set-up's time never counts
// against an input's time limit.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setup();
    in = Reader{data, size, 0};
    text.clear();
    screen();
    dialogpieces();
    tables();
    ArenaMark mark;
    ARENA_mark(&mark);
    FE_resetScreens();
    FE_clearHistory();
    FE_resetNavigation();
    FE_resetControls();
    FE_resetPads();
    FE_resetBase();
    FE_resetPrompt();
    FE_resetChoice();
    FE_inMatchFlags = 0;
    FE_mouseFlag = 1;
    FE_setExitCode(FE_EXIT_STAY);
    FE_setLeaving(0);
    FE_setGameMode(GAMEMODE_FRIENDLY);
    feseason.friendlyTeams[0] = 4;
    feseason.friendlyTeams[1] = 9;
    FE_initDialogs();
    openList = nullptr;
    FE_resetUserPanel();
    FE_resetNameEntry(&entry);
    memset(entryText, 0, sizeof entryText);
    for (int i = 0; i < 4; i++)
        FE_clearProfile(0, i);
    keys.clear();
    keyat = 0;
    FE_setSlotReader(readslot);
    FE_controlCommand(0, nullptr, 0);
    // The first byte's top bit: start on a target screen (the byte also
    // counts the generated objects).
    const char* first = size && (data[0] & 0x80) ? TARGETS[(data[0] >> 5) % NTARGETS].name : "SC13";
    if (FEOBJ_pool()) {
        FE_enterScreen(first);
        check();
        for (int frames = 0; in.at < in.size && frames < 4000; frames++) {
            padword = (uint32_t)in.next() | (uint32_t)in.next() << 8;
            keys.push_back(in.next());
            mouseobject = in.next();
            const uint8_t mouse = in.next(), op = in.next(), arg = in.next();
            mouseover = mouse >> 7;
            for (int t = 0; t <= op >> 4; t++)
                advanceticks();
            FE_controlCommand(2, nullptr, 0);
            FE_controlCommand(3, nullptr, 0);
            FE_setMouseCode(0, mouse % 5);
            FE_setMouseCode(1, (mouse >> 3) % 5);
            FE_readPads();
            FE_tickScreen();
            check();
            operation(op, arg);
            check();
            // The line-up leaving for the match ends no dialog early.
            FE_setExitCode(FE_EXIT_STAY);
            if (entry.state)
                FE_nameEntryStep(&entry);
            FE_userPanelTick();
            check();
            checkText();
            if (!FE_getScreen()->name[0]) {
                // Left the in-match front end: a screen again.
                FE_inMatchFlags = 0;
                FE_enterScreen(first);
            }
        }
        FECM_stopAll();
        FE_closeDialogs();
        FEOBJ_clearPool();
    }
    // The team manager a screen left open lies in the input's memory,
    // released below: the next input opens its own.
    TMNG_close();
    FE_controlCommand(1, nullptr, 0);
    FE_setSlotReader(nullptr);
    ARENA_release(&mark);
    return 0;
}
