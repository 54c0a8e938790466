// bench_audio: what the match audio costs over a match.  A default-length
// match (two halves of the default half length, 60 match ticks a second,
// 2 a step) is first recorded: the match's ball flies from kick to kick,
// bounces where it lands, players take it and tackle, the referee
// whistles at the restarts, and every call the match makes into the audio
// event engine is kept with the ball as it was.  The recording is then
// replayed, timed, three ways:
//
//   silent      the engine with its default callbacks (a silent match runs
//               the engine too); budget 50 ms for the whole match
//   tables      the same with the engine's tables in memory
//   sound on    the game's sound up on a driver built into the program,
//               the effect banks, the crowd and the chants loaded,
//               AUD_update each step; budgets 100 us a step on average
//               for AUD_update, and 0.5 ms for the 99th percentile of a
//               step's engine calls and AUD_update together
//
//   bench_audio [--check] [--halves N] [--minutes M] [--speech DIR]
//
// --speech DIR: the commentary's speech set of mkdata's output DIR
// (DIR/data/audio/speech) is heard too.
//
// The match's calls include the in-play commentary's: the comment on each
// kick, the new owner's control and pass comments, and the tackles with
// the referee's card and the foul comment.
//
// One thread.  --check exits 1 when a budget is missed (run it on a
// release build).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/aev.h"
#include "audio/aevplay.h"
#include "audio/aevsfx.h"
#include "audio/aevtackle.h"
#include "audio/aevtouch.h"
#include "audio/aud.h"
#include "audio/audbank.h"
#include "cmn/memstd.h"
#include "cmn/ticks.h"
#include "match/ball.h"
#include "match/launch.h"
#include "match/match.h"
#include "match/msv.h"
#include "match/pitch.h"
#include "match/rnd.h"
#include "match/team.h"
#include "mix/sndtestdrv.h"
#include "mkaudio.h"
#include "mkgamesfx.h"
#include "platform/hostfs.h"
#include "system/gamefile.h"
#include "system/matchset.h"
#include "win/file.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// What the match engine calls into the event engine.
enum Kind : uint8_t { KICK, BOUNCE, TACKLE, FALL, BUMP, SFXAT, CROWD, CROWDLATER, KICKCOMMENT, CONTROL, TACKLECOMMENT };

struct Call {
    Kind kind;
    int8_t sample;
    int8_t player;             // index into matchplayers, -1 none
    PitchPoint at;
    uint32_t state;
    int32_t kickClass, power;
    PitchPoint steer;
};

// The ball and the clock as the engine reads them at one step.
struct Step {
    PitchPoint position;
    int32_t bounceHeight;
    uint32_t flags;
    int8_t owner;
    int32_t phase;
    int32_t periodSeconds;
    uint32_t firstCall, calls;
};

struct Recording {
    int periods;
    int32_t periodTicks;
    std::vector<Step> steps;   // periods x periodTicks / 2
    std::vector<Call> calls;
};

Recording* recording;

int8_t indexof(const PlayerRecord* p)
{
    for (int i = 0; i < MATCH_PLAYERS; i++)
        if (p == &matchplayers[i])
            return int8_t(i);
    return -1;
}

void keep(Call c)
{
    recording->calls.push_back(c);
}
void recordkick(PlayerRecord* p)
{
    keep({KICK, 0, indexof(p), {}, p->state, p->action.kickClass, p->action.power, {p->steer.x, p->steer.y, p->steer.z}});
}
void recordbounce() { keep({BOUNCE, 0, -1, {}, 0, 0, 0, {}}); }
void recordtackle(const PitchPoint* at) { keep({TACKLE, 0, -1, *at, 0, 0, 0, {}}); }
void recordfall(const PitchPoint* at) { keep({FALL, 0, -1, *at, 0, 0, 0, {}}); }
void recordbump(const PitchPoint* at) { keep({BUMP, 0, -1, *at, 0, 0, 0, {}}); }
void recordsfxat(const PitchPoint* at, int id) { keep({SFXAT, int8_t(id), -1, *at, 0, 0, 0, {}}); }
void recordcrowd(int id) { keep({CROWD, int8_t(id), -1, {}, 0, 0, 0, {}}); }
void recordcrowdlater(int id) { keep({CROWDLATER, int8_t(id), -1, {}, 0, 0, 0, {}}); }

