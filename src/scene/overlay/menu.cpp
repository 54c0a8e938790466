/*
 * Loads the menu's picture banks, builds the pages from their layouts, and runs input and drawing
 * for whichever page is up. MENU_create has to succeed before anything shows: on failure it
 * empties the manager, and page() then hands every later call a null page. Each MENU_update polls
 * the child box if one is open, otherwise the active page. A page's own poll can use readInput,
 * which compares the words in currentinput with those of the previous read, so only fresh presses
 * act. MenuPanel::open and close bracket a page's time on screen and swap the session's button
 * hook.
 */
#include "scene/overlay/menu.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "7limra/img.h"
#include "database/matchside.h"
#include "scene/textures/texbank.h"
#include "system/arena.h"
#include "system/ctrl.h"
#include "system/scenesvc.h"
#include "system/session.h"
#include "system/sessionsvc.h"
#include "system/settings.h"
#include "system/shellsvc.h"
#include "win/drawshp.h"
#include "win/window.h"

namespace {

// Positions after readInput has shifted the pad word right by 4, so bit 0 here is MENU_BUTTON1
// (0x10) in the word itself.
constexpr uint32_t BUTTONS_HELD = 0x201;   // button 1 and the pause button, as bits 0..9
constexpr int32_t BADGE_W = 120, BADGE_H = 106;

// The order matters: the first MENU_ARTBANKS entries are the ones widgets search and MENU_create
// turns into textures, while badge() picks entries 10 to 12 by number.
const char* const BANKFILES[MENU_BANKS] = {
    "artingame\\popups\\Pause_Menu\\Pause1.fsh",      "artingame\\popups\\Pause_Menu\\Pause2.fsh",
    "artingame\\popups\\Pause_Menu\\Pause3.fsh",      "artingame\\popups\\Pause_Menu\\Pause4.fsh",
    "artingame\\popups\\Pause_Menu\\Start1.fsh",      "artingame\\popups\\Pause_Menu\\Start2.fsh",
    "artingame\\popups\\Pause_Menu\\Start3.fsh",      "artingame\\popups\\Pause_Menu\\Start4.fsh",
    "artingame\\popups\\Pause_Menu\\Start5.fsh",      "artingame\\replay\\replay1.fsh",
    "artingame\\popups\\Pause_Menu\\BadgesEng.fsh",   "artingame\\popups\\Pause_Menu\\BadgesWorld.fsh",
    "artingame\\popups\\Pause_Menu\\BadgesCustom.fsh",
};

// The mouse pointer of every page.
const MenuLayoutItem POINTER = {MENU_ID("mous"), MENUW_SHAPE, 0, 0, 32, 32, 0, {{1, "mous"}, {0, ""}, {0, ""}},
                                0, 0, {MENUW_WHITE, MENUW_WHITE, MENUW_WHITE}};

int defaultReceive()
{
    return CTRL_receiveinput();
}

void defaultIdle()
{
    // The wait lets the library and the clock run, so the timer's poll (and
    // a scripted input) moves on.
    if (sessionio.systemtasks)
        sessionio.systemtasks();
    // A frame time of zero would leave the clock standing still in a waiting loop, so 10 is used
    // instead.
    if (sessionio.advance)
        sessionio.advance(sessionio.frametime ? sessionio.frametime : 10);
}

// The pausing slot's input, or with none this machine's first pad's.
uint32_t defaultSelect(int slot)
{
    return CTRL_selectinput(slot >= 0 && slot < CTRL_SLOTS ? slot : CTRL_getmachine() * CTRL_PADS);
}

// Counts up to the MENU_END entry and does not include it; a list without that entry would be read
// past its end.
int32_t countItems(const MenuLayoutItem* list)
{
    int32_t n = 0;
    while (list[n].id != MENU_END)
        ++n;
    return n;
}

// Grows e to cover w. The first widget replaces e outright, because joining it to an empty
// rectangle at 0,0 would stretch the extent to the screen corner.
void unite(MenuRect& e, const MenuWidget& w, bool first)
{
    const MenuRect r{w.x, w.y, w.x + w.width, w.y + w.height};
    if (first) {
        e = r;
        return;
    }
    e.left = r.left < e.left ? r.left : e.left;
    e.top = r.top < e.top ? r.top : e.top;
    e.right = r.right > e.right ? r.right : e.right;
    e.bottom = r.bottom > e.bottom ? r.bottom : e.bottom;
}

void setButtonHook(uint32_t (*hook)(int))
{
    if (sessionservices.ctl_setbuttonhook)
        sessionservices.ctl_setbuttonhook(hook);
}

// Unpacks the pointer from the machine word: x in bits 0 to 10, y in bits 11 to 20. For example
// 0x19064 gives x 100 and y 50. The mouse flags start above them at bit 21.
void mouseAt(uint32_t machine, int32_t* x, int32_t* y)
{
    *x = (int32_t)(machine & 0x7FF);
    *y = (int32_t)((machine >> 11) & 0x3FF);
}

// The right and bottom edges are outside, so two buttons that touch never both contain the same
// point.
bool contains(const MenuWidget& w, int32_t x, int32_t y)
{
    return x >= w.x && x < w.x + w.width && y >= w.y && y < w.y + w.height;
}

// Gives null for MENU_NONE, an index out of range, a null manager or one without pages; the
// manager calls below rely on this instead of checking for themselves.
MenuPanel* page(const MenuManager* m, int32_t i)
{
    return (m && m->pages && i >= 0 && i < MENU_PAGES) ? m->pages[i] : nullptr;
}

// The badge number's bank and entry name; false when the bank-0 slot is
// missing.
void badge(MenuManager* m, int team, const char* slot, WIND** image)
{
    TextureBank* home = m->banks[0];
    const int32_t index = home->indexOf(slot);
    const TeamView* view = matchteamsetup[team].view;
    // Each early return leaves *image alone, so the caller's null pointer means that the bank
    // still has its own shape in this slot.
    if (index < 0 || !view)
        return;
    int32_t n = sceneservices.FE_mapTeamId ? sceneservices.FE_mapTeamId(view->id) : view->id;
    int32_t bank = 11;
    // Picks the bank by number: 1 to 38 use bank 10, 81 and up use bank 12 counted from 1 again,
    // and the rest stay in bank 11. So 20 is BA20 in bank 10, 50 is BA50 in bank 11, and 85 is
    // BA05 in bank 12.
    if (n >= 81) {
        bank = 12;
        n -= 80;
    } else if (n >= 1 && n <= 38) {
        bank = 10;
    }
    char name[8];
    // The clamp to 0..99 keeps the number at two digits, so the name fits the buffer and has the
    // form the lookup expects.
    snprintf(name, sizeof name, "BA%02d", (int)(n < 0 ? 0 : n > 99 ? 99 : n));
    const int32_t entry = m->banks[bank]->indexOf(name);
    if (entry < 0)
        return;
    WIND* img = IMG_create(BADGE_W, BADGE_H);
    if (!img)
        return;
    setwindow(img);
    drawshape(m->banks[bank]->shapeAt(entry), 0, 0);
    // The bank entry now points into img, so img must outlive the texture build; ownership passes
    // to the caller through *image.
    home->replaceShape(index, reinterpret_cast<SHAPEHDR*>(img->base));
    *image = img;
}

} // namespace

