// Modal dialogs.
#include "Frontend/fedialog.h"

#include <cstdio>
#include <cstring>

#include "Frontend/fectrl.h"
#include "Frontend/fefade.h"
#include "Frontend/fefont.h"
#include "Frontend/fegfx.h"
#include "Frontend/fekinds.h"
#include "Frontend/femain.h"
#include "Frontend/femouse.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/fescreen.h"
#include "Frontend/fetrace.h"
#include "platform/msgbox.h"

namespace {

// SHOWING marks a drawn dialog in progress, and TWOBUTTONS lets the loop move the choice; the
// layout sets TWOBUTTONS afresh each time.
enum : uint32_t { INITIALISED = 1u << 0, SHOWING = 1u << 1, TWOBUTTONS = 1u << 2 };
// Front-end pad bits the loop reads.
enum : uint32_t { RIGHT = 0x4, LEFT = 0x8, BUTTONA = 0x10 };
enum : int { MOUSERELEASE = 4 };
constexpr int CAPTIONA = 229, CAPTIONB = 230;
constexpr int SOUNDCHOICE = 6, SOUNDHIDE = 7;
// Pieces are hidden by moving them to this coordinate, not by destroying them, so each layout must
// place again whatever it wants seen.
constexpr int OFFSCREEN = 640;
constexpr int BOXX = 320, BOXY = 240;
constexpr int MINWIDTH = 200, MINHEIGHT = 120, BUTTONROW = 80;
constexpr int PROGRESSWIDTH = 320, PROGRESSHEIGHT = 48;
constexpr int BUTTONGAP = 20;
// One character for each piece, 17 in all, so piece 16 is "DlgG". An index outside 0 to 16 must
// not be passed.
const char* const NAMES = "0123456789ABCDEFG";
constexpr int OBJECTS = 17;

// The one record behind all dialogs, so only one can be drawn at a time. Only the low bit of
// choice counts, 0 for the first button and 1 for the second. A negative frame size means that it
// is worked out from the chosen button.
struct Dialog {
    uint32_t state;
    char text[DLG_TEXTMAX + 1];
    char caption[2][64] = {"Yes", "No"};
    int32_t width[2];
    int choice;
    int32_t frameWidth = -1, frameHeight = -1;
    int progress;
    int (*callback)();
};
Dialog D;

// Pieces 0 to 7 are the frame, 8 the box with the text, 9 and 10 the buttons, 11 the frame round
// the chosen button and 16 the progress bar.
uint32_t piece(int i)
{
    const char n[5] = {'D', 'l', 'g', NAMES[i], 0};
    return FE_makeId(n);
}

FeObject* object(int i)
{
    return FEOBJ_findObject(piece(i));
}

void place(FeObject* o, int32_t x, int32_t y)
{
    // A screen may lack a piece, so a null object is passed over here and in size(), and the
    // layout need not test each one.
    if (!o)
        return;
    o->f.x = (uint16_t)x;
    o->f.y = (uint16_t)y;
    FEOBJ_setRedraw(o);
}

void size(FeObject* o, int32_t w, int32_t h)
{
    if (!o)
        return;
    o->f.width = (uint16_t)w;
    o->f.height = (uint16_t)h;
    FEOBJ_setRedraw(o);
}

// The text kept: at most 255 characters; one that begins with a double
// quote loses its first and last character (a lone quote leaves nothing).
void keep(const char* text)
{
    snprintf(D.text, sizeof D.text, "%s", text ? text : "");
    if (D.text[0] != '"')
        return;
    const size_t n = strlen(D.text);
    if (n < 2) {
        D.text[0] = 0;
        return;
    }
    // The ranges overlap, hence memmove. A quoted Hi has length 4: two characters move down and
    // the end goes to index 2. The last character goes whether or not it is a quote.
    memmove(D.text, D.text + 1, n - 2);
    D.text[n - 2] = 0;
}

// The platform's message box in place of a drawn dialog.
int messagebox(int flags)
{
    // Progress has no counterpart in a message box, so it counts as finished at once and the
    // callback is not run.
    if (flags & DLG_PROGRESS)
        return 1;
    int choice = 0;
    if ((flags & DLG_BUTTONS) == 3) {
        const int answer = plat::messagebox(D.text, "Kesto", plat::MB_YESNO | plat::MB_DEFBUTTON2);
        choice = answer == plat::IDYES ? 0 : 1;
    } else {
        plat::messagebox(D.text, "Kesto", plat::MB_OK);
    }
    return (flags & DLG_RAWCHOICE) ? (choice & 1) : (~choice & 1);
}

// A button's width: its caption's and 16, at least 70.
int32_t buttonwidth(FeObject* b, const char* caption)
{
    if (!b)
        return DLG_MINBUTTON;
    // The caption must be set before measuring, since the width is taken from the object's own
    // text.
    b->literalText = caption;
    int32_t lines = 0;
    const int32_t w = FE_objectTextWidth(b, &lines) + 16;
    return w < DLG_MINBUTTON ? DLG_MINBUTTON : w;
}

bool drawn()
{
    // A dialog asked for while another is showing, such as from a progress callback, falls back to
    // the message box, because the drawn one already uses the shared record and pieces.
    return (D.state & INITIALISED) && !(D.state & SHOWING) && FE_graphics.image;
}

int pressed(uint32_t edges, uint32_t bit)
{
    return (edges & bit) != 0;
}

// One frame of the loop: 1 when the dialog ends.
int frame(int flags)
{
    FE_frameEnd();
    FE_tick();
    FE_render();
    const uint32_t e = FE_takePadEdges();
    if (flags & DLG_PROGRESS) {
        if (D.progress >= 100)
            return 1;
        // The callback does a share of the work each frame and returns the percentage reached. 100
        // or more ends the dialog, as does a negative value, and without a callback it ends on the
        // first frame.
        D.progress = D.callback ? D.callback() : 100;
        if (D.progress < 0) {
            D.progress = 0;
            return 1;
        }
        // 308 is the 320 wide box less 6 on each side, so 50 percent gives a bar 154 wide.
        if (FeObject* bar = object(16))
            size(bar, D.progress * 308 / 100, bar->f.height);
        return D.progress >= 100;
    }
    if (D.state & TWOBUTTONS) {
        const int before = D.choice;
        // Since only the low bit counts, either direction switches between the two buttons: right
        // from 0 gives -1, whose low bit is 1. Both edges in one frame cancel out.
        D.choice += pressed(e, LEFT) - pressed(e, RIGHT);
        // The mouse sets the choice outright after the pad has moved it, so a visible pointer over
        // a button wins.
        if ((flags & DLG_BUTTONS) == 3 && FEMOUSE_record() && !FEMOUSE_isCursorHidden()) {
            if (FEMOUSE_isOverId(piece(9)))
                D.choice = 0;
            else if (FEMOUSE_isOverId(piece(10)))
                D.choice = 1;
        }
        FE_dialogButtons();
        // Compares low bits, so the sound plays only when the other button becomes chosen.
        if ((D.choice & 1) != (before & 1))
            FE_playSound(SOUNDCHOICE, 0);
    }
    // A click ends the dialog wherever the pointer is; the hover test above has already set the
    // choice.
    return pressed(e, BUTTONA) || FE_getMouseCode(0) == MOUSERELEASE;
}

// Runs its own frame loop and returns only when the dialog ends, so the caller waits while the
// front end keeps ticking and drawing inside frame().
int show(int flags)
{
    FE_dialogFadeIn();
    D.state |= SHOWING;
    FE_dialogLayout(D.text, flags);
    // Clears both mouse codes so that the click that led to this dialog is not still standing when
    // the loop starts.
    FE_setMouseCode(0, 0);
    FE_setMouseCode(1, 0);
    FE_disableInput();
    // A text entry may have key navigation off. It is turned on so the keyboard can work the
    // buttons, and the caller's setting is put back afterwards.
    const int keynav = FE_getKeyNavigation();
    FE_setKeyNavigation(1);
    if (flags & DLG_PROGRESS)
        D.progress = 0;
    // An exit request also ends the loop, so the front end can leave with a dialog open; the
    // choice then stands as it was.
    while (!frame(flags) && FE_getExitCode() == FE_EXIT_STAY)
        ;
    FE_setKeyNavigation(keynav);
    FE_dialogHide();
    FE_render();
    FE_render();
    D.state &= ~SHOWING;
    FE_enableInput();
    if (flags & DLG_PROGRESS)
        return 1;
    // By default the first button answers 1 and the second 0. With DLG_RAWCHOICE the layout has
    // exchanged the captions and the choice is returned as it is, so in both cases caption A
    // answers 1 and caption B 0.
    return (flags & DLG_RAWCHOICE) ? (D.choice & 1) : (~D.choice & 1);
}

} // namespace