void setupteams()
{
    pitch_init(2);
    for (int t = 0; t < 2; t++) {
        TeamRecord& team = matchteams[t];
        team = TeamRecord{};
        team.index = team.end = uint32_t(t);
        team.opponent = &matchteams[1 - t];
        team.playerCount = TEAM_PLAYERS;
        for (int i = 0; i < TEAM_PLAYERS; i++) {
            PlayerRecord& p = matchplayers[t * TEAM_PLAYERS + i];
            p = PlayerRecord{};
            p.index = p.slot = p.roleSlot = uint32_t(i);
            p.team = &team;
            p.steer.x = p.steer.z = 3000;   // out of the ball's way
            team.players[i] = &p;
        }
    }
}

// The match played on the ball alone: a kick every few seconds, from a
// player near where the ball came down, long and short, now and then a
// header or a shot; the receiver owns the ball until the next kick.
Recording record(int periods, int32_t periodTicks)
{
    Recording r{periods, periodTicks, {}, {}};
    recording = &r;
    matchservices = MatchServices{};
    matchservices.AEV_kicksfx = recordkick;
    matchservices.AEV_bouncesfx = recordbounce;
    matchservices.AEV_tacklesfx = recordtackle;
    matchservices.AEV_fallsfx = recordfall;
    matchservices.AEV_bumpsfx = recordbump;
    matchservices.AEV_playsfxat = recordsfxat;
    matchservices.AEV_playcrowdsample = recordcrowd;
    matchservices.AEV_playcrowdsamplelater = recordcrowdlater;

    matchstate = MatchState{};
    matchclock = MatchClock{};
    matchball = MatchBall{};
    setupteams();
    rnd_seed(1);
    ball_reset();
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int period = 0; period < periods; period++) {
        matchstate.phase = PHASE_OPENPLAY;
        PitchPoint spot{0, 0, 0};
        ball_place(&spot, 0, 0);
        msv_AEV_playcrowdsample(AEVSFX_WHISTLE);
        int8_t owner = -1;
        int32_t nextkick = 30;
        for (int32_t t = 0; t < periodTicks; t += 2) {
            uint32_t first = uint32_t(r.calls.size());
            if (t >= nextkick) {
                PlayerRecord* k = &matchplayers[next(MATCH_PLAYERS)];
                k->steer.x = matchball.position.x;
                k->steer.z = matchball.position.z;
                k->state = next(10) == 0 ? 184 + next(4) : 100;
                k->action.kickClass = uint8_t(next(10) < 2 ? 4 : next(10) < 2 ? 3 : 1);
                k->action.power = int32_t(300 + next(1500));
                int32_t dir = k->team->end ? -1 : 1;
                FixedPoint v = {int32_t(next(0x40000)) - 0x20000, int32_t(0x20000 + next(0x60000)),
                                dir * int32_t(0x60000 + next(0x80000))};
                if (matchball.position.z * dir > pitchgeom.halfLength - 600)
                    v.z = -v.z;   // back out of the corner
                ball_launchvel(k, &v, 0, 0, 0);
                msv_AEV_kicksfx(k);
                // The kick comment, with the kick's vector in 'at'.
                keep({KICKCOMMENT, 0, indexof(k), {v.x >> 10, 0, v.z >> 10}, k->state, k->action.kickClass,
                      k->action.power, {k->steer.x, k->steer.y, k->steer.z}});
                owner = -1;
                nextkick = t + 90 + int32_t(next(180));
            } else if (owner < 0 && matchball.position.y < 12 && nextkick - t < 60) {
                owner = int8_t(next(MATCH_PLAYERS));
                keep({CONTROL, 0, owner, matchball.position, 0, 0, 0, {}});
            }
            if (next(400) == 0) {
                msv_AEV_tacklesfx(&matchball.position);
                keep({TACKLECOMMENT, int8_t(next(4)), int8_t(next(MATCH_PLAYERS)), matchball.position, next(3), 0, 0,
                      {}});
                if (next(3) == 0) {
                    msv_AEV_fallsfx(&matchball.position);
                    msv_AEV_playcrowdsample(AEVSFX_WHISTLE);
                    msv_AEV_playcrowdsamplelater(AEVSFX_LONGWHISTLE);
                }
            }
            if (next(300) == 0)
                msv_AEV_bumpsfx(&matchball.position);
            matchclock.stepTicks = 2;
            matchclock.totalTicks += 2;
            ball_update();
            r.steps.push_back({matchball.position, matchball.bounceHeight, matchball.flags, owner, matchstate.phase,
                               t / 60, first, uint32_t(r.calls.size()) - first});
        }
        msv_AEV_playcrowdsample(AEVSFX_LONGWHISTLE);
    }
    matchservices = MatchServices{};
    recording = nullptr;
    return r;
}