MenuInput MENU_defaultInput()
{
    return MenuInput{defaultReceive, CTRL_pausekey, CTRL_getinput, CTRL_getpauseslot, CTRL_islocal, defaultIdle,
                     defaultSelect};
}

MenuInput menuinput = MENU_defaultInput();

// ---- MenuPanel ----

MenuPanel::~MenuPanel()
{
    freeWidgets();
}

// Frees as many widgets as the counts say, which also suits a half-built page. Pointers and counts
// are cleared so that a second call, such as the destructor's after a failed build, finds no
// widgets left.
void MenuPanel::freeWidgets()
{
    for (int32_t i = 0; statics && i < staticCount; ++i)
        MENUW_free(statics[i]);
    for (int32_t i = 0; buttons && i < buttonCount; ++i)
        MENUW_free(buttons[i]);
    ARENA_free(statics);
    ARENA_free(buttons);
    MENUW_free(pointer);
    statics = buttons = nullptr;
    pointer = nullptr;
    staticCount = buttonCount = 0;
}

bool MenuPanel::build(GameFont* font, TextureBank** banks, int32_t bankCount)
{
    freeWidgets();
    if (!layout)
        return false;
    const MenuLayoutItem* lists[2] = {layout, nullptr};
    const int32_t counts[2] = {countItems(layout), 0};
    // The button list begins just past the statics' end entry: with 3 statics, entry 3 is the
    // terminator and the buttons start at entry 4.
    lists[1] = layout + counts[0] + 1;
    const int32_t n1 = countItems(lists[1]);
    MenuWidget*** arrays[2] = {&statics, &buttons};
    int32_t* sizes[2] = {&staticCount, &buttonCount};
    const int32_t want[2] = {counts[0], n1};
    bool first = true;
    for (int l = 0; l < 2; ++l) {
        if (want[l] == 0)
            continue;
        *arrays[l] = static_cast<MenuWidget**>(ARENA_alloc((uint32_t)(want[l] * sizeof(MenuWidget*)), "menup", __FILE__));
        if (!*arrays[l]) {
            freeWidgets();
            return false;
        }
        for (int32_t i = 0; i < want[l]; ++i) {
            const MenuLayoutItem& item = lists[l][i];
            MenuWidget* w = MENUW_create(item.kind);
            // A widget joins the array, and the count rises, only after init succeeds. The failed
            // one is therefore freed here by itself and freeWidgets takes care of those before it.
            if (!w || !w->init(item, font, banks, bankCount)) {
                MENUW_free(w);
                freeWidgets();
                return false;
            }
            (*arrays[l])[i] = w;
            *sizes[l] = i + 1;
            unite(extent, *w, first);
            first = false;
        }
    }
    // Made after the lists, so the pointer does not widen the extent that moveTo works from.
    pointer = MENUW_create(POINTER.kind);
    if (!pointer || !pointer->init(POINTER, font, banks, bankCount)) {
        freeWidgets();
        return false;
    }
    return true;
}

