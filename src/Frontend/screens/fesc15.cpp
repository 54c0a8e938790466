// The team sheet's line-up view: the picked eleven and, once a row is
// pressed, the bench beside them; a second press exchanges the two
// players.  Outside a match that changes who is picked, on the bench or in
// reserve; in a match it is a substitution under the match's rules, played
// into the match when the view closes.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Frontend/fedialog.h"
#include "Frontend/felineup.h"
#include "Frontend/femouse.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/ferate.h"
#include "Frontend/fescreen.h"
#include "Frontend/fepoly.h"
#include "Frontend/fetrace.h"
#include "Frontend/screens/sc16view.h"
#include "database/tmng.h"
#include "match/plr.h"
#include "match/stat.h"

namespace {

// A reference to the pointer itself, so L follows SC16 whenever that is set or replaced. It may be
// used only while SC16 points to a block.
Sc16Locals*& L = SC16;

constexpr uint16_t EMPTY = 65535;

// The sheet's players hold the first sheetRows rows of the list; a valid row from there on is a
// player off the sheet.
bool sheetrow(int row)
{
    return row >= 0 && row < L->sheetRows;
}

uint16_t flagsof(int row)
{
    return (uint16_t)TMNG_getPlayerFlags(0, row);
}

// i is the line on the bench, row the player's row in team list 0. The two differ as soon as the
// bench is filtered or sorted.
void fillbenchrow(int i, int row)
{
    SC16_nameText(row, L->benchNames[i], sizeof L->benchNames[i]);
    FeObject* name = SC16_rowObj("SUN", i);
    SC16_setText(name, L->benchNames[i]);
    FEOBJ_show(name, 1);
    snprintf(L->benchRatings[i], sizeof L->benchRatings[i], "%u", FE_ratePlayer(TMNG_getPlayerId(0, row)) % 1000u);
    SC16_setText(SC16_rowObj("SST", i), L->benchRatings[i]);
    snprintf(L->benchShirts[i], sizeof L->benchShirts[i], "%u", (unsigned)TMNG_getShirtNumber(0, row) % 1000u);
    SC16_setText(SC16_rowObj("SNU", i), L->benchShirts[i]);
    SC16_fitnessText(SC16_inMatch() ? SC15_stamina(row) : -1, L->benchFitness[i]);
    SC16_setText(SC16_rowObj("SUF", i), L->benchFitness[i]);
    const int role = TMNG_getPlayerRole(0, row);
    if (FeObject* p = SC16_rowObj("SUP", i)) {
        static const uint16_t TEXT[4] = {456, 457, 458, 459};
        static const uint32_t SHAPE[4] = {FEOBJ_id("UB00"), FEOBJ_id("DEF0"), FEOBJ_id("mid1"), FEOBJ_id("ATT0")};
        // Roles fall into four bands: up to 0, 1 to 6, 7 to 11, and 12 upwards. Role 8 gives group
        // 2, so text 458 and shape mid1.
        const int g = role <= 0 ? 0 : role <= 6 ? 1 : role <= 11 ? 2 : 3;
        p->f.textId = TEXT[g];
        p->f.shape = SHAPE[g];
        FEOBJ_show(p, 1);
        FEOBJ_setRedraw(p);
    }
    for (const char* cell : {"SST", "SNU", "SUF"})
        FEOBJ_show(SC16_rowObj(cell, i), 1);
    char mark[8];
    snprintf(mark, sizeof mark, "CRD%c", 'B' + i);
    if (FeObject* c = SC16_obj(mark)) {
        const uint16_t f = flagsof(row);
        // A ban takes precedence over an injury when a player has both. The shape is set even
        // without either, but the mark is then hidden.
        c->f.shape = (f & (SC16_BANNED | SC16_BANNED2)) ? FEOBJ_id("BAN1") : FEOBJ_id("MED1");
        FEOBJ_show(c, (f & (SC16_BANNED | SC16_BANNED2 | SC16_INJURED)) != 0);
        FEOBJ_setRedraw(c);
    }
}

// The bench: in a match the substitutes still available, outside the
// players not picked; at most seven, the first six by role.
void fillbench()
{
    const bool inmatch = SC16_inMatch() != 0;
    for (int i = 0; i < SC16_BENCH; i++)
        L->benchRow[i] = L->benchRole[i] = EMPTY;
    int n = 0;
    for (int row = 0; row < TMNG_getPlayerCount(0) && n < SC16_BENCH; row++) {
        const uint16_t f = flagsof(row);
        // In a match the substitute flag is required and a banned or gone player is left out.
        // Outside a match everyone not picked qualifies, banned or injured too, and the marks show
        // it.
        const bool on = inmatch ? (f & SC16_SUB) && !(f & (SC16_BANNED | SC16_BANNED2 | SC16_GONE)) : !(f & SC16_PICKED);
        if (!on)
            continue;
        L->benchRow[n] = (uint16_t)row;
        L->benchRole[n] = (uint16_t)TMNG_getPlayerRole(0, row);
        n++;
    }
    // Sorting has to come before the lines are filled, since they read benchRow; release relies on
    // the same order to find the pressed player.
    SC16_sortBench(L->benchRow, L->benchRole);
    L->benchCount = n;
    for (int i = 0; i < SC16_BENCH; i++) {
        SC16_showCells('F', i, i < n);
        if (i < n) {
            fillbenchrow(i, L->benchRow[i]);
            continue;
        }
        char mark[8];
        snprintf(mark, sizeof mark, "CRD%c", 'B' + i);
        for (const char* cell : {"SUN", "SST", "SNU", "SUP", "SUF"})
            FEOBJ_show(SC16_rowObj(cell, i), 0);
        FEOBJ_show(SC16_obj(mark), 0);
    }
    if (FeObject* d = SC16_obj("DD08")) {
        // Each line takes 28, less a gap of 6 after the last, so seven lines give 190. An empty
        // bench needs its own case because -6 would wrap to 65530 in 16 bits.
        d->f.height = (uint16_t)(n > 0 ? n * 28 - 6 : 0);
        FEOBJ_setRedraw(d);
    }
}

// The sheet rows' right links: to the bench row of the same number, or
// its last; cleared when the bench closes.
void linkbench(bool on)
{
    for (int r = 0; r < SC16_ROWS; r++)
        if (FeObject* o = SC16_rowObj("PLN", r))
            o->f.right = on && L->benchCount > 0 ? SC16_rowId("SUN", r < L->benchCount ? r : L->benchCount - 1) : 0;
}

void benchshown(bool on)
{
    FE_setControllerEnabled(2, on ? 1 : 0);
    FE_setControllerEnabled(5, on ? 1 : 0);
    linkbench(on);
}

// While a row is kept only the list rows take the mouse's highlight.
int rowfilter(const FeObject* o)
{
    return o && (SC16_rowOf("PLN", o->f.id) >= 0 || SC16_rowOf("SUN", o->f.id) >= 0);
}

// Drops only the chosen row; SC16_KEPT and the mouse filter are cleared by the callers further up.
void forget()
{
    if (TmngPrivate* t = TMNG_state())
        t->chosenRow = -1;
}

void refuse(int string)
{
    FE_showStringDialog(string, DLG_NOBUTTONROW);
    forget();
}

// The match's squad index of a row.
int squadindex(int row)
{
    return TMNG_findPlayerRow(0, TMNG_getPlayerId(0, row));
}

void exchange(int k, int p)
{
    TmngPrivate* t = TMNG_state();
    // The kept row's player, then the pressed row's.
    char line[48];
    snprintf(line, sizeof line, "exchange %d %d", TMNG_getPlayerId(0, k), TMNG_getPlayerId(0, p));
    FE_traceFigures(line);
    uint16_t fk = flagsof(k), fp = flagsof(p);
    SC16_exchangeRoles(fk, fp);
    // Both flag words were read before either is written, and they go back before the order
    // entries change, while k and p still name the rows they were read from.
    TMNG_setPlayerFlags(0, k, fk);
    TMNG_setPlayerFlags(0, p, fp);
    const int16_t keep = t->order[0][k];
    t->order[0][k] = t->order[0][p];
    t->order[0][p] = keep;
    t->changed = 1;
    forget();
}

// The kept row K against the pressed row P.
void swapstep(int k, int p)
{
    TmngPrivate* t = TMNG_state();
    if (!t)
        return;
    // Pressing the kept row again cancels the choice without an exchange.
    if (k == p) {
        forget();
        return;
    }
    const bool ks = sheetrow(k), ps = sheetrow(p);
    const uint16_t fk = flagsof(k), fp = flagsof(p);
    if (!SC16_inMatch()) {
        if (const int s = SC16_refuseOutside(fk, ks, fp, ps)) {
            refuse(s);
            return;
        }
        exchange(k, p);
        return;
    }
    if (const int s = SC16_refuseInMatch(fp, ps, ks, t->subsLeft)) {
        refuse(s);
        return;
    }
    int kind = 0;
    // The match is asked about squad indices, not list rows, so both rows are translated first.
    // Every refusal up to here leaves flags, order and subsLeft unchanged.
    const int answer = TMNG_checkSubstitution(t->matchSide, squadindex(k), squadindex(p), &kind);
    if (const int s = SC16_matchRefusal(answer)) {
        refuse(s);
        return;
    }
    // Only an exchange across the edge of the sheet costs a substitution; two players both on the
    // sheet just trade places. The bench player comes on whichever of the two was pressed first.
    if (ks != ps) {
        const uint16_t on = ks ? fp : fk, off = ks ? fk : fp;
        const int left = SC16_useSubstitution(on, off, t->subsLeft);
        if (left < 0) {
            refuse(1148);
            return;
        }
        // This is the view's own count. The match hears of the substitution only when
        // playexchanges runs at closing.
        t->subsLeft = left;
    }
    exchange(k, p);
}

void keep(ScreenState* s, int row, uint32_t object)
{
    TmngPrivate* t = TMNG_state();
    L->chosenObject = object;
    // The bench is filled first because benchshown links the sheet rows by benchCount.
    fillbench();
    if (L->benchCount > 0)
        benchshown(true);
    FE_setControllerEnabled(5, 1);
    t->chosenRow = row;
    L->mode |= SC16_KEPT;
    FEMOUSE_setFilter(rowfilter);
    if (FeObject* o = FEOBJ_findObject(object)) {
        o->f.shape = FEOBJ_id("BT04");
        FEOBJ_setRedraw(o);
    }
    (void)s;
    FE_playSound(7, 0);
}

void release(ScreenState* s, uint32_t pressed)
{
    TmngPrivate* t = TMNG_state();
    // The kept row and the target are worked out before anything else: swapstep resets chosenRow,
    // and fillbench below rebuilds benchRow.
    const int k = t->chosenRow;
    const int r = SC16_rowOf("PLN", pressed), b = SC16_rowOf("SUN", pressed);
    int target = -1;
    if (r >= 0 && r < L->shownCount)
        target = L->shownRow[r];
    else if (b >= 0 && b < L->benchCount)
        target = L->benchRow[b];
    benchshown(false);
    if (FeObject* o = FEOBJ_findObject(L->chosenObject)) {
        o->f.shape = FEOBJ_id("BT00");
        FEOBJ_setRedraw(o);
    }
    // The bench is about to close, so the highlight goes back to the kept sheet row instead of
    // staying on a bench line.
    if (b >= 0) {
        FE_highlightId(L->chosenObject);
        SC16_ringTo((uint16_t)k);
    } else if (target >= 0) {
        SC16_ringTo((uint16_t)target);
    }
    if (target < 0)
        forget();
    else
        swapstep(k, target);
    L->mode &= ~SC16_KEPT;
    FEMOUSE_clearFilter();
    // Rows now stand for other players after an exchange, so the sheet, the bench and the diagram
    // are all refilled, even after a refusal.
    SC16_fillRows();
    fillbench();
    SC16_drawDiagram(SC16_NOROW);
    FE_setControllerEnabled(2, 0);
    (void)s;
    FE_playSound(7, 0);
}

// In a match: the exchanges of this visit played into the match, those
// among the eleven first, then those with the bench.
void playexchanges()
{
    TmngPrivate* t = TMNG_state();
    const int n = L->sheetRows, count = t->rowCount[0];
    // The trace gives the substitutions left before and after.
    const int before = TMNG_subsLeft(t->matchSide);
    // wanted keeps the order the user made, while cur starts as 0, 1, 2 and follows each exchange
    // played. The list's own order is reset to match cur's start.
    int16_t wanted[TMNG_ROWS], cur[TMNG_ROWS];
    for (int i = 0; i < count; i++) {
        wanted[i] = t->order[0][i];
        cur[i] = (int16_t)i;
        t->order[0][i] = (int16_t)i;
    }
    for (int pass = 0; pass < 2; pass++)
        for (int i = 0; i < n && i < count; i++) {
            if (cur[i] == wanted[i])
                continue;
            int k = -1;
            for (int j = 0; j < count; j++)
                if (cur[j] == wanted[i])
                    k = j;
            // Pass 0 takes partners inside the sheet, pass 1 those beyond it. With eleven sheet
            // rows and rows 2, 5 and 14 wanting 5, 14 and 2, pass 0 plays 2 with 5, then pass 1
            // plays 2 with 14: one change of places and one substitution.
            if (k < 0 || (pass == 0) != (k < n))
                continue;
            // The arguments are the original row numbers held in cur, not the positions i and k.
            // cur must then be swapped too, or later searches would find players where they no
            // longer are.
            TMNG_substitute(cur[i], cur[k]);
            const int16_t keepat = cur[i];
            cur[i] = cur[k];
            cur[k] = keepat;
        }
    TMNG_applyLineupChanges(t->matchSide);
    char line[64];
    snprintf(line, sizeof line, "substitutions left %d %d", before, TMNG_subsLeft(t->matchSide));
    FE_traceFigures(line);
}

} // namespace