void replaycall(const Call& c)
{
    switch (c.kind) {
    case KICK: {
        PlayerRecord* p = &matchplayers[c.player];
        p->state = c.state;
        p->action.kickClass = uint8_t(c.kickClass);
        p->action.power = c.power;
        p->steer.x = c.steer.x;
        p->steer.y = c.steer.y;
        p->steer.z = c.steer.z;
        AEV_kicksfx(p);
        break;
    }
    case BOUNCE:
        AEV_bouncesfx();
        break;
    case TACKLE:
        AEV_tacklesfx(&c.at);
        break;
    case FALL:
        AEV_fallsfx(&c.at);
        break;
    case BUMP:
        AEV_bumpsfx(&c.at);
        break;
    case SFXAT:
        AEV_playsfxat(&c.at, c.sample);
        break;
    case CROWD:
        AEV_playcrowdsample(c.sample);
        break;
    case CROWDLATER:
        AEV_playcrowdsamplelater(c.sample);
        break;
    case KICKCOMMENT: {
        PlayerRecord* p = &matchplayers[c.player];
        p->action.targetRec.dx = c.at.x;
        p->action.targetRec.dz = c.at.z;
        p->action.power = c.power;
        p->steer.x = c.steer.x;
        p->steer.z = c.steer.z;
        AEV_kickcomment(p, c.kickClass);
        break;
    }
    case CONTROL: {
        // The new owner runs with the ball.
        PlayerRecord* p = &matchplayers[c.player];
        p->steer.x = c.at.x;
        p->steer.z = c.at.z;
        p->steer.speed = 0x20000;
        p->steer.velZ = p->team->end ? -0x20000 : 0x20000;
        AEV_notenewtoucher(p);
        AEV_passreceived(p);
        AEV_controlcomment(p);
        break;
    }
    case TACKLECOMMENT: {
        PlayerRecord* p = &matchplayers[c.player];
        AEV_tacklebegin(p, &matchplayers[(c.player + 11) % MATCH_PLAYERS]);
        AEV_tackleoutcome(int(c.state) + 1);
        AEV_tacklestage(int(c.state));
        AEV_refereecard(c.sample);
        AEV_tacklecomment();
        AEV_foulcommentdue();
        break;
    }
    }
}

struct Times {
    double engine;    // seconds in the engine's calls
    double update;    // seconds in AUD_update
    long steps;
    std::vector<double> perstep;   // engine and AUD_update of each step, with 'update'
};