// Shifts every static and button by the same distance, so that the extent's top left corner lands
// on nx, ny. With the extent's left at 40 and nx at 100, each widget moves 60 to the right. The
// mouse pointer stays where it is.
void MenuPanel::moveTo(int32_t nx, int32_t ny)
{
    const int32_t dx = nx - extent.left, dy = ny - extent.top;
    for (int32_t i = 0; i < staticCount; ++i)
        statics[i]->setPosition(statics[i]->x + dx, statics[i]->y + dy);
    for (int32_t i = 0; i < buttonCount; ++i)
        buttons[i]->setPosition(buttons[i]->x + dx, buttons[i]->y + dy);
    extent.left += dx, extent.right += dx;
    extent.top += dy, extent.bottom += dy;
}

bool MenuPanel::open()
{
    setButtonHook(CTRL_selectinput);
    if (shellservices.AUD_setuivolume)
        shellservices.AUD_setuivolume(sceneoptions.volume);
    selected = hovered = 0;
    // Only button 0 is touched here; the others are expected to be in the normal state, as close()
    // leaves them.
    if (buttonCount > 0)
        buttons[0]->setState(MENUW_HIGHLIGHT);
    else
        selected = -1;
    // The current input is the one the hook selected last, from before the
    // page, or nothing yet: a pointer put at that old mouse position moved
    // to the mouse at the first poll and showed, a white arrow over the
    // page, without the mouse being touched.
    if (menuinput.select)
        menuinput.select(menuinput.pauseslot());
    int32_t mx, my;
    mouseAt(currentinput.machine, &mx, &my);
    if (pointer)
        pointer->setPosition(mx, my);
    pointerActive = false;
    // Whatever is still held from before the page opened does not act.
    ignoreHeld();
    return true;
}

// Pretends that the previous read saw everything held. A held direction 1 then gives 1 & ~0xF = 0,
// nothing new; once a read sees it released, lastDirs loses the bit and the next press counts.
void MenuPanel::ignoreHeld()
{
    lastDirs = 0xF;
    lastButtons = BUTTONS_HELD;
    lastPause = CTRL_ESCAPE;
    lastMouseFlags = MENU_MOUSECLICK;
}

