// Formation table archives: whatever the bytes, the loader takes the tables
// only when all six are there and whole, and every role then gives a point
// on the pitch for every slot, from both ends, at several zones.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "match/ball.h"
#include "match/form.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/team.h"

namespace {

void quiet(const char*) {}

void check(const PitchPoint& p)
{
    if (p.x < -pitchgeom.halfWidth || p.x > pitchgeom.halfWidth || p.z < -pitchgeom.halfLength ||
        p.z > pitchgeom.halfLength)
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        form_setprint(quiet);
        pitchgeom = PitchGeometry{};
        pitch_init(2);
        team_initall();
        return true;
    }();
    (void)ready;
    // A copy of exactly the input's size, so any overrun is caught.
    std::vector<uint8_t> bytes(data, data + size);
    const MatchImage image{bytes.data(), bytes.size()};
    if (!form_load(&image))
        return 0;
    uint8_t shape[FORM_SHAPEBYTES];
    form_builtinshape(size % FORM_BUILTIN, shape);
    shape[5] = size & 1;
    shape[6] = (size >> 1) & 1;
    for (int t = 0; t < 2; t++) {
        TeamRecord& team = matchteams[t];
        team.index = (uint32_t)t;
        team.opponent = &matchteams[1 - t];
        team.style = (uint32_t)(size % 7);   // out of range on purpose now and then
        form_setformation(t, 0);
        form_setshape(t, shape);
        for (int s = 0; s < TEAM_PLAYERS; s++) {
            PlayerRecord* p = team.players[s];
            p->slot = p->roleSlot = p->baseSlot = (uint32_t)(s * 3 % FORM_SLOTS);
            p->line = p->lineB = team_slotline(p->slot);
            p->state = 0;
        }
        team.playerCount = TEAM_PLAYERS;
    }
    const PitchPoint spots[3] = {pitchgeom.centreSpot, pitchgeom.penaltySpot[0], {900, 0, 1500}};
    for (uint32_t end = 0; end < 2; end++) {
        matchteams[0].end = end;
        matchteams[1].end = 1 - end;
        for (const PitchPoint& spot : spots) {
            matchball.restartSpot = spot;
            const FixedPoint fx{spot.x * 65536, 0, spot.z * 65536};
            form_ballzone(&fx, matchball.restartZone, 0);
            matchstate.restartTeam = (int32_t)end;
            for (int role : {0, 1, 3, 4, 9, 20})
                for (int32_t zone : {0, 150, 298, -1})
                    for (int t = 0; t < 2; t++)
                        for (int s = 0; s < TEAM_PLAYERS; s++) {
                            PitchPoint at{0, 0, 0};
                            PlayerRecord* p = matchteams[t].players[s];
                            form_calcrolepos(role, p, &at, zone, (int32_t)(size % 200), 1);
                            check(at);
                            form_getrolepos(form_rolefunc(role), p, &at, zone, s & 1);
                        }
            for (int i = 0; i < 40; i++)
                form_update();
        }
    }
    return 0;
}