// The recording replayed into the engine; 'perstep' runs after each step
// (untimed) and 'update' is timed apart.
Times replay(const Recording& r, void (*update)(), void (*perstep)())
{
    Times times{0, 0, 0, {}};
    matchclock = MatchClock{};
    matchclock.periodLength = r.periodTicks / 60;
    matchball = MatchBall{};
    matchstate = MatchState{};
    Clock::time_point a = Clock::now();
    AEV_matchstart();
    times.engine += seconds(Clock::now() - a);
    size_t at = 0;
    for (int period = 0; period < r.periods; period++) {
        matchclock.periodIndex = period;
        a = Clock::now();
        AEV_periodstart();
        times.engine += seconds(Clock::now() - a);
        for (int32_t t = 0; t < r.periodTicks; t += 2, at++) {
            const Step& s = r.steps[at];
            matchball.position = s.position;
            matchball.bounceHeight = s.bounceHeight;
            matchball.flags = s.flags;
            matchball.owner = s.owner >= 0 ? &matchplayers[s.owner] : nullptr;
            matchstate.phase = s.phase;
            matchclock.periodSeconds = s.periodSeconds;
            matchclock.stepTicks = 2;
            matchclock.totalTicks += 2;
            a = Clock::now();
            for (uint32_t i = 0; i < s.calls; i++)
                replaycall(r.calls[s.firstCall + i]);
            AEV_tick();
            Clock::time_point b = Clock::now();
            times.engine += seconds(b - a);
            if (update) {
                update();
                Clock::time_point c = Clock::now();
                times.update += seconds(c - b);
                times.perstep.push_back(seconds(c - a));
            }
            if (perstep)
                perstep();
            times.steps++;
        }
    }
    return times;
}

// The engine's tables in plain memory.
int heapreserve(const char*, void** out, int32_t size)
{
    *out = calloc(1, size_t(size));
    return 1;
}
int heapfree(void* block)
{
    free(block);
    return 0;
}

bool writefile(const std::string& path, const Bytes& b)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(b.data(), 1, b.size(), f) == b.size();
    return fclose(f) == 0 && ok;
}

// The sound data the game reads, in a folder of its own.
std::string datafolder;
bool sounddata()
{
    char folder[] = "/tmp/kesto-bench-audio-XXXXXX";
    if (!mkdtemp(folder) || !plat::host_setcurdir(folder))
        return false;
    datafolder = folder;
    for (const char* d : {"data", "data/cmn", "data/audio", "data/audio/sfxs", "data/audio/crwd", "data/audio/chants"})
        plat::host_makefolder(d);
    std::vector<MkAudioFile> crowd = mkcrowd_set(), chants = mkchant_set();
    crowd.insert(crowd.end(), chants.begin(), chants.end());
    for (const MkAudioFile& f : crowd)
        if (!writefile(f.path, f.data))
            return false;
    std::vector<std::vector<int16_t>> shouts;
    for (int i = 0; i < mkgamesfx::SHOUTS; ++i)
        shouts.push_back(mkgamesfx_synthvoice(mkgamesfx::SHOUTTEXTS[i], uint32_t(i) + 1));
    return writefile("data/cmn/audsfx.w", mkgamesfx_params()) &&
           writefile("data/audio/sfxs/game00.bnk", mkgamesfx_gamebank()) &&
           writefile("data/audio/sfxs/plrs00.bnk", mkgamesfx_playerbank(shouts));
}

// The commentary's speech set of mkdata's output, in place.
bool speechdata(const std::string& from)
{
    std::error_code e;
    std::filesystem::copy(from + "/data/audio/speech", datafolder + "/data/audio/speech",
                          std::filesystem::copy_options::recursive, e);
    installflags.speech = 1;
    FILE_init(0, 0, 0);   // the speech streams read on the file system's thread
    return !e;
}