// Goes from the row through the order to the player's record, whose spare field holds the match
// index plus one: 5 means index 4, and 0 means none. Any missing link gives -1, the value
// fillbenchrow also passes outside a match.
int SC15_stamina(int row)
{
    TmngPrivate* t = TMNG_state();
    if (!t || row < 0 || row >= t->rowCount[0])
        return -1;
    const int at = t->order[0][row];
    if (at < 0 || at >= TMNG_ROWS)
        return -1;
    const int k = t->rows[0][at].spare - 1;
    const PlayerRatings* r = k >= 0 ? stat_ratings(t->matchSide, k) : nullptr;
    return r ? plr_getstamina(r) : -1;
}

void SC15_open()
{
    TMNG_selectTeam(L->team, 0);
    if (SC16_inMatch()) {
        TmngPrivate* t = TMNG_state();
        if (t) {
            // The sheet is saved before the list is rebuilt for the match.
            t->backup = t->sheet;
            TMNG_buildPlayerList(0, TMNG_ROWS, TMNGGROUP_PITCH | TMNGGROUP_SQUAD);
            t->subsLeft = TMNG_subsLeft(t->matchSide);
            t->chosenRow = -1;
            t->changed = 0;
        }
    } else {
        FE_openLineupList();
    }
    L->listOpen = 1;
    // Read after the list is open; sheetrow and playexchanges depend on this count.
    L->sheetRows = FE_lineupSheetRows();
    FE_setControllerEnabled(1, 1);
    FE_setControllerEnabled(4, 1);
    benchshown(false);
    SC16_enterView(SC16_LINEUP, 23, "BT23");
    SC16_fillRows();
    SC16_drawDiagram(SC16_NOROW);
    // Holds off button B's cancel until the first tick clears it.
    L->bLock = 1;
}

