// The line-up list.
#include "Frontend/felineup.h"

#include <cstddef>

#include "database/tmng.h"

namespace {

// Presents the team manager's squad as a list of rows and, on closing, either writes the rows'
// present order back into the team sheet or restores the sheet as it was at opening. The list
// lives in the shared TMNG_state record, while the trailing count is kept here and outlasts a
// list. Opening must come first, since closing relies on the rows and the backup it made.
constexpr int ALLGROUPS = TMNGGROUP_PITCH | TMNGGROUP_SQUAD | TMNGGROUP_LEFTOUT;
// The u16 entries the sheet holds after its set-piece takers.
constexpr int TRAILROOM = (int)((sizeof(TeamSheet) - offsetof(TeamSheet, leftOut)) / sizeof(uint16_t));

int trailing;

// The entries after the takers from the last rows of the order.
void rewritetrailing(TmngPrivate* t)
{
    const int count = t->rowCount[0] < TMNG_ROWS ? t->rowCount[0] : TMNG_ROWS;
    int k = trailing < TRAILROOM ? trailing : TRAILROOM;
    k = k < count ? k : count;
    // leftOut and what follows it are addressed as one run of uint16_t, hence the cap at
    // TRAILROOM.
    uint16_t* entries = &t->sheet.leftOut;
    for (int i = 0; i < k; i++) {
        // With 20 rows and k 3, the order's entries 17, 18 and 19 go to entries 0, 1 and 2.
        const int at = t->order[0][count - k + i];
        if (entries[i] && at >= 0 && at < TMNG_ROWS)
            entries[i] = t->rows[0][at].view.id;
    }
}

FormationSheet& currentsheet(TeamSheet& s)
{
    return s.sheets[s.currentSheet < 3 ? s.currentSheet : 0];
}

} // namespace

void FE_setLineupTrailing(int count)
{
    trailing = count > 0 ? count : 0;
}

int FE_lineupSheetRows()
{
    TmngPrivate* t = TMNG_state();
    if (!t)
        return 0;
    const FormationSheet& f = currentsheet(t->sheet);
    int n = 0;
    for (const FormationPlace& p : f.places)
        n += p.used ? 1 : 0;
    return n < t->rowCount[0] ? n : t->rowCount[0];
}

int FE_openLineupList()
{
    TmngPrivate* t = TMNG_state();
    if (!t)
        return 0;
    t->backup = t->sheet;
    t->currentSheet = 0;
    t->chosenRow = -1;
    t->changed = 0;
    return TMNG_buildPlayerList(0, TMNG_ROWS, ALLGROUPS);
}

void FE_closeLineupList(int accept)
{
    TmngPrivate* t = TMNG_state();
    if (!t)
        return;
    if (accept == 1) {
        // The places the sheet rows were built from, then their players in
        // the rows' present order.
        const int n = FE_lineupSheetRows();
        int places[TMNG_ROWS];
        // The places are looked up before any player is written. With players 7 and 9 in two
        // places and the order swapped, writing 9 first would leave two places naming 9.
        for (int i = 0; i < n; i++)
            places[i] = TMNG_findSheetSlot(0, t->rows[0][i].view.id);
        FormationSheet& f = currentsheet(t->sheet);
        // This must precede the loop that sets order entries to -1, as rewritetrailing skips
        // those.
        rewritetrailing(t);
        for (int i = 0; i < n; i++) {
            const int at = t->order[0][i];
            if (at >= 0 && at < TMNG_ROWS && places[i] >= 0 && places[i] < TMNG_PLACES)
                f.places[places[i]].playerId = t->rows[0][at].view.id;
        }
        for (int i = 0; i < n; i++)
            t->order[0][i] = -1;
        TMNG_commitTeamSheet();
    } else {
        t->sheet = t->backup;
    }
    t->rowCount[0] = 0;
}
