// formcheck: loads a formation table archive with the match's own loader
// and checks the positions its role functions give, for the 15 built-in
// formations with both variant flags and the small-team shapes, playing
// towards either end: open play at every zone (defending and attacking),
// kick-offs for both sides, penalties at both ends and free kicks over a
// grid of spots.  One line a formation; a non-zero exit when any fails.
//
//   formcheck FILE [--png DIR]
//
// Each formation is checked on every pitch size.
//
// Checks: every position inside the pitch (a coordinate on a role's clamp
// bound was clamped), no two outfield players of a side within 64, six or
// more outfield players spanning half the width, the lines in order, both
// sides in their own halves at a kick-off with the other side outside the
// centre circle and two of the kicking side's midfield and attack
// (as many as it has, up to two) by the spot, and everyone but
// the keepers 480 from a penalty or free-kick spot (outside the area at a
// penalty, keepers on their line).  --png draws each formation top-down.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "match/ball.h"
#include "match/form.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/team.h"
#include "platform/framedump.h"

namespace {

struct Side {
    PitchPoint pos[TEAM_PLAYERS];
    uint32_t slot[TEAM_PLAYERS];
    int n;
};

struct Case {
    std::string name;
    uint8_t shape[FORM_SHAPEBYTES];
};

std::string problem;

void fail(const char* what, const PitchPoint& at)
{
    if (problem.empty()) {
        char b[160];
        snprintf(b, sizeof b, "%s at %d,%d", what, at.x, at.z);
        problem = b;
    }
}

// Both teams on the shape; team 0 plays towards +z with end0 0.
void setup(const uint8_t* shape, uint32_t end0)
{
    for (int t = 0; t < 2; t++) {
        TeamRecord& team = matchteams[t];
        team.index = (uint32_t)t;
        team.end = t == 0 ? end0 : 1 - end0;
        team.opponent = &matchteams[1 - t];
        team.sheet.currentSheet = 0;
        form_setformation(t, 0);
        form_setshape(t, shape);
        const FormationSheet& fs = team.sheet.sheets[0];
        int next = 0;
        for (uint32_t s = 0; s < FORM_SLOTS && next < TEAM_PLAYERS; s++) {
            if (!fs.places[s].used)
                continue;
            PlayerRecord* p = team.players[next++];
            p->slot = p->roleSlot = p->baseSlot = s;
            p->line = p->lineB = team_slotline(s);
        }
        team.playerCount = (uint32_t)next;
        team.defenceCount = (uint32_t)shape[1] + shape[2];
        team.midfieldCount = shape[3];
    }
}

Side positions(int t, int role, int32_t zone)
{
    Side s{};
    TeamRecord& team = matchteams[t];
    s.n = (int)team.playerCount;
    for (int i = 0; i < s.n; i++) {
        PlayerRecord* p = team.players[i];
        PitchPoint at{0, 0, 0};
        form_calcrolepos(role, p, &at, zone, 64, 0);
        s.pos[i] = at;
        s.slot[i] = p->slot;
    }
    return s;
}

bool clamped(const PitchPoint& p)
{
    const PitchGeometry& g = pitchgeom;
    return p.x <= -g.halfWidth || p.x >= g.halfWidth || p.z <= -g.halfLength || p.z >= g.halfLength;
}

double dist(const PitchPoint& a, const PitchPoint& b) { return std::hypot((double)a.x - b.x, (double)a.z - b.z); }

void checkside(const Side& s, const char* where)
{
    char what[96];
    for (int i = 0; i < s.n; i++) {
        if (clamped(s.pos[i])) {
            snprintf(what, sizeof what, "%s: slot %u off the pitch", where, s.slot[i]);
            fail(what, s.pos[i]);
        }
        for (int j = i + 1; j < s.n; j++)
            if (s.slot[i] != 0 && s.slot[j] != 0 && dist(s.pos[i], s.pos[j]) < 64) {
                snprintf(what, sizeof what, "%s: slots %u and %u within 64", where, s.slot[i], s.slot[j]);
                fail(what, s.pos[i]);
            }
    }
}

// The open-play shape: width and the lines in order, in the team's frame.
void checkshape(const Side& s, uint32_t end, const char* where)
{
    char what[96];
    int outfield = 0;
    int32_t lo = 1 << 30, hi = -(1 << 30);
    double sum[5] = {}, count[5] = {};
    for (int i = 0; i < s.n; i++) {
        if (s.slot[i] == 0)
            continue;
        outfield++;
        lo = std::min(lo, s.pos[i].x);
        hi = std::max(hi, s.pos[i].x);
        uint32_t line = team_slotline(s.slot[i]);
        line = line == 1 ? 2 : line;
        sum[line] += end == 1 ? -s.pos[i].z : s.pos[i].z;
        count[line]++;
    }
    if (outfield >= 6 && hi - lo < pitchgeom.halfWidth) {
        snprintf(what, sizeof what, "%s: %d players span only %d", where, outfield, hi - lo);
        fail(what, PitchPoint{lo, 0, hi});
    }
    double last = -1e9;
    for (int line = 2; line <= 4; line++) {
        if (!count[line])
            continue;
        double z = sum[line] / count[line];
        if (z <= last) {
            snprintf(what, sizeof what, "%s: line %d not ahead of the one behind", where, line);
            fail(what, PitchPoint{0, 0, (int32_t)z});
        }
        last = z;
    }
}

void checkdistance(const Side& s, const PitchPoint& spot, bool area, const char* where)
{
    char what[96];
    for (int i = 0; i < s.n; i++) {
        if (s.slot[i] == 0)
            continue;
        if (dist(s.pos[i], spot) < 480) {
            snprintf(what, sizeof what, "%s: slot %u within 480 of the spot", where, s.slot[i]);
            fail(what, s.pos[i]);
        }
        if (area && pitch_inanybox(&s.pos[i])) {
            snprintf(what, sizeof what, "%s: slot %u in the area", where, s.slot[i]);
            fail(what, s.pos[i]);
        }
    }
}

void setrestart(const PitchPoint& spot)
{
    matchball.restartSpot = spot;
    const FixedPoint fx{spot.x * 65536, 0, spot.z * 65536};
    form_ballzone(&fx, matchball.restartZone, 0);
}

void checkcase(const Case& c)
{
    const PitchGeometry& g = pitchgeom;
    for (uint32_t end0 = 0; end0 < 2; end0++) {
        setup(c.shape, end0);
        // Open play, defending and attacking, at every zone.
        matchstate.phase = PHASE_OPENPLAY;
        for (uint32_t att = 0; att < 2; att++) {
            matchteams[0].flags = att ? (uint32_t)TEAMF_ATTACKING : 0u;
            for (int32_t zone = 0; zone < FORM_ZONES; zone++) {
                Side s = positions(0, ROLE_OPENPLAY, zone);
                checkside(s, "open play");
                checkshape(s, matchteams[0].end, "open play");
            }
        }
        matchteams[0].flags = 0;
        // Kick-offs for either side.
        matchstate.phase = PHASE_KICKOFF;
        setrestart(g.centreSpot);
        for (int kicker = 0; kicker < 2; kicker++) {
            matchstate.restartTeam = kicker;
            for (int t = 0; t < 2; t++) {
                Side s = positions(t, ROLE_KICKOFFPOS, -1);
                checkside(s, "kick-off");
                int near = 0, ahead = 0;
                for (int i = 0; i < s.n; i++) {
                    int32_t z = matchteams[t].end == 1 ? -s.pos[i].z : s.pos[i].z;
                    if (z >= -16)
                        fail("kick-off: over or on the halfway line", s.pos[i]);
                    double d = dist(s.pos[i], g.centreSpot);
                    if (t != kicker && d < g.centreRadius)
                        fail("kick-off: inside the centre circle", s.pos[i]);
                    bool front = team_slotline(s.slot[i]) >= 3;
                    ahead += front;
                    near += t == kicker && front && d < 2 * g.centreRadius;
                }
                if (t == kicker && near < std::min(ahead, 2))
                    fail("kick-off: fewer than two by the centre spot", g.centreSpot);
            }
        }
        // Penalties at both ends, for either side.
        matchstate.phase = PHASE_PENALTY;
        for (int e = 0; e < 2; e++) {
            setrestart(g.penaltySpot[e]);
            for (int t = 0; t < 2; t++) {
                Side s = positions(t, ROLE_PENALTYPOS, -1);
                checkside(s, "penalty");
                checkdistance(s, g.penaltySpot[e], true, "penalty");
                for (int i = 0; i < s.n; i++)
                    if (s.slot[i] == 0 && std::abs(s.pos[i].z) < g.halfLength - 96 - 48)
                        fail("penalty: keeper off his line", s.pos[i]);
            }
        }
        // Free kicks over a grid of spots, for either side.
        matchstate.phase = PHASE_FREEKICK;
        for (int32_t z = -g.halfLength + 96; z <= g.halfLength - 96; z += 256)
            for (int32_t x = -g.halfWidth + 96; x <= g.halfWidth - 96; x += 256) {
                PitchPoint spot{x, 0, z};
                setrestart(spot);
                for (int rt = 0; rt < 2; rt++) {
                    matchstate.restartTeam = rt;
                    for (int t = 0; t < 2; t++) {
                        Side s = positions(t, ROLE_RESTARTPOS, -1);
                        checkside(s, "free kick");
                        checkdistance(s, spot, false, "free kick");
                    }
                }
            }
    }
}

// Top down: the pitch in green, team 0 red, team 1 blue, 1 pixel for 10
// units; open play with the ball at the centre, then the kick-off.
void drawcase(const Case& c, const std::string& dir)
{
    const PitchGeometry& g = pitchgeom;
    int w = g.width / 10 + 8, h = g.length / 10 + 8;
    plat::Frame f;
    f.width = 2 * w;
    f.height = h;
    f.rgb.assign((size_t)f.width * h * 3, 0);
    auto dot = [&](int panel, const PitchPoint& p, int r, int gg, int b, int size) {
        int cx = panel * w + w / 2 + p.x / 10, cy = h / 2 - p.z / 10;
        for (int y = cy - size; y <= cy + size; y++)
            for (int x = cx - size; x <= cx + size; x++)
                if (x >= panel * w && x < (panel + 1) * w && y >= 0 && y < h) {
                    uint8_t* q = &f.rgb[((size_t)y * f.width + x) * 3];
                    q[0] = (uint8_t)r;
                    q[1] = (uint8_t)gg;
                    q[2] = (uint8_t)b;
                }
    };
    for (int panel = 0; panel < 2; panel++)
        for (int y = 4; y < h - 4; y++)
            for (int x = panel * w + 4; x < (panel + 1) * w - 4; x++) {
                uint8_t* q = &f.rgb[((size_t)y * f.width + x) * 3];
                q[1] = (y == h / 2) ? 200 : 110;
                q[0] = q[2] = (y == h / 2) ? 200 : 30;
            }
    setup(c.shape, 0);
    matchstate.phase = PHASE_OPENPLAY;
    int32_t centre = 6 + 13 * 11;
    for (int t = 0; t < 2; t++) {
        Side s = positions(t, ROLE_OPENPLAY, t == 0 ? centre : FORM_ZONES - 1 - centre);
        for (int i = 0; i < s.n; i++)
            dot(0, s.pos[i], t == 0 ? 230 : 40, 40, t == 0 ? 40 : 230, s.slot[i] == 0 ? 4 : 3);
    }
    matchstate.phase = PHASE_KICKOFF;
    matchstate.restartTeam = 0;
    for (int t = 0; t < 2; t++) {
        Side s = positions(t, ROLE_KICKOFFPOS, -1);
        for (int i = 0; i < s.n; i++)
            dot(1, s.pos[i], t == 0 ? 230 : 40, 40, t == 0 ? 40 : 230, s.slot[i] == 0 ? 4 : 3);
    }
    dot(0, g.centreSpot, 255, 255, 255, 2);
    dot(1, g.centreSpot, 255, 255, 255, 2);
    plat::writefile_atomic(dir + "/" + c.name + ".png", plat::png_encode(f));
}

std::vector<Case> cases()
{
    std::vector<Case> v;
    for (int f = 0; f < FORM_BUILTIN; f++)
        for (int flags = 0; flags < 4; flags++) {
            Case c;
            form_builtinshape(f, c.shape);
            c.shape[5] = flags & 1;
            c.shape[6] = (flags >> 1) & 1;
            char name[48];
            snprintf(name, sizeof name, "formation%02d-%d%d%d%d%d%s%s", f, c.shape[0], c.shape[1], c.shape[2],
                     c.shape[3], c.shape[4], flags & 1 ? "-mf" : "", flags & 2 ? "-at" : "");
            c.name = name;
            v.push_back(c);
        }
    for (int n = 1; n < 8; n++) {
        Case c;
        form_smallshape(n, c.shape);
        c.name = "small" + std::to_string(n);
        v.push_back(c);
    }
    return v;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string file, png;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--png") && i + 1 < argc)
            png = argv[++i];
        else if (file.empty() && argv[i][0] != '-')
            file = argv[i];
        else {
            fprintf(stderr, "usage: formcheck FILE [--png DIR]\n");
            return 2;
        }
    }
    if (file.empty()) {
        fprintf(stderr, "usage: formcheck FILE [--png DIR]\n");
        return 2;
    }
    FILE* in = fopen(file.c_str(), "rb");
    if (!in) {
        fprintf(stderr, "formcheck: cannot read %s\n", file.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, in)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    fclose(in);

    pitchgeom = PitchGeometry{};
    pitch_init(2);
    team_initall();
    const MatchImage image{bytes.data(), bytes.size()};
    if (!form_load(&image)) {
        fprintf(stderr, "formcheck: %s was refused\n", file.c_str());
        return 1;
    }
    int failed = 0;
    for (const Case& c : cases()) {
        problem.clear();
        // Every pitch size the match settings offer.
        for (int size = 0; size < 5 && problem.empty(); size++) {
            pitch_init(size);
            checkcase(c);
            if (!problem.empty())
                problem += " (pitch " + std::to_string(size) + ")";
        }
        pitch_init(2);
        if (problem.empty()) {
            printf("%s: ok\n", c.name.c_str());
        } else {
            printf("%s: FAIL %s\n", c.name.c_str(), problem.c_str());
            failed++;
        }
        if (!png.empty())
            drawcase(c, png);
    }
    printf("%d of %zu formations failed\n", failed, cases().size());
    return failed ? 1 : 0;
}
