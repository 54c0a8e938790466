// The screens' shared behaviour: every screen handler calls FE_screenInit
// when it is entered and passes each message it does not handle to
// FE_screenDefault.  Together they run the selection panel ("GO01"..
// "GO03"), the buttons' icon pop-ups (A held), the highlight animations
// and bar pieces, the Start and B keys, the push buttons' gotos and the
// back screen of the player views.
//
//     static const FeIconEntry icons[] = {{FEOBJ_id("BT01"), FEOBJ_id("BT70"), 0xDB, nullptr}, {}};
//     static const FeIconTable table = {{id BT01, BT02, BT02, BT02}, icons};
//     case FEMSG_PRE_ENTER: FE_screenInit(s, m, p, &table); return 0;
//     default: return FE_screenDefault(s, m, p);
#pragma once
#include <cstdint>

struct FeObject;
struct ScreenState;

// A pop-up's item: an object of the pop-up (its goto is the choice) and
// four words of the screen's own.
struct FeIconItem {
    uint32_t object;            // 0 ends the list
    uint32_t words[4];
};

// A button's pop-up.
struct FeIconEntry {
    uint32_t button;            // 0 ends the table
    uint32_t icon;              // the pop-up's first object (its controller slot shows the pop-up)
    uint32_t flags;             // FEICON_*
    const FeIconItem* items;    // the pop-up's further items (their slot is shown too); may be null
};
enum : uint32_t {
    FEICON_TEXTCOLOUR = 1u << 4,    // the button's text "wite" while selected, "blak" when released
    FEICON_RIGHTBACK = 1u << 6,     // on the player views, Right goes back too
    FEICON_PLACE = 3u << 7,         // the pop-up beside the button: 0 right, 1 below, 2 left, 3 above
};
struct FeIconTable {
    uint32_t goLinks[4];        // "GO00"'s up, down, left, right
    const FeIconEntry* entries;
};

// Base record flags.
enum : uint32_t {
    FEBASE_ICONMODE = 1u << 0,
    FEBASE_PANEL = 1u << 2,
    FEBASE_PANELOPEN = 1u << 3,
    FEBASE_PANELONB = 1u << 4,
    FEBASE_PANELCLOSING = 1u << 5,
    FEBASE_HELD = 1u << 7,
    FEBASE_SWALLOW = 1u << 8,       // the next base screen change does nothing
    FEBASE_ICONSET = 1u << 9,
    FEBASE_PANELNOA = 1u << 10,
};

// A highlight animation slot: the object's shape frame counted down.
struct FeHiliteSlot {
    uint32_t object;
    uint32_t style;             // the object's second subtype (128..137)
    int32_t start;              // 16.16
    uint32_t words[4];
    int32_t value;              // 16.16
    int32_t step;               // 16.16 a tick
};
constexpr int FEBASE_SLOTS = 4;

struct FeBase {
    uint32_t flags;
    uint16_t depth;             // nesting: the handler runs at depth 1
    uint16_t elapsed;           // ticks since the last base tick
    uint32_t lastTick;
    FeHiliteSlot listA[FEBASE_SLOTS];   // ordinary buttons
    FeHiliteSlot listB[FEBASE_SLOTS];   // in icon mode
    uint32_t iconId;            // the open pop-up's object
    uint16_t iconSlot, itemSlot;
    const FeIconItem* items;
    int32_t itemCount;
    uint32_t bTarget;           // FEMSG_BUTTON_UNSELECTED changes to it
    uint32_t timer;             // FE_setBaseTimer
    uint32_t word;              // FE_setBaseWord
    uint32_t selected;          // the object A selected
    uint32_t pending;           // changed to at the next base tick
    const FeIconTable* icons;
    // The selection panel: "GO02"'s box; values 16.16.
    int32_t panelX, panelY, panelW, panelH;
    int32_t slide, direction;   // 0..576
    int32_t alpha;              // 0..256
    int32_t count192, count240, count512;
    uint32_t bHighlight;        // highlighted when B closes the panel
    uint32_t callback;          // FE_setBaseCallback
    // Held A.
    uint32_t heldTicks, heldObject;
    uint8_t heldDone, aWasHeld;
    uint32_t iconButton;        // the button whose pop-up is open
    // A selector button whose choices are shown (FE_openSelector).
    uint8_t selectorOpen, selectorOptions;
    uint32_t selector;
    uint8_t selectorSlots[2];
    uint8_t startBlocked;       // Start does not leave for the controller screen
    // The selected button's effect: its picture pulses while it stays
    // selected.
    uint32_t effectObject;
    uint16_t effectAlpha;       // its own opacity, given back at the end
    uint32_t effectTicks;
    // The profile shortcut: asked for by the right button, changed to at
    // the next tick (once the screen has named its focus); the right
    // button that led here still down (its release is no B).
    uint8_t profileAsked, rightCarried;
};
FeBase* FE_base();

// Per-screen set-up, at FEMSG_PRE_ENTER; the table may be null.
void FE_screenInit(ScreenState* record, int message, uint32_t parameter, const FeIconTable* icons);
// The defaults for a message the screen did not handle: 0 or a return
// code.  Nothing while a screen change runs or when called from within.
int FE_screenDefault(ScreenState* record, int message, uint32_t parameter);

void FE_setBaseTimer(uint32_t value);
void FE_setBaseWord(uint32_t value);
void FE_setBaseCallback(uint32_t value);
void FE_setIconMode(int on);
int FE_isIconMode();
// The button whose pop-up is open (0 none).
uint32_t FE_currentIconParent();
// While a pop-up is open, 1 only for an object of the pop-up's own
// container (the mouse hits nothing else); 1 for any object otherwise.
int FE_inOpenPopup(const FeObject* object);
// The screen B (an unselect) changes to; 0 none.
void FE_setBaseBTarget(uint32_t screen);
// The next base screen change does nothing.
void FE_swallowNextChange();
// The selection panel opens; closesOnB: B starts closing it and highlights
// bHighlight; ignoreA: A does not leave while it is open.
void FE_openPanel(int closesOnB, uint32_t bHighlight, int ignoreA);

// The base screen change: the target remapped for seasons and custom cups,
// every animation finished, the highlight and the remember flag cleared,
// then FE_changeScreen.  6, or 0 when nothing changed.
int FE_baseChangeScreen(uint32_t screen);
// The screen the player views 42 and 43 go back to.
void FE_setBackScreen(uint32_t screen);
uint32_t FE_getBackScreen();
// The team or player profile the screen's focus leads to ("SC42" from a
// team screen, "SC43" from a squad screen), 0 none.
uint32_t FE_profileOf(ScreenState* record);
// 1 while the right button that opened this screen is still held or is
// being let go: the player views take no B from it.
int FE_rightCarried();
// Every object reachable from the object through its neighbour links
// gets the text colour.
void FE_setLinkedTextColour(uint32_t object, uint32_t colour);
// A selector button shows its choices in one or two controller slots
// (0: none); FE_closeOpenSelector closes it again.
void FE_openSelector(uint32_t selector, int slot1, int slot2);
// Remap: the options menu of the selector ("menuop.txt").
void FE_setSelectorOptions(int on);
int FE_selectorOptions();

// Program start (and the tests).
void FE_resetBase();
