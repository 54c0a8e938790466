// The in-match menu fed arbitrary input words: every page opened in turn
// and polled through the manager with the words of the input (pad word and
// machine word a step, the pause key in the pad word's bit 13), the
// results acted on as the match session does, the pages animated and
// drawn.  The input source lets every key go at the input's end, so the
// pages' blocking waits end.  The pages are built without art banks.
#include <cstdint>
#include <cstring>

#include "fuzzscene.h"
#include "scene/overlay/menu.h"
#include "system/ctrl.h"
#include "system/session.h"

namespace {

MenuManager manager;
const uint8_t* words = nullptr;
size_t count = 0, at = 0;

uint32_t word(size_t i, int part)
{
    uint32_t v = 0;
    if (i < count)
        memcpy(&v, words + i * 8 + part * 4, 4);
    return v;
}

// The record the waits read: the current one, nothing once the input ends.
uint32_t pad() { return word(at, 0); }

void setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    fuzzscene::startScene();
    menuinput.receive = [] {
        if (at < count)
            ++at;
        return 1;
    };
    menuinput.pausekey = [](int) { return (pad() & PAD_PAUSE) ? CTRL_ESCAPE : 0; };
    menuinput.padword = [](int) { return pad(); };
    menuinput.pauseslot = [] { return 0; };
    menuinput.islocal = [](int) { return 1; };
    menuinput.idle = [] {};
    menucalls.selectRecord = [](int32_t, int32_t) {};
    menucalls.replayControl = [](int32_t, float) {};
    menucalls.stepReplay = [](int32_t n) {
        SessionState& s = sessionstate;
        const int64_t p = (int64_t)s.replayposition + n;
        s.replayposition = (int32_t)(p < 0 ? 0 : p > s.replayspan ? s.replayspan : p);
        return 1;
    };
    manager.pages = new MenuPanel*[MENU_PAGES];
    for (int i = 0; i < MENU_PAGES; ++i) {
        manager.pages[i] = MENU_makePage(i);
        if (!manager.pages[i] || !manager.pages[i]->build(nullptr, nullptr, 0))
            abort();
    }
}

// What the session does with a result.
void act(int32_t r)
{
    switch (r) {
    case MENUR_CLOSE:
    case MENUR_RESTART:
    case MENUR_QUIT:
        MENU_switchPanel(&manager);
        break;
    case MENUR_REPLAY:
        MENU_openPanel(&manager, MENU_REPLAY);
        break;
    case MENUR_STATS:
        MENU_openPanel(&manager, MENU_STATSPAGE);
        break;
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setup();
    if (size < 1)
        return 0;
    const int first = data[0] % MENU_PAGES;
    words = data + 1;
    count = (size - 1) / 8;
    at = 0;
    manager.childPage = manager.activePage = manager.returnPage = MENU_NONE;
    manager.savedButtonId = MENU_END;
    sessionstate.replaymode = (data[0] & 0x80) ? 3 : 2;
    sessionstate.replayspan = (int32_t)word(0, 1);
    sessionstate.replayposition = 0;
    MENU_openPanel(&manager, first);
    while (at < count) {
        currentinput.pad = pad() & 0x3FFF;
        currentinput.machine = word(at, 1) & 0x7FFFFFF;
        ++at;
        if (MENU_current(&manager) == MENU_NONE)
            MENU_openPanel(&manager, (int)(currentinput.machine % MENU_PAGES));
        act(MENU_update(&manager));
        MENU_updatePauseButtons(&manager);
        MENU_setReplaySlider(&manager, sessionstate.replayposition, (int32_t)currentinput.machine);
        MENU_animate(&manager);
        MENU_draw(&manager);
    }
    // Every page closes, the child first.
    while (MENU_current(&manager) != MENU_NONE) {
        if (manager.childPage != MENU_NONE) {
            manager.pages[manager.childPage]->close();
            manager.childPage = MENU_NONE;
        }
        MENU_switchPanel(&manager);
    }
    return 0;
}
