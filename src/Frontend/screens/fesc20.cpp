// The team sheet's set-piece, position and level views.  Each shows the
// sheet rows and the diagram, edits one part of the sheet (who takes the
// nine set-piece duties, each outfield player's offset from his place,
// each outfield player's level) and keeps it when it closes.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Frontend/fectrl.h"
#include "Frontend/felineup.h"
#include "Frontend/femouse.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/fepoly.h"
#include "Frontend/fescreen.h"
#include "Frontend/screens/sc16view.h"
#include "database/tmng.h"

namespace {

// Runs three editing views over one shared team sheet. SC20_open builds the player list and shows
// the chosen view, SC20_handle passes messages to setpieces, positions or levels by L->view, and
// SC20_close ends an unfinished edit and commits the sheet. An edit starts when a row is selected:
// t->chosenRow and L->chosenObject then name the player, and a bit in L->mode tells later messages
// what they mean. Set pieces change the sheet when a duty is picked, while positions and levels
// write every step at once and restore saved values on a cancel.
Sc16Locals*& L = SC16;

// Duty s's marker.
const char* const MARKERS[9] = {"KT02", "KT03", "KT01", "KT00", "KT04", "KT05", "KT06", "KT07", "KT08"};
constexpr int SQUADMAX = 17;    // a match squad's last index

// The result is the index in MARKERS, not the number in the marker's name: KT00 gives 3 and KT02
// gives 0. An id of 0 matches no duty.
int dutyof(uint32_t id)
{
    for (int s = 0; s < 9; s++)
        if (id && id == FE_makeId(MARKERS[s]))
            return s;
    return -1;
}

// The list row of a sheet row object, -1 for another object.
int sheetrowof(uint32_t id)
{
    // SC16_rowOf gives the place among the rows on screen, and shownRow turns that into a row of
    // the player list.
    const int r = SC16_rowOf("PLN", id);
    return r >= 0 && r < L->shownCount ? L->shownRow[r] : -1;
}

void rowshape(uint32_t object, const char* shape)
{
    if (FeObject* o = FEOBJ_findObject(object)) {
        o->f.shape = FE_makeId(shape);
        FEOBJ_setRedraw(o);
    }
}

// ---- Set pieces ----

// The row of a taker entry: outside a match a player id of the list, in
// a match a squad index 0-17; -1 when it names nobody of the squad.
int takerrow(uint16_t entry)
{
    TmngPrivate* t = TMNG_state();
    const bool inmatch = SC16_inMatch() != 0;
    // Zero means opposite things here: in a match it is a valid squad index, outside one it is an
    // empty entry.
    if (!t || (inmatch && entry > SQUADMAX) || (!inmatch && entry == 0))
        return -1;
    for (int r = 0; r < t->rowCount[0]; r++) {
        const TmngPlayer& p = t->rows[0][t->order[0][r]];
        // The spare field holds the squad index plus one, so entry 3 matches the player whose
        // spare is 4, and a spare of 0 matches nobody.
        if (inmatch ? p.spare == entry + 1 : p.view.id == entry && p.view.id != TMNG_NOPLAYER)
            return r;
    }
    return -1;
}

void filltakers()
{
    TmngPrivate* t = TMNG_state();
    if (!t)
        return;
    for (int s = 0; s < 9; s++) {
        const int row = takerrow(t->sheet.roles[s]);
        // Emptied first, so that a duty whose entry names nobody shows a blank instead of the
        // previous taker.
        L->takers[s][0] = 0;
        if (row >= 0)
            SC16_nameText(row, L->takers[s], sizeof L->takers[s]);
        SC16_setText(SC16_obj(MARKERS[s]), L->takers[s]);
    }
}

// What a duty's entry holds for a row: the player's id, or in a match his
// squad index (18 when he has none).
uint16_t entryof(int row)
{
    TmngPrivate* t = TMNG_state();
    if (!SC16_inMatch())
        return (uint16_t)TMNG_getPlayerId(0, row);
    // The reverse of the test in takerrow: spare 5 gives entry 4. A spare of 0 gives -1 and so
    // entry 18, which takerrow rejects, leaving the duty blank.
    const int k = t->rows[0][t->order[0][row]].spare - 1;
    return (uint16_t)(k >= 0 && k <= SQUADMAX ? k : SQUADMAX + 1);
}

void assign(int s)
{
    TmngPrivate* t = TMNG_state();
    const int row = t ? t->chosenRow : -1;
    if (row < 0 || s < 0 || s > 8)
        return;
    uint16_t* roles = t->sheet.roles;
    // Outside a match a duty whose entry is 0 is not open to assignment, so the sheet stays as it
    // was.
    if (!SC16_inMatch() && roles[s] == 0)
        return;
    // For duties 4 to 8 a clash is settled by a swap. With 7 on duty 4 and 9 on duty 6, giving 9
    // to duty 4 moves 7 to duty 6. The loop must run before roles[s] is overwritten, or the 7
    // would be lost. Duties 0 to 3 may repeat a player.
    const uint16_t player = entryof(row);
    // The five shoot-out takers never name one player twice.
    if (s >= 4)
        for (int o = 4; o < 9; o++)
            if (o != s && roles[o] == player)
                roles[o] = roles[s];
    roles[s] = player;
    t->chosenRow = -1;
    t->changed = 1;
    SC16_fillRows();
    filltakers();
}

// While a duty is being chosen only the duty markers take the mouse's
// highlight; otherwise they cannot.
int markerfilter(const FeObject* o)
{
    // A null object counts as no marker.
    const bool marker = o && dutyof(o->f.id) >= 0;
    return L && (L->mode & SC16_PICKING) ? marker : !marker;
}

void wedge(ScreenState* s)
{
    FeObject* w = SC16_obj("TRI1");
    const FeObject* row = FEOBJ_findObject(L->chosenObject);
    const FeObject* m = FE_getHighlightObject(s);
    // With the highlight off the duty markers the wedge keeps its last shape.
    if (!w || !row || !m || dutyof(m->f.id) < 0)
        return;
    // Two corners lie on the chosen row's right side and the tip just left of the marker. A row at
    // 100,50 and a marker at 300,80 give corners 233,52 and 233,72 and the tip 298,92.
    FEOBJ_setTriangle(w, row->f.x + 133, row->f.y + 2, row->f.x + 133, row->f.y + 22, m->f.x - 2, m->f.y + 12);
    FEOBJ_setRedraw(w);
}

// Undoes what selecting a row set up: controller 6, the wedge, the row's shape and the mode bit.
// It leaves the sheet and chosenRow alone, so callers settle those first.
void stoppicking(bool highlightRow)
{
    FE_setControllerEnabled(6, 0);
    FEOBJ_hide(SC16_obj("TRI1"));
    rowshape(L->chosenObject, "BT00");
    if (highlightRow)
        FE_highlightId(L->chosenObject);
    L->mode &= ~SC16_PICKING;
}

int setpieces(ScreenState* s, int message, uint32_t parameter)
{
    TmngPrivate* t = TMNG_state();
    switch (message) {
    case FEMSG_TICK_SCREEN:
        SC16_markersUnderMouse(s);
        break;
    case FEMSG_BUTTON_SELECTED:
        if (!(L->mode & SC16_PICKING)) {
            const int row = sheetrowof(parameter);
            if (row < 0)
                break;
            t->chosenRow = row;
            L->chosenObject = parameter;
            rowshape(parameter, "BT04");
            filltakers();
            FE_setControllerEnabled(6, 1);
            L->mode |= SC16_PICKING;
            // Puts the highlight on a duty marker at once, which gives wedge() an end point on
            // this same message.
            FE_highlightId(FE_makeId("KT00"));
        } else if (const int duty = dutyof(parameter); duty >= 0) {
            // Row 0 is the goalkeeper and duties 0 to 2 are barred to him. The break leaves
            // picking on, so another duty can be tried.
            if (t->chosenRow == 0 && duty <= 2) {
                // The goalkeeper takes no corner and no free kick.
                FE_playSound(14, 0);
                break;
            }
            assign(duty);
            stoppicking(true);
        }
        break;
    case FEMSG_BUTTONB_PUSHED:
        if (L->mode & SC16_PICKING) {
            // Nothing has been written to the sheet before a duty is picked, so cancelling needs
            // no restore.
            t->chosenRow = -1;
            stoppicking(true);
        }
        break;
    default:
        break;
    }
    // Tested after the switch, so the wedge follows the highlight while picking lasts and is not
    // drawn again once stoppicking has hidden it.
    if (L->mode & SC16_PICKING)
        wedge(s);
    return 0;
}

// ---- Positions ----

FormationPlace* placeof(int row)
{
    TmngPrivate* t = TMNG_state();
    if (!t || row < 0 || row >= t->rowCount[0])
        return nullptr;
    const int place = t->rows[0][t->order[0][row]].place;
    // A currentSheet outside 0 to 2 falls back to sheet 0.
    FormationSheet& f = t->sheet.sheets[t->currentSheet >= 0 && t->currentSheet < 3 ? t->currentSheet : 0];
    // Callers must expect null: the player may have no place, or one that the formation does not
    // use.
    return place >= 0 && place < TMNG_PLACES && f.places[place].used ? &f.places[place] : nullptr;
}

void setoffsets(int row, int8_t x, int8_t y)
{
    TmngPrivate* t = TMNG_state();
    FormationPlace* p = placeof(row);
    if (!p || TMNG_getPlayerId(0, row) == TMNG_NOPLAYER)
        return;
    p->x = x;
    p->y = y;
    // The offsets are held twice, in the formation's place and by list row, and both copies must
    // change together.
    t->rowX[row] = x;
    t->rowY[row] = y;
    t->changed = 1;
    SC16_drawDiagram((uint16_t)row);
}

void stepoffset(int dx, int dy)
{
    TmngPrivate* t = TMNG_state();
    const FormationPlace* p = placeof(t->chosenRow);
    if (!p)
        return;
    // Works on copies, which SC16_stepOffset changes by reference; setoffsets then writes the
    // result to both stores.
    int8_t x = p->x, y = p->y;
    SC16_stepOffset(x, y, dx, dy);
    setoffsets(t->chosenRow, x, y);
}

// A row chosen for editing in the position and level views (not the
// goalkeeper's).
bool choose(int row, uint32_t object)
{
    // Callers set their mode bit only on true. A refused row leaves no mouse suspended and no
    // chosenRow behind.
    if (row < 0 || object == SC16_rowId("PLN", 0))
        return false;
    TmngPrivate* t = TMNG_state();
    L->chosenObject = object;
    rowshape(object, "BT04");
    FE_highlightId(FE_makeId("Pos1"));
    SC16_drawDiagram((uint16_t)row);
    t->chosenRow = row;
    // Paired with the resume in keep(), or in SC20_close when the view closes during an edit.
    FEMOUSE_suspend();
    return true;
}

// Ends an edit whether it is accepted or cancelled. The values are already in the sheet, so a
// cancel writes the saved ones back before calling this.
void keep(uint32_t mode)
{
    TmngPrivate* t = TMNG_state();
    rowshape(L->chosenObject, "BT00");
    FE_highlightId(L->chosenObject);
    SC16_drawDiagram(SC16_NOROW);
    // Read before chosenRow is cleared, because the ring still has to go to this player.
    const int row = t->chosenRow;
    t->chosenRow = -1;
    L->mode &= ~mode;
    L->sizeTarget = SC16_REDUCED;
    SC16_ringTo((uint16_t)row);
    FEMOUSE_resume();
}

// Editing with the mouse: the offset follows the cursor's distance from
// the ring's centre; a click keeps it.
void positionmouse(ScreenState* s)
{
    TmngPrivate* t = TMNG_state();
    int32_t mx, my;
    const FeObject* ring = SC16_obj("Pos1");
    if (!ring || !SC16_mouse(&mx, &my))
        return;
    int8_t x = 0, y = 0;
    // Measured from the ring's centre: with the ring at x 200 and 40 wide the centre is 220, so a
    // cursor at 230 passes 10.
    SC16_mouseOffset(mx - (ring->f.x + ring->f.width / 2), my - (ring->f.y + ring->f.height / 2), x, y);
    const FormationPlace* p = placeof(t->chosenRow);
    // Writing only on a difference keeps a still mouse from marking the sheet changed and
    // redrawing the diagram on every tick.
    if (p && (p->x != x || p->y != y))
        setoffsets(t->chosenRow, x, y);
    // Sent through the screen's own handler, so a click ends the edit by the same path as the
    // button.
    if (FE_getMouseCode(0) == 4)
        FE_callHandler(s, FEMSG_BUTTON_SELECTED, s->highlight);
}

int positions(ScreenState* s, int message, uint32_t parameter)
{
    TmngPrivate* t = TMNG_state();
    // Taken before the switch, so the message that starts or ends an edit is judged by the state
    // it arrived in.
    const bool editing = (L->mode & SC16_MOVING) != 0;
    static const struct {
        int message, dx, dy;
    } PADS[8] = {{FEMSG_PAD_UP, 0, -1},       {FEMSG_PAD_DOWN, 0, 1},     {FEMSG_PAD_LEFT, -1, 0},
                 {FEMSG_PAD_RIGHT, 1, 0},     {FEMSG_PAD_UPRIGHT, 1, -1}, {FEMSG_PAD_UPLEFT, -1, -1},
                 {FEMSG_PAD_DOWNRIGHT, 1, 1}, {FEMSG_PAD_DOWNLEFT, -1, 1}};
    switch (message) {
    case FEMSG_TICK_SCREEN:
        if (editing)
            positionmouse(s);
        else
            SC16_markersUnderMouse(s);
        return 0;
    case FEMSG_BUTTON_SELECTED:
        if (!editing) {
            const int row = sheetrowof(parameter);
            if (choose(row, parameter)) {
                const FormationPlace* p = placeof(row);
                // Kept for button B, since the steps that follow overwrite the place itself.
                L->savedX = p ? p->x : 0;
                L->savedY = p ? p->y : 0;
                L->mode |= SC16_MOVING;
                L->sizeTarget = SC16_FULL;
                SC16_ringTo((uint16_t)row);
            }
        } else {
            keep(SC16_MOVING);
        }
        return 0;
    case FEMSG_BUTTONB_PUSHED:
        if (editing) {
            setoffsets(t->chosenRow, L->savedX, L->savedY);
            keep(SC16_MOVING);
        }
        return 0;
    default:
        break;
    }
    if (editing)
        for (const auto& p : PADS)
            if (p.message == message) {
                stepoffset(p.dx, p.dy);
                // Stops the press from being processed further while it moves the player. Outside
                // an edit the function returns 0 instead.
                return FEMSG_RETURN_CANCEL_FURTHER_PROCESSING;
            }
    return 0;
}

// ---- Levels ----

uint8_t* levelof(int row)
{
    uint8_t* tactics = TMNG_getSheetTactics(0);
    // The levels sit in the tactics bytes from index 8 on, one for each list row: row 3 is byte
    // 11.
    return tactics && row >= 0 && row < SC16_ROWS ? &tactics[8 + row] : nullptr;
}

void setlevel(int row, int level)
{
    if (uint8_t* l = levelof(row)) {
        *l = (uint8_t)level;
        TMNG_state()->changed = 1;
        SC16_drawDiagram((uint16_t)row);
    }
}

// Editing with the mouse: moving it up or down steps the level; the
// editing ends when the cursor leaves the level marker (or it clicks).
void levelmouse(ScreenState* s)
{
    TmngPrivate* t = TMNG_state();
    int32_t mx, my;
    if (!SC16_mouse(&mx, &my))
        return;
    const int32_t dy = my - L->mouseY;
    // Updated on each tick, so the next difference is the movement since this one and not since
    // the edit began.
    L->mouseY = my;
    if (const int step = SC16_levelDrag(dy))
        FE_callHandler(s, step, s->highlight);
    if (FE_getMouseCode(0) == 4)
        return;
    for (int i = 0; i < L->markerCount; i++) {
        if (L->markerRow[i] != t->chosenRow)
            continue;
        char name[8];
        // Marker 0 is AttG and the others count from zero: index 1 is Att0 and index 2 is Att1.
        snprintf(name, sizeof name, i ? "Att%c" : "AttG", '0' + i - 1);
        const FeObject* lv = SC16_obj(name);
        if (!lv)
            return;
        const int32_t ex = mx - (lv->f.x + lv->f.width / 2), ey = my - (lv->f.y + lv->f.height / 2);
        // Compares squared distances, which needs no root; the limit is a little under 31. An
        // offset of 30,7 gives 949 and stays, 30,8 gives 964 and ends the edit.
        if (ex * ex + ey * ey >= 951)
            FE_callHandler(s, FEMSG_BUTTON_SELECTED, s->highlight);
        return;
    }
}

int levels(ScreenState* s, int message, uint32_t parameter)
{
    TmngPrivate* t = TMNG_state();
    const bool editing = (L->mode & SC16_LEVELLING) != 0;
    switch (message) {
    case FEMSG_TICK_SCREEN:
        if (editing)
            levelmouse(s);
        else
            SC16_markersUnderMouse(s);
        return 0;
    case FEMSG_BUTTON_SELECTED:
        if (!editing) {
            const int row = sheetrowof(parameter);
            if (choose(row, parameter)) {
                const uint8_t* l = levelof(row);
                L->savedLevel = l ? *l : 0;
                L->mode |= SC16_LEVELLING;
                int32_t mx;
                // Sets the starting height for levelmouse, so that its first difference does not
                // count from an old cursor position.
                if (!SC16_mouse(&mx, &L->mouseY))
                    L->mouseY = 0;
            }
        } else {
            keep(SC16_LEVELLING);
        }
        return 0;
    case FEMSG_PAD_UP:
    case FEMSG_PAD_DOWN:
        if (editing) {
            const uint8_t* l = levelof(t->chosenRow);
            // Down adds to the level and up takes from it, as SC16_stepLevel is given 1 or -1.
            if (l)
                setlevel(t->chosenRow, SC16_stepLevel(*l, message == FEMSG_PAD_DOWN ? 1 : -1));
            return FEMSG_RETURN_CANCEL_FURTHER_PROCESSING;
        }
        return 0;
    case FEMSG_BUTTONB_PUSHED:
        if (editing) {
            setlevel(t->chosenRow, L->savedLevel);
            keep(SC16_LEVELLING);
        }
        return 0;
    default:
        return 0;
    }
}

// The controller each view switches on, indexed by view number; 0 stands for none and SC20_close
// skips it.
constexpr int VIEWSLOT[5] = {0, 0, 3, 8, 7};

} // namespace