// The sound library's service thread, by hand: 100 library ticks a second
// against 30 steps.
int libraryticks;
int loudest;
void soundservice()
{
    libraryticks += 100;
    int n = libraryticks / 30;
    libraryticks %= 30;
    for (int i = 0; i < n; i++)
        advanceticks();
    for (int16_t s : sndtestdrv::run(n))
        loudest = std::max(loudest, std::abs(int(s)));
}

} // namespace

int main(int argc, char** argv)
{
    bool check = false;
    const char* speech = nullptr;
    int periods = 2;
    int minutes = MatchSettings{}.halflength > 0 ? MatchSettings{}.halflength : 3;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--check"))
            check = true;
        else if (!strcmp(argv[i], "--halves") && i + 1 < argc)
            periods = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--minutes") && i + 1 < argc)
            minutes = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--speech") && i + 1 < argc)
            speech = argv[++i];
        else {
            fprintf(stderr, "usage: bench_audio [--check] [--halves N] [--minutes M] [--speech DIR]\n");
            return 2;
        }
    }
    if (periods < 1 || minutes < 1) {
        fprintf(stderr, "bench_audio: at least one half of one minute\n");
        return 2;
    }
    initmemdefault();
    Recording r = record(periods, minutes * 60 * 60);
    printf("bench_audio: a match of %d x %d min: %zu steps, %zu engine calls besides the ticks\n", periods, minutes,
           r.steps.size(), r.calls.size());
    bool ok = true;

    AEV_resethooks();
    AEV_load();
    AEV_reset();
    Times silent = replay(r, nullptr, nullptr);
    AEV_free();
    printf("  silent    engine %8.2f ms for the match (budget 50 ms)\n", silent.engine * 1e3);
    ok &= silent.engine <= 0.050;

    AudioHostCallbacks h{};
    h.reserve = heapreserve;
    h.free = heapfree;
    AEV_setmemoryhooks(h);
    AEV_load();
    AEV_reset();
    Times tables = replay(r, nullptr, nullptr);
    AEV_free();
    AEV_resethooks();
    printf("  tables    engine %8.2f ms for the match (budget 50 ms)\n", tables.engine * 1e3);
    ok &= tables.engine <= 0.050;

    if (!sounddata() || (speech && !speechdata(speech))) {
        fprintf(stderr, "bench_audio: cannot write the sound data\n");
        return 1;
    }
    sndtestdrv::install();
    resetticks();
    if (AUD_init() != 1) {
        fprintf(stderr, "bench_audio: the sound does not start\n");
        return 1;
    }
    matchsettings = MatchSettings{};
    AUD_matchsetup();
    aevhost.crowdstart(55);   // as the pre-match commentary starts the crowd
    AUD_setoption(AUDCAT_EFFECTS, 80);
    AUD_setuivolume(100);
    Times on = replay(r, AUD_update, soundservice);
    AEV_free();
    AUD_matchfree();
    AUD_shutdown();
    sndtestdrv::release();
    if (speech)
        FILE_restore();
    double perstep = on.update / double(on.steps) * 1e6;
    printf("  sound on  engine %8.2f ms for the match, AUD_update %6.2f us a step (budget 100 us); loudest %d\n",
           on.engine * 1e3, perstep, loudest);
    std::vector<double> costs = on.perstep;
    std::sort(costs.begin(), costs.end());
    double p99 = costs.empty() ? 0 : costs[std::min(costs.size() - 1, costs.size() * 99 / 100)] * 1e3;
    double worst = costs.empty() ? 0 : costs.back() * 1e3;
    printf("  sound on  a step's engine and AUD_update: 99th percentile %.3f ms (budget 0.5 ms), most %.3f ms%s\n",
           p99, worst, speech ? ", with speech" : ", no speech set");
    ok &= p99 < 0.5;
    std::error_code gone;
    std::filesystem::remove_all(datafolder, gone);
    ok &= perstep < 100.0;
    if (!ok)
        printf("bench_audio: over budget\n");
    return check && !ok ? 1 : 0;
}