void SC15_close()
{
    TmngPrivate* t = TMNG_state();
    FE_setControllerEnabled(1, 0);
    FE_setControllerEnabled(4, 0);
    benchshown(false);
    // The filter is set only while a row is kept, so closing in that state has to remove it.
    if (L->mode & SC16_KEPT)
        FEMOUSE_clearFilter();
    L->mode &= ~SC16_KEPT;
    SC16_exitView("BT02");
    // listOpen makes sure that only a list opened by SC15_open is played or closed, and only once.
    if (t && L->listOpen) {
        if (SC16_inMatch()) {
            // The exchanges must be played before rowCount is zeroed, because playexchanges takes
            // its number of rows from it.
            playexchanges();
            t->rowCount[0] = 0;
        } else {
            FE_closeLineupList(1);
        }
    }
    L->listOpen = 0;
    L->refresh = 1;
}

int SC15_handle(ScreenState* s, int message, uint32_t parameter)
{
    TmngPrivate* t = TMNG_state();
    if (!t)
        return 0;
    switch (message) {
    case FEMSG_TICK_SCREEN:
        L->bLock = 0;
        SC16_markersUnderMouse(s);
        return 0;
    case FEMSG_CHANGE_HILITE:
        if (!(L->mode & SC16_BUSY)) {
            const int r = SC16_rowOf("PLN", parameter);
            SC16_drawDiagram(r >= 0 && r < L->shownCount ? L->shownRow[r] : SC16_NOROW);
        }
        return 0;
    // Start and the left shoulder are swallowed, so they cannot leave the screen from this view.
    case FEMSG_START_PUSHED:
    case FEMSG_L_SHOULDER_PUSHED:
        return FEMSG_RETURN_DONT_CHANGE_SCREEN;
    case FEMSG_BUTTON_SELECTED:
        // SC16_KEPT decides what a press means: the first keeps a shown sheet row, the second goes
        // to release, which exchanges or cancels.
        if (!(L->mode & SC16_KEPT)) {
            const int r = SC16_rowOf("PLN", parameter);
            if (r >= 0 && r < L->shownCount)
                keep(s, L->shownRow[r], parameter);
        } else {
            release(s, parameter);
        }
        return 0;
    case FEMSG_BUTTONB_PUSHED:
        // Cancels the kept row without an exchange. The highlight and the normal row shape return
        // to the object pressed first, and the mouse filter goes with the mode flag.
        if ((L->mode & SC16_KEPT) && !L->bLock) {
            fillbench();
            benchshown(false);
            FEOBJ_hide(SC16_obj("TRI1"));
            forget();
            FE_highlightId(L->chosenObject);
            if (FeObject* o = FEOBJ_findObject(L->chosenObject)) {
                o->f.shape = FEOBJ_id("BT00");
                FEOBJ_setRedraw(o);
            }
            L->mode &= ~SC16_KEPT;
            FEMOUSE_clearFilter();
            FE_playSound(7, 0);
        }
        return 0;
    default:
        return 0;
    }
}