void FE_setDialogButtons(const char* first, const char* second)
{
    // Kept in the record: the buttons draw them as their literal texts.
    snprintf(D.caption[0], sizeof D.caption[0], "%s", first ? first : "");
    snprintf(D.caption[1], sizeof D.caption[1], "%s", second ? second : "");
}

const char* FE_dialogButton(int which)
{
    return which == 0 || which == 1 ? D.caption[which] : "";
}

void FE_setDialogProgress(int (*callback)())
{
    D.callback = callback;
}

void FE_initDialogs()
{
    // Replaces any captions set earlier, so custom ones must be set after this call.
    FE_setDialogButtons(FE_languageString(CAPTIONA), FE_languageString(CAPTIONB));
    D.frameWidth = D.frameHeight = -1;
    D.choice = 0;
    D.state = INITIALISED;
}

void FE_closeDialogs()
{
    // Also clears INITIALISED, so later dialogs use the message box until FE_initDialogs runs
    // again.
    D.state = 0;
}

int FE_dialogShowing()
{
    return (D.state & SHOWING) != 0;
}

const char* FE_dialogText()
{
    return D.text;
}

int FE_dialogChoice()
{
    return D.choice;
}

void FE_setDialogChoice(int choice)
{
    // FE_dialogLayout resets the choice, so a value set before a dialog is laid out is lost.
    D.choice = choice;
}