void SC20_open(uint32_t view)
{
    TmngPrivate* t = TMNG_state();
    TMNG_selectTeam(L->team, 0);
    if (!t)
        return;
    // Levels outside a match use the line-up list, while the other cases build a list here.
    // SC20_close repeats this test to choose the matching way to close, so the two must agree.
    if (view == SC16_LEVELS && !SC16_inMatch()) {
        FE_openLineupList();
    } else {
        // Copied before anything can be edited, so the backup holds the sheet as it was on
        // opening.
        t->backup = t->sheet;
        const int groups = SC16_inMatch() ? TMNGGROUP_PITCH | TMNGGROUP_SQUAD
                           : view == SC16_SETPIECES ? TMNGGROUP_PITCH | TMNGGROUP_ROLES : TMNGGROUP_PITCH;
        TMNG_buildPlayerList(0, TMNG_ROWS, groups);
        t->chosenRow = -1;
        t->changed = 0;
    }
    L->listOpen = 1;
    L->sheetRows = FE_lineupSheetRows();
    for (int slot : {1, 4, VIEWSLOT[view]})
        FE_setControllerEnabled(slot, 1);
    static const int TITLE[5] = {0, 0, 29, 30, 31};
    static const char* const ITEM[5] = {"", "", "BT20", "BT22", "BT21"};
    SC16_enterView(view, TITLE[view], ITEM[view]);
    SC16_fillRows();
    SC16_drawDiagram(SC16_NOROW);
    if (view == SC16_SETPIECES) {
        filltakers();
        FEMOUSE_setFilter(markerfilter);
    }
    if (view != SC16_SETPIECES) {
        SC16_ringTo(0);
        if (view == SC16_LEVELS) {
            // Twenty ring steps at once: it is there.
            L->glide = 65536;
            // The ring takes its final size immediately instead of growing to it.
            L->size = L->sizeTarget;
        }
    }
}

