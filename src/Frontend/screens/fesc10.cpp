// The fixtures and results screen.
#include "Frontend/screens/fesc10.h"

#include <cstdio>
#include <cstring>

#include "Frontend/febase.h"
#include "Frontend/fefixture.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/fescreen.h"
#include "Frontend/feshape.h"
#include "Frontend/festate.h"
#include "Frontend/fetrace.h"
#include "Frontend/screens/fesc58.h"
#include "Frontend/screens/seasonlist.h"
#include "database/season.h"
#include "database/tourn.h"

namespace {

// Answers the messages of a screen that lists one match day's fixtures. On pre-enter the date is
// taken from the competition's current fixture, the shared view V is filled for that date and the
// first page is painted. After that, pad moves change only V's cursor and offset, and a changed
// offset repaints the page. The list has to be built before decorate runs, because decorate reads
// its count to decide whether the rows can be reached.
constexpr int PAGE = 10, ROWHEIGHT = 28, BARSLOT = 5, EXTRASLOT = 4, FIRSTROWSLOT = 6;
constexpr uint32_t BT01 = FEOBJ_id("BT01"), BT02 = FEOBJ_id("BT02"), BT03 = FEOBJ_id("BT03"),
                   CN00 = FEOBJ_id("CN00");

// The match day shown: kept from the next fixture at entry.
struct MatchDay {
    int day, weekday, month, year;
};
MatchDay shown;

// Not const, unlike the table that points at it: decorate rewrites the first entry on entering.
FeIconEntry icons[] = {{BT01, FEOBJ_id("BT30"), 0xBB, nullptr}, {}};
const FeIconTable TABLE = {{BT01, BT01, BT01, BT01}, icons};

FeFixtureView& V = fefixtureview;

void cursorandarrows(ScreenState* screen)
{
    // The bar belongs to the list, so it is enabled only while CN00 has the highlight. Its offset
    // counts page rows, not fixtures: cursor 3 puts it 84 down, whatever the page offset.
    const int onlist = screen->highlight == CN00;
    FE_setControllerEnabled(BARSLOT, onlist);
    if (onlist)
        FE_setControllerOffset(BARSLOT, 0, ROWHEIGHT * V.cursor);
    // With 14 fixtures the offset runs from 0 to 4: AU00 is off at 0, AD00 is off at 4, and both
    // are on between.
    const int scrolls = V.count > PAGE;
    SEASONLIST_show(FEOBJ_id("AU00"), scrolls && V.offset != 0);
    SEASONLIST_show(FEOBJ_id("AD00"), scrolls && V.offset < V.count - PAGE);
}

void traceRow(int r, const FeFixtureRow& row)
{
    char line[64];
    if (row.played)
        snprintf(line, sizeof line, "fixture %d home %d away %d score %d-%d", r, row.home, row.away, row.homeGoals,
                 row.awayGoals);
    else
        snprintf(line, sizeof line, "fixture %d home %d away %d", r, row.home, row.away);
    FE_traceFigures(line);
}

void fillpage()
{
    SEASON_textReset();
    if (const int heading = SEASONLIST_kindString(V.kind))
        FEOBJ_textId(FEOBJ_id("PG01"), (uint16_t)heading);
    SEASONLIST_setText(FEOBJ_id("PG02"), SEASONLIST_dateText(shown.weekday, shown.day, shown.month, shown.year));
    char line[64];
    // The month is held counting from 0, so the trace adds one.
    snprintf(line, sizeof line, "fixtures kind %d day %d month %d year %d", V.kind, shown.day, shown.month + 1,
             shown.year);
    FE_traceFigures(line);
    for (int r = 0; r < PAGE; r++) {
        // The page ends at the first index past the count or at a row carrying the end mark. Rows
        // below that point are left untouched.
        const int i = V.offset + r;
        if (i < 0 || i >= V.count || V.rows[i].user == FE_FIXTUREEND)
            break;
        const FeFixtureRow& row = V.rows[i];
        FE_setControllerEnabled(FIRSTROWSLOT + r, 1);
        SEASONLIST_teamName(SEASONLIST_id("CN", r), row.home);
        // Home names use numbers 0 to 9 and away names 10 to 19, so row 3 fills 3 and 13.
        SEASONLIST_teamName(SEASONLIST_id("CN", r + PAGE), row.away);
        // A score box shows only the score of its own row: an unplayed
        // fixture's box is empty, never the score it showed before.
        char score[16] = "";
        if (row.played)
            snprintf(score, sizeof score, "%d - %d", row.homeGoals, row.awayGoals);
        // Cut to the row's eight bytes.
        memcpy(V.scores[r], score, sizeof V.scores[r] - 1);
        // The copy brings seven characters and no terminator of its own, so it is written here. A
        // score such as "10 - 11" just fits.
        V.scores[r][sizeof V.scores[r] - 1] = 0;
        // A user's own fixture gets the box even before it is played, and then the box is empty.
        // Other unplayed fixtures show the versus marker instead.
        const int box = row.played || row.user;
        SEASONLIST_show(SEASONLIST_id("VS", r), !box);
        SEASONLIST_show(SEASONLIST_id("YP", r), box);
        if (box)
            SEASONLIST_setText(SEASONLIST_id("YP", r), V.scores[r]);
        traceRow(i, row);
    }
}

void decorate()
{
    // Both looks are set from the same starting values, since the entry keeps what the last visit
    // wrote. Of the bits 0x20 and 0x40 exactly one is left on: 0xBB becomes 0xDB for the chooser
    // and stays 0xBB otherwise.
    const bool chooser = V.entry == 2;
    FeIconEntry& e = icons[0];
    e.icon = FEOBJ_id("BT30");
    e.flags = 0xBB;
    if (chooser) {
        e.icon = FEOBJ_id("BT26");
        e.flags = (e.flags & ~0x20u) | 0x40u;
    } else {
        e.flags = (e.flags & ~0x40u) | 0x20u;
    }
    FE_setControllerEnabled(EXTRASLOT, 0);
    SEASONLIST_entryLook(chooser, FEOBJ_id("WL00"), FEOBJ_id("WL06"), FEOBJ_id("AR03"), FEOBJ_id("AR02"));
    // A page without scrolling: the list cannot be reached.
    if (V.count <= PAGE)
        if (FeObject* b = FEOBJ_findObject(BT01))
            b->f.up = b->f.down = 0;
}

void enter(ScreenState* screen, int message, uint32_t parameter)
{
    SEASON_textReserve();
    Competition* c = FE_getCompetition();
    const Fixture* f = c ? TOURN_getCurrentFixture(c) : nullptr;
    // Without a competition or a current fixture the date is all zeros, and the list is still
    // built with it.
    shown = f ? MatchDay{FIX_day(*f), FIX_weekday(*f), FIX_month(*f), FIX_year(*f)} : MatchDay{};
    FE_buildFixtureList(c, shown.day, shown.month, shown.year);
    if (c)
        V.kind = (uint16_t)TOURN_getKind(c);
    V.entry = FE_gameSetup.entryMarkers[0];
    V.cursor = 0;
    V.offset = 0;
    // Comes before FE_screenInit, which is handed the table pointing at the entry changed here.
    decorate();
    FE_setHighlight(screen, BT01);
    FE_setControllerEnabled(BARSLOT, 0);
    FE_screenInit(screen, message, parameter, &TABLE);
    cursorandarrows(screen);
    fillpage();
}

// Up on the list: the cursor, or the page at its top row; 1 when moved.
int up()
{
    if (V.cursor > 0) {
        V.cursor--;
        return 1;
    }
    if (V.offset > 0) {
        V.offset--;
        fillpage();
        return 1;
    }
    return 0;
}

// The cursor runs to the tenth row without a look at the count, because decorate cuts the links to
// a list of ten or fewer. Past that row the page moves: with 12 fixtures the offset stops at 2.
int down()
{
    if (V.cursor < PAGE - 1) {
        V.cursor++;
        return 1;
    }
    if (V.offset < V.count - PAGE) {
        V.offset++;
        fillpage();
        return 1;
    }
    return 0;
}

} // namespace