void MenuPanel::animate()
{
    for (int32_t i = 0; i < staticCount; ++i)
        if (statics[i]->shown)
            statics[i]->animate();
    for (int32_t i = 0; i < buttonCount; ++i)
        if (buttons[i]->shown)
            buttons[i]->animate();
}

void MenuPanel::drawStatics()
{
    for (int32_t i = 0; i < staticCount; ++i)
        if (statics[i]->shown)
            statics[i]->draw();
}

void MenuPanel::drawButtons()
{
    for (int32_t i = 0; i < buttonCount; ++i)
        if (buttons[i]->shown)
            buttons[i]->draw();
}

void MenuPanel::draw()
{
    if (staticCount)
        drawStatics();
    if (buttonCount)
        drawButtons();
    // Drawn last so that it lies over the widgets, and only while the mouse was the last device
    // used.
    if (pointerActive && pointer)
        pointer->draw();
}

void MenuPanel::close()
{
    const int slot = menuinput.pauseslot();
    // Blocks until button 1 is up on the pausing slot and on slot 3, so the press that ended the
    // page is over before the hook changes back. The receive call is what lets the loop see the
    // release.
    while ((menuinput.padword(slot) & MENU_BUTTON1) || (menuinput.padword(3) & MENU_BUTTON1)) {
        menuinput.idle();
        menuinput.receive();
    }
    setButtonHook(CTRL_getinput);
    for (int32_t i = 0; i < buttonCount; ++i)
        buttons[i]->setState(MENUW_NORMAL);
    selected = hovered = 0;
    pointerActive = false;
}

// Statics are searched first, so an id used in both lists finds the static.
MenuWidget* MenuPanel::findWidget(uint32_t id) const
{
    for (int32_t i = 0; i < staticCount; ++i)
        if (statics[i]->id == id)
            return statics[i];
    for (int32_t i = 0; i < buttonCount; ++i)
        if (buttons[i]->id == id)
            return buttons[i];
    return nullptr;
}

// Does not return the previously highlighted button to normal; the caller does that first. An
// unknown id changes nothing.
void MenuPanel::selectButton(uint32_t id)
{
    for (int32_t i = 0; i < buttonCount; ++i)
        if (buttons[i]->id == id) {
            buttons[i]->setState(MENUW_HIGHLIGHT);
            selected = i;
            return;
        }
}

uint32_t MenuPanel::selectedId() const
{
    return selected >= 0 && selected < buttonCount ? buttons[selected]->id : 0;
}

void MenuPanel::setGreyed(uint32_t id, bool grey)
{
    MenuWidget* w = findWidget(id);
    if (!w)
        return;
    // The flag is what keeps the cursor and the mouse off the button. Hiding it in software
    // rendering is not enough, as a hidden button stays in the list.
    w->greyed = grey;
    if (gamesettings.software)
        w->shown = !grey;
    else
        w->setColourOverride(grey ? 0xFF808080u : MENUW_WHITE);
}

void MenuPanel::setText(uint32_t id, const char* text)
{
    if (MenuWidget* w = findWidget(id))
        w->setText(text);
}

void MenuPanel::moveCursor(int step)
{
    pointerActive = false;
    if (buttonCount <= 0)
        return;
    const int32_t start = selected >= 0 && selected < buttonCount ? selected : 0;
    int32_t i = start;
    for (;;) {
        // Adding buttonCount keeps the remainder from going negative: with 4 buttons, a step of -1
        // from 0 gives 3.
        i = (i + step + buttonCount) % buttonCount;
        // A full circle found no other usable button, so the selection and its highlight stay as
        // they were.
        if (i == start)
            return;
        if (!buttons[i]->greyed && buttons[i]->state != MENUW_PRESSED)
            break;
    }
    if (selected >= 0 && selected < buttonCount && !buttons[selected]->greyed)
        buttons[selected]->setState(MENUW_NORMAL);
    selected = i;
    buttons[i]->setState(MENUW_HIGHLIGHT);
}

