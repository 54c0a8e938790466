// The fixtures screen's list.
#include "Frontend/fefixture.h"

#include <cstring>

#include "database/tourn.h"

// Fills the shared list of one date's fixtures by walking the competition's groups and copying
// each listed fixture into the next free row. Building replaces the rows and the count but leaves
// cursor, offset and entry alone; the reset clears the whole view.
FeFixtureView fefixtureview;

int FE_buildFixtureList(Competition* competition, int day, int month, int year)
{
    FeFixtureView& v = fefixtureview;
    int n = 0;
    if (competition) {
        v.kind = (uint16_t)TOURN_getKind(competition);
        int groups = TOURN_getGroupCount(competition, 0);
        for (int g = 0; g < groups; g++) {
            int listed = TOURN_listRoundFixtures(competition, 0, g, day, month, year);
            for (int i = 0; i < listed && n < FE_FIXTUREROWS - 1; i++) {
                const Fixture* f = TOURN_getRoundFixture(competition, 0, i);
                if (!f)
                    continue;
                FeFixtureRow& r = v.rows[n++];
                r.home = f->home;
                r.away = f->away;
                r.user = TOURN_hasTeam(competition, 0, f->home) || TOURN_hasTeam(competition, 0, f->away) ? 1 : 0;
                r.played = FIX_played(*f) ? 1 : 0;
                r.homeGoals = f->homeGoals;
                r.awayGoals = f->awayGoals;
            }
        }
    }
    // The loop stops at n = 660, so the end row still fits at index 660; a null competition gives
    // just this row and count 0.
    memset(&v.rows[n], 0, sizeof v.rows[n]);
    v.rows[n].user = FE_FIXTUREEND;
    v.count = n;
    return n;
}

int FE_resetFixtureView()
{
    memset(&fefixtureview, 0, sizeof fefixtureview);
    fefixtureview.rows[0].user = FE_FIXTUREEND;
    return 0;
}