int FE_showDialog(const char* text, int flags)
{
    keep(text);
    const int answer = drawn() ? show(flags) : messagebox(flags);
    FE_traceDialog(D.text, answer);
    return answer;
}

int FE_showStringDialog(int string, int flags)
{
    keep(FE_languageString(string));
    const int answer = drawn() ? show(flags) : messagebox(flags);
    char number[16];
    // A dialog shown by string number is traced by that number and not by its text, which depends
    // on the language.
    snprintf(number, sizeof number, "%d", string);
    FE_traceDialog(number, answer);
    return answer;
}

void FE_dialogLayout(const char* text, int flags)
{
    FeObject* box = object(8);
    if (box)
        box->literalText = text;
    int32_t lines = 1;
    const int32_t tw = box ? FE_objectTextWidth(box, &lines) : 0;
    // The text gets 40 of margin within a least width of 200: a text 150 wide gives 200, one 300
    // wide gives 340.
    int32_t bw = tw + 40 > MINWIDTH ? tw + 40 : MINWIDTH;
    int32_t bh = lines * FE_LINEHEIGHT + BUTTONROW > MINHEIGHT ? lines * FE_LINEHEIGHT + BUTTONROW : MINHEIGHT;
    if (flags & DLG_PROGRESS) {
        bw = PROGRESSWIDTH;
        bh = PROGRESSHEIGHT;
    } else if (FeObject* bar = object(16)) {
        place(bar, OFFSCREEN, OFFSCREEN);
    }
    // Taken off after the least height is applied, so a one-line box may be lower than 120.
    if (flags & DLG_NOBUTTONROW)
        bh -= BUTTONROW;
    // Centred on 320, 240: a box of 200 by 120 starts at 220, 180.
    const int32_t bx = BOXX - bw / 2, by = BOXY - bh / 2;
    size(box, bw, bh);
    place(box, bx, by);
    // The frame: corners outside the box's corners, edges along its sides.
    FeObject* p[8];
    for (int i = 0; i < 8; i++)
        p[i] = object(i);
    // The corner's layout size sets the frame's thickness, 16 when the piece is missing. Corners
    // keep their size, while the edges stretch to the box.
    const int32_t cw = p[0] ? p[0]->layoutWidth : 16, ch = p[0] ? p[0]->layoutHeight : 16;
    place(p[0], bx - cw, by - ch);
    place(p[1], bx, by - ch), size(p[1], bw, ch);
    place(p[2], bx + bw, by - ch);
    place(p[3], bx + bw, by), size(p[3], cw, bh);
    place(p[4], bx + bw, by + bh);
    place(p[5], bx, by + bh), size(p[5], bw, ch);
    place(p[6], bx - cw, by + bh);
    place(p[7], bx - cw, by), size(p[7], cw, bh);
    // The buttons.
    FeObject* b9 = object(9);
    FeObject* bA = object(10);
    const bool swap = (flags & DLG_RAWCHOICE) != 0;
    D.state &= ~TWOBUTTONS;
    D.choice = 0;
    if ((flags & DLG_BUTTONS) == 3) {
        D.state |= TWOBUTTONS;
        const char* first = D.caption[swap ? 1 : 0];
        const char* second = D.caption[swap ? 0 : 1];
        D.width[0] = buttonwidth(b9, first);
        D.width[1] = buttonwidth(bA, second);
        const int32_t w9 = D.width[0];
        const int32_t bhgt = b9 ? b9->f.height : 24;
        const int32_t y = by + bh - BUTTONGAP - bhgt;
        size(b9, D.width[0], bhgt);
        size(bA, D.width[1], bA ? bA->f.height : 24);
        // The first button is centred in the left half, and the second starts as far right of the
        // middle as the first ends left of it. In a box 200 wide with a first button of 70 the gap
        // is 15, giving x 235 and 335.
        place(b9, BOXX - w9 - (bw / 2 - w9) / 2, y);
        place(bA, BOXX + (bw / 2 - w9) / 2, y);
        D.choice = (flags & DLG_SECONDFIRST) ? 1 : 0;
    } else if (flags & DLG_BUTTONS) {
        // Caption B, or A when exactly one of bit 0 and bit 3 is set.
        const bool a = ((flags & 1) != 0) != swap;
        D.width[0] = buttonwidth(b9, D.caption[a ? 0 : 1]);
        const int32_t bhgt = b9 ? b9->f.height : 24;
        size(b9, D.width[0], bhgt);
        place(b9, BOXX - D.width[0] / 2, by + bh - BUTTONGAP - bhgt);
        place(bA, OFFSCREEN, OFFSCREEN);
    } else {
        place(b9, OFFSCREEN, OFFSCREEN);
        place(bA, OFFSCREEN, OFFSCREEN);
    }
    if (!(flags & DLG_BUTTONS))
        place(object(11), OFFSCREEN, OFFSCREEN);
    if (flags & DLG_PROGRESS)
        if (FeObject* bar = object(16)) {
            place(bar, bx + 6, by + 32);
            // The bar starts empty, and frame() widens it as the callback reports progress.
            size(bar, 0, bar->layoutHeight ? bar->layoutHeight : 10);
        }
    // Comes after the buttons are placed and the choice is set, as the highlight is worked out
    // from both.
    if (flags & DLG_BUTTONS)
        FE_dialogButtons();
}

