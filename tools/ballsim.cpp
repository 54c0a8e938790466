// ballsim: puts a ball on the pitch, sends it off and follows it along its
// real predicted path, one line a tick, then prints the path's marks.
//
//   ballsim --at x,y,z --vel vx,vy,vz [--spin s] [--pitch n] [--walls]
//           [--weather w] [--ticks n] [--dump FILE]
//   ballsim --scene post|bar|centre|net|stand|wall|lob|roll [--ticks n] [--dump FILE]
//   ballsim --tables
//   ballsim --bench [--seconds s]
//
// Positions are whole units, velocities units a tick.  --dump writes the
// launch's 180 samples and then every sample the ball reaches, eight
// little-endian 32-bit words each (x, y, z, flags, orientation w, x, y, z).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "match/ball.h"
#include "match/bphys.h"
#include "match/evt.h"
#include "match/flight.h"
#include "match/goal.h"
#include "match/launch.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/stat.h"
#include "match/team.h"
#include "system/matchset.h"

namespace {

struct Options {
    double at[3] = {0, 9, 0};
    double vel[3] = {0, 0, 0};
    int spin = 0;
    int pitch = 2;
    bool walls = false;
    // Below zero leaves the weather and its effects as MatchSettings has them.
    int weather = -1;
    // Doubles as the sign that no count was given: run compares against 180 before it takes a
    // scene's own.
    int ticks = 180;
    std::string scene;
    std::string dump;
    bool tables = false;
    bool bench = false;
    double seconds = 1.0;
};

// A scene: where the ball starts and how it is sent off.
struct Scene {
    const char* name;
    double at[3];
    double vel[3];
    bool walls;
    bool lob;             // launched as a lob at `target` instead
    // Whole units, like apex; both are read only for a lob, which ignores vel.
    int target[3];
    int apex;
    int ticks;
};

// Velocities are those at launch: the post shot leaves z 2300 at 10.4 units a tick. The lob keeps
// vel at zero, since its flight is set by the target, 200 across and 1800 further on from z -1000,
// and the apex of 400.
const Scene Scenes[] = {
    {"post", {100, 40, 2300}, {6.2, 1.9, 10.4}, false, false, {0, 0, 0}, 0, 120},
    {"bar", {0, 120, 2300}, {0.0, 3.2, 12.0}, false, false, {0, 0, 0}, 0, 120},
    {"centre", {0, 9, 1900}, {0.0, 2.2, 18.0}, false, false, {0, 0, 0}, 0, 300},
    {"net", {420, 9, 2500}, {-12.0, 0.0, 4.0}, false, false, {0, 0, 0}, 0, 200},
    {"stand", {0, 250, 2500}, {0.0, 2.0, 14.0}, false, false, {0, 0, 0}, 0, 160},
    {"wall", {900, 60, 2300}, {0.0, 1.0, 14.0}, true, false, {0, 0, 0}, 0, 120},
    {"lob", {0, 9, -1000}, {0, 0, 0}, false, true, {200, 0, 800}, 400, 240},
    {"roll", {-300, 9, 0}, {6.0, 0.0, 3.0}, false, false, {0, 0, 0}, 0, 240},
};

// sscanf counts what it converted, so 1,2 gives 2 and is refused; numbers read by then are already
// in out.
bool parse3(const char* s, double out[3]) { return sscanf(s, "%lf,%lf,%lf", &out[0], &out[1], &out[2]) == 3; }

// Fixed point with 16 fraction bits, cut toward zero: 6.2 becomes 406323 and -6.2 becomes -406323.
Fixed tofixed(double v) { return (Fixed)(v * 65536.0); }

double fromfixed(Fixed v) { return v / 65536.0; }

void usage()
{
    fprintf(stderr, "usage: ballsim --at x,y,z --vel vx,vy,vz [--spin s] [--pitch n] [--walls] [--weather w]\n"
                    "               [--ticks n] [--dump FILE]\n"
                    "       ballsim --scene post|bar|centre|net|stand|wall|lob|roll [--ticks n] [--dump FILE]\n"
                    "       ballsim --tables | --bench [--seconds s]\n");
}

bool parse(int argc, char** argv, Options* o)
{
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        // An option that wants a value matches only when one follows; otherwise it falls through
        // to the last branch and is refused like an unknown one.
        bool more = i + 1 < argc;
        if (a == "--at" && more) {
            if (!parse3(argv[++i], o->at))
                return false;
        } else if (a == "--vel" && more) {
            if (!parse3(argv[++i], o->vel))
                return false;
        } else if (a == "--spin" && more) {
            o->spin = atoi(argv[++i]);
        } else if (a == "--pitch" && more) {
            o->pitch = atoi(argv[++i]);
        } else if (a == "--walls") {
            o->walls = true;
        } else if (a == "--weather" && more) {
            o->weather = atoi(argv[++i]);
        } else if (a == "--ticks" && more) {
            o->ticks = atoi(argv[++i]);
        } else if (a == "--scene" && more) {
            o->scene = argv[++i];
        } else if (a == "--dump" && more) {
            o->dump = argv[++i];
        } else if (a == "--tables") {
            o->tables = true;
        } else if (a == "--bench") {
            o->bench = true;
        } else if (a == "--seconds" && more) {
            o->seconds = atof(argv[++i]);
        } else {
            return false;
        }
    }
    return o->ticks >= 0 && o->ticks <= 100000;
}