void MenuPanel::pressSelected()
{
    // Releases a button pressed earlier, so that no two usable buttons show as pressed at once.
    for (int32_t i = 0; i < buttonCount; ++i)
        if (buttons[i]->state == MENUW_PRESSED && !buttons[i]->greyed)
            buttons[i]->setState(MENUW_NORMAL);
    if (selected >= 0 && selected < buttonCount)
        buttons[selected]->setState(MENUW_PRESSED);
}

// Checks the pause key, mouse movement, the mouse click and then the pad. A later source
// overwrites an earlier one's reading, except that the pad is looked at only when no action
// stands.
MenuReading MenuPanel::readInput()
{
    MenuReading r{0, MENUA_NONE};
    // Copied before the wait below, so the rest of this read works on one pair of words.
    const uint32_t machine = currentinput.machine, pad = currentinput.pad;
    const int slot = menuinput.pauseslot();
    const int32_t pause = menuinput.pausekey(slot);
    if (pause == CTRL_ESCAPE && lastPause != CTRL_ESCAPE) {
        // Back is reported when the key is let go, not when it goes down; the caller is held here
        // until then.
        while (menuinput.pausekey(slot) == CTRL_ESCAPE) {
            menuinput.idle();
            menuinput.receive();
        }
        r.action = MENUA_BACK;
        const int32_t b = pointerActive ? hovered : selected;
        r.id = b >= 0 && b < buttonCount ? buttons[b]->id : 0;
        pointerActive = false;
    }
    int32_t mx, my;
    mouseAt(machine, &mx, &my);
    // The mouse takes over only when it has moved from the pointer's last place, so a resting
    // mouse does not take the selection from the pad.
    if (pointer && (pointer->x != mx || pointer->y != my)) {
        pointer->setPosition(mx, my);
        int32_t hit = -1;
        for (int32_t i = 0; i < buttonCount && hit < 0; ++i)
            if (!buttons[i]->greyed && buttons[i]->state != MENUW_PRESSED && contains(*buttons[i], mx, my))
                hit = i;
        if (hit >= 0) {
            if (hit != selected) {
                if (selected >= 0 && selected < buttonCount)
                    buttons[selected]->setState(MENUW_NORMAL);
                buttons[hit]->setState(MENUW_HIGHLIGHT);
            }
            selected = hovered = hit;
            r = MenuReading{buttons[hit]->id, MENUA_MOUSE};
        } else {
            if (selected >= 0 && selected < buttonCount)
                buttons[selected]->setState(MENUW_NORMAL);
            // With nothing selected, a click off the buttons does nothing. hovered keeps the last
            // button hit, and the pad goes on from there.
            selected = -1;
            r = MenuReading{0, MENUA_MOUSE};
        }
        pointerActive = true;
    }
    const uint32_t flags = (machine >> 21) & 0x3F;
    // Acts on the change from up to down; a button kept down gives one click.
    if ((flags & MENU_MOUSECLICK) && !(lastMouseFlags & MENU_MOUSECLICK)) {
        if (selected >= 0 && selected < buttonCount) {
            pressSelected();
            r = MenuReading{buttons[selected]->id, MENUA_CLICK};
        } else {
            r.action = MENUA_NONE;
        }
        pointerActive = true;
    }
    const uint32_t dirs = pad & 0xF, bits = (pad >> 4) & 0x3FF;
    // Keeps only bits that were clear last time: with 1 held and the pad now at 9, 9 & ~1 = 8, so
    // only the new direction counts.
    const uint32_t newDirs = dirs & ~lastDirs, newButtons = bits & ~lastButtons;
    if (r.action == MENUA_NONE && buttonCount > 0 && ((newDirs & 0xF) || (newButtons & 1))) {
        // Picks up from the last button under the mouse: after hovering over button 2 of 5 and
        // moving off, a press down goes to button 3 if it is usable.
        if (pointerActive)
            selected = hovered;
        if (newDirs & 1) {
            moveCursor(-1);
            r.action = MENUA_UP;
        }
        if (newDirs & 2) {
            moveCursor(1);
            r.action = MENUA_DOWN;
        }
        if (newDirs & 8)
            r.action = MENUA_RIGHT;
        if (newDirs & 4)
            r.action = MENUA_LEFT;
        // Tested after the directions, so up and button 1 arriving together move the cursor first,
        // then press the button it reached and report MENUA_CHOOSE.
        if (newButtons & 1) {
            pressSelected();
            r.action = MENUA_CHOOSE;
        }
        r.id = selectedId();
    }
    // Stored even when the pad was passed over, so a press made during a mouse action does not act
    // later while still held.
    lastDirs = dirs;
    lastButtons = bits;
    lastPause = pause;
    lastMouseFlags = flags;
    return r;
}