void FE_dialogButtons()
{
    const int chosen = D.choice & 1;
    FeObject* b[2] = {object(9), object(10)};
    const uint32_t butt = FE_makeId("BUTT"), white = FE_makeId("wite");
    for (int i = 0; i < 2; i++) {
        if (!b[i])
            continue;
        b[i]->f.textColour = white;
        b[i]->f.shapeFile = butt;
        b[i]->f.shape = FE_makeId(i == chosen ? "BZ00" : "BZ01");
        FEOBJ_setRedraw(b[i]);
    }
    FeObject* frame = object(11);
    FeObject* c = b[chosen];
    if (!frame || !c)
        return;
    // The default is 8 larger than the button and centred on it, so it stands 4 out on each side:
    // a button at x 235, 70 wide, gets a frame at 231, 78 wide.
    const int32_t w = D.frameWidth >= 0 ? D.frameWidth : c->f.width + 8;
    const int32_t h = D.frameHeight >= 0 ? D.frameHeight : c->f.height + 8;
    size(frame, w, h);
    place(frame, c->f.x + c->f.width / 2 - w / 2, c->f.y + c->f.height / 2 - h / 2);
}

void FE_dialogHide()
{
    for (int i = 0; i < OBJECTS; i++)
        place(object(i), OFFSCREEN, OFFSCREEN);
    FE_playSound(SOUNDHIDE, 0);
}

void FE_closeDialog()
{
    FE_dialogHide();
    // With SHOWING cleared, the next dialog may be drawn again.
    D.state &= ~SHOWING;
}