// A match with no players: the pitch, the settings and the ball.
void setup(const Options& o)
{
    // The match globals start again from their defaults, so run can call this twice. The settings
    // are filled in before the init calls so that the chosen pitch and options are already in
    // place.
    matchsettings = MatchSettings{};
    matchsettings.pitchsize = o.pitch;
    if (o.walls)
        matchsettings.optionbits |= 0x2000;
    if (o.weather >= 0) {
        matchsettings.weather = (uint8_t)o.weather;
        matchsettings.weathereffects = 1;
    }
    matchstate = MatchState{};
    matchstate.phase = PHASE_OPENPLAY;
    matchclock = MatchClock{};
    matchball = MatchBall{};
    pitchgeom = PitchGeometry{};
    pitch_init(o.pitch);
    stat_init();
    evt_reset();
    matchteams[0] = matchteams[1] = TeamRecord{};
    team_initall();
    matchteams[1].end = 1;
    ball_reset();
}

void putword(FILE* f, int32_t v)
{
    // Shifting the unsigned copy puts the low byte first on any host: -2 goes out as FE FF FF FF.
    uint32_t u = (uint32_t)v;
    unsigned char b[4] = {(unsigned char)u, (unsigned char)(u >> 8), (unsigned char)(u >> 16), (unsigned char)(u >> 24)};
    fwrite(b, 1, 4, f);
}

void putsample(FILE* f, const BallSample& s)
{
    // Eight words of four bytes, 32 a sample; the order here is the dump's format, which readers
    // of the file depend on.
    for (int32_t v : {s.x, s.y, s.z, (int32_t)s.flags, s.qw, s.qx, s.qy, s.qz})
        putword(f, v);
}

// BPATH_NOTICK stands for no tick recorded; -1 cannot be confused with a real one, which is
// unsigned.
int tickmark(uint16_t t) { return t == BPATH_NOTICK ? -1 : t; }

int run(const Options& o)
{
    setup(o);
    const Scene* scene = nullptr;
    // The scene's values go into a copy, so o still tells what the command line said. Pitch,
    // weather and spin carry over from it even with a scene.
    Options use = o;
    if (!o.scene.empty()) {
        for (const Scene& s : Scenes)
            if (o.scene == s.name)
                scene = &s;
        if (!scene) {
            fprintf(stderr, "ballsim: no scene \"%s\"\n", o.scene.c_str());
            return 2;
        }
        memcpy(use.at, scene->at, sizeof use.at);
        memcpy(use.vel, scene->vel, sizeof use.vel);
        use.walls = scene->walls;
        if (o.ticks == 180)
            use.ticks = scene->ticks;
        // Run again because the walls setting is read only there, and the scene may have changed
        // it.
        setup(use);
    }

    FixedPoint at = {tofixed(use.at[0]), tofixed(use.at[1]), tofixed(use.at[2])};
    // The launches are given no starting point, so the ball has to be put there first.
    ball_place(&at, 0, 1);
    if (scene && scene->lob) {
        PitchPoint target = {scene->target[0], scene->target[1], scene->target[2]};
        ball_launchlob(nullptr, &target, 0, 0, scene->apex, 0);
    } else {
        FixedPoint v = {tofixed(use.vel[0]), tofixed(use.vel[1]), tofixed(use.vel[2])};
        ball_launchvel(nullptr, &v, use.spin, 0, 0);
    }

    FILE* dump = nullptr;
    if (!o.dump.empty()) {
        dump = fopen(o.dump.c_str(), "wb");
        if (!dump) {
            fprintf(stderr, "ballsim: cannot write \"%s\"\n", o.dump.c_str());
            return 1;
        }
        // Written before the first update, while the path is still as the launch left it.
        for (const BallSample& s : matchball.path.samples)
            putsample(dump, s);
    }

    const MatchBall& b = matchball;
    printf("launch pos %d %d %d vel %.4f %.4f %.4f\n", b.position.x, b.position.y, b.position.z,
           fromfixed(b.velocity.x), fromfixed(b.velocity.y), fromfixed(b.velocity.z));
    for (int t = 1; t <= use.ticks; t++) {
        matchclock.stepTicks = 1;
        // No match loop runs here, so the clock is moved on by hand, one tick for each update.
        matchclock.totalTicks++;
        // Taken before the update, which may move head on: the dump wants the slot that was
        // current when the tick began.
        int head = b.path.head;
        ball_update();
        if (dump)
            putsample(dump, b.path.samples[head]);
        printf("tick %d pos %d %d %d vel %.4f %.4f %.4f flags %08x free %d\n", t, b.position.x, b.position.y,
               b.position.z, fromfixed(b.velocity.x), fromfixed(b.velocity.y), fromfixed(b.velocity.z),
               b.sampleFlags, b.owner ? 0 : 1);
    }
    // Read after the last tick, so the marks are those the path ends with, not necessarily those
    // of the launch.
    const BallPath& p = b.path;
    printf("marks goalTick %d woodworkTick %d firstBounceTick %d outTick %d rollTick %d netState %d\n",
           tickmark(p.goalTick), tickmark(p.woodworkTick), tickmark(p.firstBounceTick), tickmark(p.outTick),
           tickmark(p.rollTick), p.netState);
    // The shift rounds down: -1.5 prints as -2.
    printf("rest %d %d %d\n", p.netRestPoint.x >> 16, p.netRestPoint.y >> 16, p.netRestPoint.z >> 16);
    // Buffered samples may reach the disk only at the close, so a full disk can show up here
    // first.
    if (dump && fclose(dump) != 0) {
        fprintf(stderr, "ballsim: cannot write \"%s\"\n", o.dump.c_str());
        return 1;
    }
    return 0;
}