int FESC10(ScreenState* screen, int message, uint32_t parameter)
{
    switch (message) {
    case FEMSG_TICK_SCREEN:
        cursorandarrows(screen);
        break;
    case FEMSG_PRE_ENTER:
        enter(screen, message, parameter);
        return 0;
    case FEMSG_POST_ENTER:
        if (FE_getGameMode() == GAMEMODE_CUSTOMCUP) {
            int home, away;
            HUB_fixtureTeams(&home, &away);
            FE_setTeamBadges(home, away);
        } else {
            SEASONLIST_hideBadges();
        }
        break;
    case FEMSG_PURGE:
        SEASON_textFree();
        break;
    case FEMSG_BUTTON_SELECTED:
        // Leaving is handled here, so the default selection of the button is held back.
        if (parameter == BT03 || parameter == BT02) {
            SEASONLIST_leave(parameter == BT02);
            return FEMSG_RETURN_DONT_SELECT_BUTTON;
        }
        break;
    case FEMSG_PAD_UP:
    case FEMSG_PAD_DOWN: {
        const bool isup = message == FEMSG_PAD_UP;
        if (parameter == CN00) {
            // A move inside the list ends the message here. At either end nothing moves, and the
            // message goes on to the default handling, which can take the highlight off the list.
            if (isup ? up() : down()) {
                cursorandarrows(screen);
                return FEMSG_RETURN_CANCEL_FURTHER_PROCESSING;
            }
        } else if (V.count > PAGE) {
            // Entering the list from below or above.
            V.cursor = isup ? PAGE - 1 : 0;
        }
        break;
    }
    default:
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}