// ---- MenuCapturePanel ----

MenuCapturePanel::~MenuCapturePanel() = default;

void MenuCapturePanel::teamNames()
{
    const uint32_t ids[2] = {MENU_ID("tmhm"), MENU_ID("tmay")};
    // A side without a view gets an empty text, so no earlier name stays on the page.
    for (int t = 0; t < 2; ++t)
        setText(ids[t], matchteamsetup[t].view ? matchteamsetup[t].view->name : "");
}

// ---- MenuManager ----

void MENU_destroy(MenuManager* m)
{
    if (!m)
        return;
    // The pages go before the banks their widgets were built from. The font is not freed here, and
    // the manager itself is left ready for another MENU_create.
    if (m->pages) {
        for (int i = 0; i < MENU_PAGES; ++i)
            ARENA_delete(m->pages[i]);
        ARENA_free(m->pages);
        m->pages = nullptr;
    }
    if (m->banks) {
        for (int i = 0; i < MENU_BANKS; ++i)
            if (m->banks[i]) {
                m->banks[i]->free();
                ARENA_delete(m->banks[i]);
            }
        ARENA_free(m->banks);
        m->banks = nullptr;
    }
    m->bankCount = 0;
    m->childPage = m->activePage = m->returnPage = MENU_NONE;
}

bool MENU_create(MenuManager* m, GameFont* font)
{
    MENU_destroy(m);
    m->font = font;
    m->banks = static_cast<TextureBank**>(ARENA_alloc(MENU_BANKS * sizeof(TextureBank*), "menubank", __FILE__));
    if (!m->banks)
        return false;
    // Cleared so that MENU_destroy can tell the unfilled entries apart when a load fails partway.
    memset(m->banks, 0, MENU_BANKS * sizeof(TextureBank*));
    for (int i = 0; i < MENU_BANKS; ++i) {
        m->banks[i] = new (ARENA_NEW) TextureBank();
        if (!m->banks[i] || !m->banks[i]->load(BANKFILES[i])) {
            MENU_destroy(m);
            return false;
        }
    }
    // All 13 banks are loaded, but the pages are given only the first 10; the badge banks serve
    // badge() alone.
    m->bankCount = MENU_ARTBANKS;
    m->pages = static_cast<MenuPanel**>(ARENA_alloc(MENU_PAGES * sizeof(MenuPanel*), "menupage", __FILE__));
    if (!m->pages) {
        MENU_destroy(m);
        return false;
    }
    memset(m->pages, 0, MENU_PAGES * sizeof(MenuPanel*));
    for (int i = 0; i < MENU_PAGES; ++i) {
        m->pages[i] = MENU_makePage(i);
        if (!m->pages[i] || !m->pages[i]->build(font, m->banks, m->bankCount)) {
            MENU_destroy(m);
            return false;
        }
    }
    // The badges take the places of "home" and "away" on bank 0's page.
    WIND* images[2] = {};
    SHAPEHDR* originals[2] = {};
    const char* slots[2] = {"home", "away"};
    for (int t = 0; t < 2; ++t) {
        const int32_t i = m->banks[0]->indexOf(slots[t]);
        // Remembered before badge() replaces the entry, so the bank can be given its own shape
        // back.
        originals[t] = i >= 0 ? m->banks[0]->shapeAt(i) : nullptr;
        badge(m, t, slots[t], &images[t]);
    }
    // Has to run between the badge swap and the freeing of the images. The badge banks are
    // skipped, since their shapes have already been drawn into those images.
    for (int i = 0; i < MENU_ARTBANKS; ++i)
        m->banks[i]->build();
    // The page holds the badges now; the bank keeps no pointer into the
    // images that go.
    for (int t = 0; t < 2; ++t)
        if (images[t]) {
            m->banks[0]->replaceShape(m->banks[0]->indexOf(slots[t]), originals[t]);
            IMG_free(images[t]);
        }
    return true;
}