int tables(const Options& o)
{
    setup(o);
    printf("flightRecip");
    for (int t = 0; t < FLIGHT_TICKS; t++)
        printf("%s%u", t % 16 ? " " : "\n ", flightRecip[t]);
    printf("\nlob vy rollLimit rollTick rollDistance\n");
    for (const LobEntry& e : flightlob)
        printf(" %.4f %d %d %.4f\n", fromfixed(e.vy), e.rollLimit, e.rollTick, fromfixed(e.rollDistance));
    printf("backnet outerBottom %.4f innerBottom %.4f innerTop %.4f outerTop %.4f\n",
           fromfixed(goalnet.backOuterBottom), fromfixed(goalnet.backInnerBottom), fromfixed(goalnet.backInnerTop),
           fromfixed(goalnet.backOuterTop));
    return 0;
}

int bench(const Options& o)
{
    setup(o);
    using clock = std::chrono::steady_clock;
    FixedPoint at = {0, 9 << 16, 1200 << 16};
    FixedPoint v = {tofixed(1.2), tofixed(3.0), tofixed(16.0)};
    long rebuilds = 0;
    auto start = clock::now();
    double elapsed = 0;
    while (elapsed < o.seconds) {
        // A hundred rebuilds between looks at the clock keep its cost small in the figure; each
        // starts from the same place and velocity so that the work stays equal.
        for (int i = 0; i < 100; i++) {
            ball_place(&at, 0, 1);
            matchball.velocity = v;
            bpath_rebuild(&matchball.path, v.x, v.y, v.z, 0, BPATH_SLOTS);
        }
        rebuilds += 100;
        elapsed = std::chrono::duration<double>(clock::now() - start).count();
    }
    double perRebuild = elapsed / rebuilds;

    long bare = 0;
    start = clock::now();
    elapsed = 0;
    float sink = 0;
    // The same launch by bare flight steps alone, for half the time, gives the cost the rebuild is
    // measured against.
    while (elapsed < o.seconds / 2) {
        for (int i = 0; i < 100; i++) {
            bphys_load(at.x, at.y, at.z, v.x, v.y, v.z);
            for (int k = 0; k < BPATH_SLOTS; k++)
                bphys_step(0.0f);
            // Summed and used in the printf below so that the optimiser cannot drop the steps.
            sink += ballflight.pos[0];
        }
        bare += 100;
        elapsed = std::chrono::duration<double>(clock::now() - start).count();
    }
    double perBare = elapsed / bare;
    printf("rebuilds %.0f a second (%.2f us each); 180 bare flight steps %.2f us; ratio %.2f%s\n", 1.0 / perRebuild,
           perRebuild * 1e6, perBare * 1e6, perRebuild / perBare, sink == 1234.5f ? " " : "");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    // Exit code 2 means a command line that could not be used, an unknown scene included; 1 is for
    // a dump that could not be written.
    if (argc < 2 || !parse(argc, argv, &o)) {
        usage();
        return 2;
    }
    if (o.tables)
        return tables(o);
    if (o.bench)
        return bench(o);
    return run(o);
}