void SC20_close()
{
    TmngPrivate* t = TMNG_state();
    // Held in a local because it is still needed after SC16_exitView, to choose how the list is
    // closed.
    const uint32_t view = L->view;
    if (view == SC16_SETPIECES && (L->mode & SC16_PICKING))
        stoppicking(false);
    // An edit cut short by closing never reached keep(), so the mouse it suspended is given back
    // here. Its offsets or level stay as last set.
    if (L->mode & (SC16_MOVING | SC16_LEVELLING))
        FEMOUSE_resume();
    if (view == SC16_SETPIECES)
        FEMOUSE_clearFilter();
    for (int slot : {1, 4, VIEWSLOT[view < 5 ? view : 0]})
        if (slot)
            FE_setControllerEnabled(slot, 0);
    static const char* const BUTTON[5] = {"BT02", "BT02", "BT05", "BT06", "BT07"};
    SC16_exitView(BUTTON[view < 5 ? view : 0]);
    // The flag ties the commit to a list that was opened; cleared below, it keeps a second close
    // from committing again.
    if (t && L->listOpen) {
        if (view == SC16_LEVELS && !SC16_inMatch()) {
            FE_closeLineupList(1);
        } else {
            TMNG_commitTeamSheet();
            // With no rows left, takerrow and placeof find nobody.
            t->rowCount[0] = 0;
        }
    }
    L->listOpen = 0;
    L->refresh = 1;
}

int SC20_handle(ScreenState* s, int message, uint32_t parameter)
{
    if (!TMNG_state())
        return 0;
    switch (message) {
    case FEMSG_START_PUSHED:
        return FEMSG_RETURN_DONT_CHANGE_SCREEN;
    case FEMSG_CHANGE_HILITE:
        // During an edit the diagram belongs to the chosen player, so a moving highlight must not
        // redraw it for another row.
        if (!(L->mode & SC16_BUSY)) {
            const int row = sheetrowof(parameter);
            SC16_drawDiagram(row >= 0 ? (uint16_t)row : SC16_NOROW);
        }
        return 0;
    default:
        break;
    }
    if (L->view == SC16_SETPIECES)
        return setpieces(s, message, parameter);
    if (L->view == SC16_POSITIONS)
        return positions(s, message, parameter);
    return levels(s, message, parameter);
}