void MENU_openPanel(MenuManager* m, int32_t p)
{
    MenuPanel* target = page(m, p);
    if (!target)
        return;   // no pages (a failed create) or no such page
    if (m->activePage != MENU_NONE) {
        // There is room for one page to return to: statistics over pause is accepted, a third page
        // on top is refused.
        if (m->returnPage != MENU_NONE)
            return;
        m->returnPage = m->activePage;
        const MenuPanel* active = page(m, m->activePage);
        // MENU_END ends every list and so is no button's id; on return it leaves nothing
        // highlighted.
        m->savedButtonId = active && active->selectedId() ? active->selectedId() : MENU_END;
    }
    m->activePage = p;
    target->open();
}

int32_t MENU_update(MenuManager* m)
{
    MenuPanel* active = page(m, m ? m->activePage : MENU_NONE);
    if (!active)
        return MENUR_NONE;
    if (m->childPage == MENU_NONE) {
        const int32_t r = active->poll();
        // The caller also receives MENUR_CHILD. The page's own pointer is switched off so that it
        // does not show beneath the box.
        if (r == MENUR_CHILD) {
            MenuPanel* child = page(m, active->nextPage());
            if (child) {
                m->childPage = active->nextPage();
                active->pointerActive = false;
                child->open();
            }
        }
        return r;
    }
    MenuPanel* child = page(m, m->childPage);
    // While a box is open the page below is not polled. A box that cannot be found counts as
    // answered no, so the menu does not hang.
    const int32_t r = child ? child->poll() : MENUR_NO;
    if (r == MENUR_NONE)
        return MENUR_NONE;
    if (child)
        child->close();
    m->childPage = MENU_NONE;
    // The box has its own selection, so the page's highlighted button is still the one the
    // question was about; the page turns the answer and that id into the result.
    return active->choose(r, active->selectedId());
}

void MENU_animate(MenuManager* m)
{
    if (MenuPanel* a = page(m, m ? m->activePage : MENU_NONE)) {
        a->animate();
        if (MenuPanel* c = page(m, m->childPage))
            c->animate();
    }
}

void MENU_draw(MenuManager* m)
{
    if (MenuPanel* a = page(m, m ? m->activePage : MENU_NONE)) {
        a->draw();
        // The box is drawn second so that it covers the page.
        if (MenuPanel* c = page(m, m->childPage))
            c->draw();
    }
}

void MENU_switchPanel(MenuManager* m)
{
    MenuPanel* active = page(m, m ? m->activePage : MENU_NONE);
    // A page cannot be left while its confirmation box waits for an answer.
    if (!active || m->childPage != MENU_NONE)
        return;
    active->close();
    if (m->returnPage == MENU_NONE) {
        m->activePage = MENU_NONE;
        return;
    }
    m->activePage = m->returnPage;
    m->returnPage = MENU_NONE;
    MenuPanel* back = page(m, m->activePage);
    if (!back)
        return;
    back->open();
    // open() has just highlighted button 0; that is undone before the saved button is highlighted,
    // or two would show at once.
    if (back->selected >= 0 && back->selected < back->buttonCount)
        back->buttons[back->selected]->setState(MENUW_NORMAL);
    back->selected = MENU_NONE;   // stays so when no button had been highlighted
    back->selectButton(m->savedButtonId);
}

void MENU_updatePauseButtons(MenuManager* m)
{
    MENU_pauseButtons(page(m, MENU_PAUSE));
}

void MENU_setReplaySlider(MenuManager* m, int32_t position, int32_t length)
{
    MENU_replaySlider(page(m, MENU_REPLAY), position, length);
}

MenuManager* MENU_new(GameFont* font)
{
    MenuManager* m = new (ARENA_NEW) MenuManager();
    if (m)
        MENU_create(m, font);   // a failed create leaves no pages: every call then does nothing
    return m;
}

void MENU_delete(MenuManager* m)
{
    MENU_destroy(m);
    ARENA_delete(m);
}

int MENU_current(const MenuManager* m)
{
    // While a confirmation box is up this is still the page beneath it.
    return m ? m->activePage : MENU_NONE;
}
