// A whole computer-against-computer match heard as a listener hears it:
// the game plays the sample data's match.cmd headless, its sound written
// to a WAV file (in fast pace, the sound service stepped by the game's
// clock, so whatever the machine's load) and the commentary's log raised
// (KESTO_AUDIO_LOG=2).  The log says when each line and effect started on
// the sound library's clock; the WAV must hold them there: the clips of
// the kick-offs, each goal, the half-time score and the result, found by
// cross-correlation against the clips themselves; the crowd from the
// pre-match commentary on, a chant in the first minute; the referee's
// whistles and the kicks' thumps.  The sound keeps the engine's pace, and
// the log names the player of the match, the best rating sum.  It plays
// the release build's Kesto (a whole-run test).  Seed 12: a match decided
// in normal time, with a goal (a level one plays on through extra time and
// a shoot-out).  Three more seeds and make run's road side by side: every
// goal's call with the scorer's name, and the closing line heard whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "aevlog.h"
#include "charset.h"
#include "matchseeds.h"
#include "audio/audspeech.h"
#include "sampledata.h"
#include "speechclip.h"
#include "system/regopts.h"
#include "testutil.h"
#include "wavread.h"

namespace {

constexpr int kRate = 22050;         // the WAV's
constexpr int kClipRate = 11025;     // the commentary clips'
constexpr double kTick = double(kRate / 100) / kRate;   // the sound library's tick: rate / 100 frames
constexpr double kEngineRate = 60;   // the engine's ticks a second

// The command file's matches are heard, not seen: frames of 100 game
// milliseconds are a third as many to run, and each seed's match, its
// goals and its lines are the same (no choice of the match hangs on a
// frame).
// make run's road keeps the game's frames: its presses in play fall on them.
constexpr int kFrameMs = 100;
const std::string kPace = "KESTO_PACE=fast:" + std::to_string(kFrameMs);

struct Wav {
    int channels = 0, rate = 0;
    std::vector<float> mono;   // at the WAV's rate
};

// The recording with its channels averaged.
Wav readwav(const std::string& path)
{
    const WavData d = wavread_parse(testutil::readfile(path));
    Wav w;
    w.channels = d.channels;
    w.rate = d.rate;
    if (d.channels <= 0)
        return w;
    const size_t frames = d.samples.size() / size_t(d.channels);
    w.mono.resize(frames);
    for (size_t f = 0; f < frames; ++f) {
        float s = 0;
        for (int c = 0; c < d.channels; ++c)
            s += float(d.samples[f * d.channels + c]);
        w.mono[f] = s / float(d.channels);
    }
    return w;
}

// The WAV at the clips' rate (the mean of each pair of frames).
std::vector<float> halved(const std::vector<float>& x)
{
    std::vector<float> out(x.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = 0.5f * (x[2 * i] + x[2 * i + 1]);
    return out;
}

using Complex = std::complex<double>;

void fft(std::vector<Complex>& a, bool inverse)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = 2 * M_PI / double(len) * (inverse ? 1 : -1);
        const Complex step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            Complex w(1);
            for (size_t k = 0; k < len / 2; ++k, w *= step) {
                const Complex u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    if (inverse)
        for (Complex& v : a)
            v /= double(n);
}

struct Match {
    double score = 0;   // normalised cross-correlation, -1..1
    double at = 0;      // seconds into the WAV
};

// A signal's spectrum without the referee's whistle band (2.2-3.8 kHz at
// the clips' rate), and the signal back from it.
void nowhistle(std::vector<Complex>& spectrum)
{
    const size_t n = spectrum.size();
    for (size_t k = 0; k < n; ++k) {
        const double hz = double(std::min(k, n - k)) * kClipRate / double(n);
        if (hz >= 2200 && hz <= 3800)
            spectrum[k] = 0;
    }
}

std::vector<float> filtered(const std::vector<Complex>& spectrum, size_t length)
{
    std::vector<Complex> t = spectrum;
    fft(t, true);
    std::vector<float> out(length);
    for (size_t i = 0; i < length; ++i)
        out[i] = float(t[i].real());
    return out;
}

// Where in [from, to) seconds the clip starts most alike: the best
// normalised cross-correlation of the clip against the sound there, both
// without the whistle band (a final whistle may sound under a line).
Match findclip(const std::vector<float>& sound, const std::vector<float>& clip, double from, double to)
{
    const size_t first = size_t(std::max(0.0, from) * kClipRate);
    const size_t last = std::min(sound.size(), size_t(to * kClipRate) + clip.size());
    if (clip.empty() || last <= first + clip.size())
        return {};
    const size_t m = last - first;
    size_t n = 1;
    while (n < m + clip.size())
        n <<= 1;
    std::vector<Complex> x(n), c(n);
    for (size_t i = 0; i < m; ++i)
        x[i] = sound[first + i];
    for (size_t i = 0; i < clip.size(); ++i)
        c[i] = clip[i];
    fft(x, false);
    fft(c, false);
    nowhistle(x);
    nowhistle(c);
    const std::vector<float> heard = filtered(x, m), said = filtered(c, clip.size());
    double clipenergy = 0;
    for (float v : said)
        clipenergy += double(v) * v;
    for (size_t i = 0; i < n; ++i)
        x[i] *= std::conj(c[i]);
    fft(x, true);
    std::vector<double> energy(m + 1, 0.0);
    for (size_t i = 0; i < m; ++i)
        energy[i + 1] = energy[i] + double(heard[i]) * heard[i];
    Match best;
    for (size_t k = 0; k + clip.size() <= m; ++k) {
        const double e = energy[k + clip.size()] - energy[k];
        if (e <= 0)
            continue;
        const double score = x[k].real() / std::sqrt(e * clipenergy);
        if (score > best.score)
            best = {score, double(first + k) / kClipRate};
    }
    return best;
}

// How far a whistle stands out: the most, over the 2048-frame stretches
// starting in [from, to) seconds, of the power between 2.6 and 3.4 kHz
// over that of the bands beside it (1.8-2.6 and 3.4-4.2 kHz).  A crowd's
// or a voice's spread of power gives about 1 or less.
double whistlepeak(const std::vector<float>& sound, double from, double to)
{
    constexpr size_t kFrame = 2048;
    double most = 0;
    for (size_t at = size_t(std::max(0.0, from) * kRate); at < size_t(to * kRate) && at + kFrame <= sound.size();
         at += kFrame / 4) {
        std::vector<Complex> a(kFrame);
        for (size_t i = 0; i < kFrame; ++i)
            a[i] = sound[at + i] * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / kFrame));
        fft(a, false);
        double band = 0, beside = 0;
        for (size_t k = 1; k < kFrame / 2; ++k) {
            const double p = std::norm(a[k]), hz = double(k) * kRate / kFrame;
            if (hz >= 2600 && hz < 3400)
                band += p;
            else if (hz >= 1800 && hz < 4200)
                beside += p;
        }
        if (beside > 0)
            most = std::max(most, band / beside);
    }
    return most;
}

// The power between 40 and 300 Hz of the 2048 frames from 'at' seconds.
double lowpower(const std::vector<float>& sound, double at)
{
    constexpr size_t kFrame = 2048;
    const size_t first = size_t(std::max(0.0, at) * kRate);
    if (first + kFrame > sound.size())
        return 0;
    std::vector<Complex> a(kFrame);
    for (size_t i = 0; i < kFrame; ++i)
        a[i] = sound[first + i] * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / kFrame));
    fft(a, false);
    double power = 0;
    for (size_t k = 1; k < kFrame / 2; ++k) {
        const double hz = double(k) * kRate / kFrame;
        if (hz >= 40 && hz <= 300)
            power += std::norm(a[k]);
    }
    return power;
}

using LogLine = aevlog::Line;
using aevlog::field;
using aevlog::starts;

// The commentary's clips of the run's data.
class Clips {
public:
    explicit Clips(const std::string& data)
    {
        inf = testutil::readfile(data + "/audio/speech/Newspeech.inf");
        str = testutil::readfile(data + "/audio/speech/Newspeech.str");
        char why[96] = "";
        good = AUD_checkspeechindex(reinterpret_cast<const uint8_t*>(inf.data()), uint32_t(inf.size()),
                                    uint32_t(str.size()), &index, why) == 1;
    }
    bool good = false;
    std::vector<float> clip(long n) const
    {
        if (!good || n < 0 || uint32_t(n) >= index.clips)
            return {};
        const uint8_t* o = index.offsets + 4 * n;
        return speechclip::decode(str, uint32_t(o[0] | o[1] << 8 | o[2] << 16 | uint32_t(o[3]) << 24));
    }

private:
    std::string inf, str;
    SpeechIndex index{};
};

// A skip over a dead ball: the engine runs its ticks from 'from' to 'to'
// in one step (KESTO_TRACE's skip events).
struct Skip {
    uint32_t from, to;
};

std::vector<Skip> readskips(const std::string& trace)
{
    std::vector<Skip> skips;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        unsigned step = 0, ticks = 0;
        int id = 0;
        if (std::sscanf(line.c_str(), "step %u event %d ticks %u", &step, &id, &ticks) != 3)
            continue;
        if (id == 33)
            skips.push_back({ticks, ticks});
        else if (id == 34 && !skips.empty())
            skips.back().to = ticks;
    }
    return skips;
}

struct Played {
    int status = -1;
    std::string out;
    std::vector<LogLine> log;
    std::vector<Skip> skips;
    Wav wav;
};

// The match of make run (on seed 12) with the sound to a WAV file.
Played playmatch(const testutil::TempDir& dir)
{
    std::filesystem::copy(testutil::sampledata(), dir.path + "/data", std::filesystem::copy_options::recursive);
    testutil::writefile(dir.path + "/registry.txt", std::string("[") + SETUP_REGKEY + "]\n");
    const std::string command = "cd " + dir.path + "/data && env -u DISPLAY -u WAYLAND_DISPLAY -u GLIMRA_DRIVERNAME " +
                                "-u KESTO_PACE " + kPace + " KESTO_DRAW=off KESTO_VIDEO=null KESTO_AUDIO=wav:" + dir.path +
                                "/match.wav KESTO_AUDIO_LOG=2 KESTO_TRACE=" + dir.path + "/trace " +
                                "KESTO_SEED=12 KESTO_INPUT=input/match.txt " +
                                "KESTO_REGISTRY=" + dir.path + "/registry.txt XDG_RUNTIME_DIR=" + dir.path + " " +
                                testutil::programs() + "/Kesto match.cmd >" + dir.path + "/out 2>&1";
    Played r;
    r.status = std::system(command.c_str());
    r.out = testutil::readfile(dir.path + "/out");
    r.log = aevlog::read(r.out);
    r.skips = readskips(testutil::readfile(dir.path + "/trace"));
    r.wav = readwav(dir.path + "/match.wav");
    return r;
}

// The sound's second of a log line's sound-library tick.
double soundtime(const LogLine& l)
{
    return double(field(l.text, "snd")) * kTick;
}

// A stitched name clip of the run's data, by its place in "stitched.str".
std::vector<float> stitchedclip(const std::string& data, long at)
{
    const std::string str = testutil::readfile(data + "/audio/speech/stitched.str");
    return at < 0 ? std::vector<float>{} : speechclip::decode(str, uint32_t(at));
}

// match.cmd on a few seeds side by side, each recorded to its own WAV:
// make run-match's seed 5 (a shoot-out), 15 (a 2-1) and 19 (a 2-0, an own
// goal among them); and beside them make run's road (the front end from
// the intro, its match on seed 5), on a copy of the data of its own.
struct SeedRun {
    int seed = 0;               // 0: make run's road
    std::vector<LogLine> log;
    std::vector<float> voice;   // at the clips' rate
    double seconds = 0;         // the recording's length
};

constexpr int kSeeds[] = {5, 15, 19};
constexpr int kRunSeed = 5;   // make run's

// make run's road into dir/run: its output, status and WAV there.
std::string makerun(const std::string& dir)
{
    const std::string own = dir + "/run";
    return "mkdir -p " + own + " && cp -r " + dir + "/data " + dir + "/registry.txt " + own + "/ && cd " + own +
           "/data && env -u DISPLAY -u WAYLAND_DISPLAY -u GLIMRA_DRIVERNAME -u KESTO_PACE -u KESTO_FE_START " +
           "KESTO_DRAW=off KESTO_VIDEO=null KESTO_AUDIO=wav:" + own + "/match.wav KESTO_AUDIO_LOG=2 KESTO_SEED=" +
           std::to_string(kRunSeed) + " KESTO_INPUT=input/frontend.txt KESTO_REGISTRY=" + own +
           "/registry.txt XDG_RUNTIME_DIR=" + own + " " + testutil::programs() + "/Kesto >" + own +
           "/out 2>&1; echo $? >" + own + "/status";
}

std::string label(int seed)
{
    return seed ? "seed " + std::to_string(seed) : std::string("make run");
}

// The runs; what went wrong as text.
std::string playseeds(const testutil::TempDir& dir, std::vector<SeedRun>* runs)
{
    if (matchseeds::play(dir.path, kSeeds, true, makerun(dir.path), kFrameMs) != 0)
        return "the matches could not be started";
    std::string failure;
    std::vector<int> seeds(std::begin(kSeeds), std::end(kSeeds));
    seeds.push_back(0);
    for (int seed : seeds) {
        const std::string own = seed ? matchseeds::folder(dir.path, seed) : dir.path + "/run";
        const std::string out = testutil::readfile(own + "/out");
        if (std::atoi(testutil::readfile(own + "/status").c_str()) != 0) {
            failure += label(seed) + ": " + out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
            continue;
        }
        const Wav wav = readwav(own + "/match.wav");
        if (wav.channels != 2 || wav.rate != kRate)
            failure += label(seed) + ": the WAV is not 22050 Hz stereo; ";
        runs->push_back({seed, aevlog::read(out), halved(wav.mono), double(wav.mono.size()) / kRate});
    }
    return failure;
}

} // namespace

TEST(MatchHeard, AWholeMatchIsHeardWhereItsLogSays)
{
#if !KESTO_MATCH_ENGINE
    GTEST_SKIP() << "this build's Kesto cannot link the match engine";
#endif
    ASSERT_FALSE(testutil::sampledata().empty());
    testutil::TempDir dir;
    const Played run = playmatch(dir);
    ASSERT_EQ(run.status, 0) << run.out.substr(run.out.size() > 3000 ? run.out.size() - 3000 : 0);
    ASSERT_EQ(run.wav.channels, 2);
    ASSERT_EQ(run.wav.rate, kRate);
    const std::vector<float> voice = halved(run.wav.mono);
    const Clips clips(dir.path + "/data/data");
    ASSERT_TRUE(clips.good);

    // The lines that mark the match: the kick-offs (622, 625), the first
    // line after each goal, the half-time pair (554 + k, 423 + k) and the
    // result pair (595 + k, 401 + k, or 616 and 422).
    std::map<std::string, int> found;
    bool aftergoal = false, kickedoff = false;
    int goals = 0, periodends = 0, inplay = 0, inplayheard = 0;
    for (const LogLine& l : run.log) {
        if (starts(l.text, "goal ")) {
            aftergoal = true;
            ++goals;
            continue;
        }
        if (starts(l.text, "period end "))
            ++periodends;
        if (!starts(l.text, "speech "))
            continue;
        const long ev = field(l.text, "ev");
        std::string what;
        if (ev == 622 || ev == 625)
            what = "kick-off";
        else if (aftergoal)
            what = "goal";
        else if (periodends == 1 && ((ev >= 554 && ev <= 575) || (ev >= 423 && ev <= 444)))
            what = "half time";
        else if (periodends >= 2 && ((ev >= 595 && ev <= 616) || (ev >= 401 && ev <= 422)))
            what = "result";
        aftergoal = false;
        kickedoff |= what == "kick-off";
        if (what.empty() && kickedoff && periodends < 2) {
            // The comments on play; a later line that flushes the queue
            // may stop one before it is heard, so most, not all.
            const Match m = findclip(voice, clips.clip(field(l.text, "clip")), soundtime(l) - 0.1, soundtime(l) + 10);
            std::printf("in play   %-45s heard at %6.2f s (%.2f)\n", l.text.c_str(), m.at, m.score);
            ++inplay;
            inplayheard += m.score >= 0.3;
        }
        if (what.empty())
            continue;
        // A line queued behind others starts once they are said.
        const double from = soundtime(l);
        const Match m = findclip(voice, clips.clip(field(l.text, "clip")), from - 0.1, from + 10);
        std::printf("%-9s %-45s heard at %6.2f s (%.2f)\n", what.c_str(), l.text.c_str(), m.at, m.score);
        // A clip not there scores about 0.1; one under the goal's roar
        // about 0.45.
        EXPECT_GE(m.score, 0.3) << what << ": " << l.text;
        if (m.score >= 0.3)
            ++found[what];
    }
    EXPECT_EQ(found["kick-off"], 2);
    EXPECT_EQ(found["goal"], goals);
    EXPECT_EQ(found["half time"], 2);
    EXPECT_EQ(found["result"], 2);
    EXPECT_EQ(periodends, 2);
    EXPECT_GE(inplay, 3);
    EXPECT_GE(inplayheard * 4, inplay * 3);

    // The crowd: started by the pre-match commentary before the kick-off
    // and heard from then on to the result; a chant in the first minute
    // of play.
    const LogLine *crowd = nullptr, *kickoff = nullptr, *chant = nullptr, *result = nullptr;
    for (const LogLine& l : run.log) {
        const long ev = field(l.text, "ev");
        if (!crowd && starts(l.text, "crowd start "))
            crowd = &l;
        else if (!kickoff && starts(l.text, "speech ") && ev == 622)
            kickoff = &l;
        else if (kickoff && !chant && starts(l.text, "chant plays "))
            chant = &l;
        else if (starts(l.text, "speech ") && ((ev >= 595 && ev <= 616) || (ev >= 401 && ev <= 422)))
            result = &l;
    }
    ASSERT_TRUE(crowd && kickoff && result);
    EXPECT_LT(soundtime(*crowd), soundtime(*kickoff));
    for (double at = soundtime(*crowd) + 1; at + 1 < soundtime(*result); at += 1) {
        double power = 0;
        for (size_t i = size_t(at * kRate); i < size_t((at + 1) * kRate); ++i)
            power += double(run.wav.mono[i]) * run.wav.mono[i];
        ASSERT_GE(std::sqrt(power / kRate), 100.0) << "silence at " << at << " s";
    }
    ASSERT_TRUE(chant) << "no chant";
    EXPECT_LT(chant->t - kickoff->t, 60 * kEngineRate) << chant->text;

    // The referee's whistles: a burst near 3 kHz where each started.
    int whistles = 0;
    for (const LogLine& l : run.log) {
        const long id = field(l.text, "id");
        if (!starts(l.text, "sfx ") || field(l.text, "bank") != 0 || (id != 34 && id != 35))
            continue;
        ++whistles;
        const double peak = whistlepeak(run.wav.mono, soundtime(l), soundtime(l) + 0.5);
        const double before = whistlepeak(run.wav.mono, soundtime(l) - 1.5, soundtime(l) - 0.5);
        std::printf("whistle %-40s near 3 kHz %.2f (a second before %.2f)\n", l.text.c_str(), peak, before);
        EXPECT_GE(peak, 20.0) << l.text;
    }
    EXPECT_GE(whistles, 4) << "kick-offs, half time and full time at least";

    // The kicks' thumps: the low notes rise where a kick's sound starts.
    // Over a crowd that rises and falls too, and under a busy machine, not
    // at every kick: at most kicks (a moment without a kick gives about 1).
    std::vector<double> rises;
    for (const LogLine& l : run.log) {
        const long id = field(l.text, "id");
        if (!starts(l.text, "sfx ") || field(l.text, "bank") != 0 || !((id >= 19 && id <= 25) || id == 43 || id == 44))
            continue;
        const double before = lowpower(run.wav.mono, soundtime(l) - 0.3);
        rises.push_back(before > 0 ? lowpower(run.wav.mono, soundtime(l)) / before : 0);
    }
    ASSERT_GE(rises.size(), 10u);
    std::sort(rises.begin(), rises.end());
    std::printf("kicks %zu, the low notes' rise at the median kick %.1f\n", rises.size(), rises[rises.size() / 2]);
    EXPECT_GE(rises[rises.size() / 2], 1.5);

    // In play the sound runs with the engine (60 ticks a second), from the
    // first kick-off to the half's last effect; the engine's skips over dead
    // balls are not play.
    const LogLine *start = nullptr, *last = nullptr;
    for (const LogLine& l : run.log) {
        if (starts(l.text, "period end "))
            break;
        if (!start && starts(l.text, "speech ") && field(l.text, "ev") == 622)
            start = &l;
        else if (start && field(l.text, "snd") >= 0)
            last = &l;
    }
    ASSERT_TRUE(start && last);
    uint32_t skipped = 0;
    for (const Skip& k : run.skips)
        if (k.from >= start->t && k.to <= last->t)
            skipped += k.to - k.from;
    std::printf("skips over dead balls in the first half: %u ticks\n", skipped);
    const double engine = double(last->t - start->t - skipped) / kEngineRate,
                 heard = soundtime(*last) - soundtime(*start);
    EXPECT_GT(engine, 30.0);
    EXPECT_NEAR(heard, engine, engine * 0.05);

    // The player of the match: named at full time, the best sum of the
    // ratings (ties to the later slot and the second team).
    const LogLine* potm = nullptr;
    for (const LogLine& l : run.log)
        if (starts(l.text, "player of the match "))
            potm = &l;
    ASSERT_TRUE(potm);
    // The sums after "team0:" and after " team1:", to the line's end.
    const std::string& text = potm->text;
    const size_t team0 = text.find("team0:"), team1 = text.find(" team1:", team0);
    ASSERT_NE(team1, std::string::npos) << text;
    const std::string teams[2] = {text.substr(team0 + 6, team1 - team0 - 6), text.substr(team1 + 7)};
    for (const std::string& t : teams)
        ASSERT_TRUE(t.empty() || charset::allof(t, "-0123456789 ")) << text;
    int bestteam = -1, bestslot = -1;
    long best = 0;
    for (int t = 0; t < 2; ++t) {
        std::istringstream sums(teams[t]);
        std::string v;
        for (int s = 0; sums >> v; ++s) {
            if (v != "-" && std::stol(v) >= best) {
                best = std::stol(v);
                bestteam = t;
                bestslot = s;
            }
        }
    }
    EXPECT_GT(best, 0);
    EXPECT_EQ(field(potm->text, "team"), bestteam) << potm->text;
    EXPECT_EQ(field(potm->text, "slot"), bestslot) << potm->text;
}

// On a few seeds and make run's road, as a listener hears them: after
// every goal in normal time and in the shoot-out until it is decided (one
// in extra time only raises the emphasis), within a few seconds, the
// scorer's name (his stitched clip) and then the call, both heard where
// the log says they play, the call right after the name; and the match's
// end lets the closing commentary be heard: the last line the log says was
// started lies whole in the recording, where the log says.
TEST(MatchHeard, EveryGoalIsCalledWithTheScorersNameAndTheLastLineIsHeardWhole)
{
#if !KESTO_MATCH_ENGINE
    GTEST_SKIP() << "this build's Kesto cannot link the match engine";
#endif
    ASSERT_FALSE(testutil::sampledata().empty());
    testutil::TempDir dir;
    std::vector<SeedRun> runs;
    const std::string failure = playseeds(dir, &runs);
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_EQ(runs.size(), std::size(kSeeds) + 1);
    const std::string data = dir.path + "/data/data";
    const Clips clips(data);
    ASSERT_TRUE(clips.good);

    constexpr uint32_t kWithin = uint32_t(3 * kEngineRate);
    constexpr double kSoon = 1.5;   // seconds
    int goals = 0;
    for (const SeedRun& r : runs) {
        for (size_t i = 0; i < r.log.size(); ++i) {
            const LogLine& g = r.log[i];
            if (!starts(g.text, "goal "))
                continue;
            const long period = field(g.text, "period");
            if (period == 2 || period == 3 || field(g.text, "decided") == 1)
                continue;
            ++goals;
            const std::string where = label(r.seed) + " " + g.text;
            const LogLine *name = nullptr, *call = nullptr;
            for (size_t j = i + 1; j < r.log.size() && r.log[j].t <= g.t + kWithin && !call; ++j) {
                const LogLine& l = r.log[j];
                if (!name && starts(l.text, "name ") && field(l.text, "pid") == field(g.text, "pid"))
                    name = &l;
                else if (name && starts(l.text, "speech "))
                    call = &l;
            }
            ASSERT_TRUE(name) << "no name after " << where;
            ASSERT_TRUE(call) << "no call after the name: " << where;
            const std::vector<float> said = stitchedclip(data, field(name->text, "at"));
            ASSERT_FALSE(said.empty()) << name->text;
            // The name at once; the call right behind it (the same words
            // may come again at the next goal: not those).
            const Match heardname = findclip(r.voice, said, soundtime(*name) - 0.1, soundtime(*name) + kSoon);
            const Match heardcall = findclip(r.voice, clips.clip(field(call->text, "clip")), heardname.at,
                                             heardname.at + double(said.size()) / kClipRate + kSoon);
            std::printf("%s t=%u %s\n  name %-40s heard at %6.2f s (%.2f)\n  call %-40s heard at %6.2f s (%.2f)\n",
                        label(r.seed).c_str(), g.t, g.text.c_str(), name->text.c_str(), heardname.at, heardname.score,
                        call->text.c_str(), heardcall.at, heardcall.score);
            EXPECT_GE(heardname.score, 0.3) << where;
            EXPECT_GE(heardcall.score, 0.3) << where;
            EXPECT_GT(heardcall.at, heardname.at) << where;
        }
    }
    EXPECT_GE(goals, 4);

    for (const SeedRun& r : runs) {
        const LogLine* last = nullptr;
        for (const LogLine& l : r.log)
            if (starts(l.text, "speech "))
                last = &l;
        ASSERT_TRUE(last) << label(r.seed);
        const std::vector<float> clip = clips.clip(field(last->text, "clip"));
        ASSERT_FALSE(clip.empty()) << last->text;
        const Match m = findclip(r.voice, clip, soundtime(*last) - 0.1, soundtime(*last) + 10);
        const double ends = m.at + double(clip.size()) / kClipRate;
        std::printf("%s last %-45s heard at %6.2f s (%.2f), ends %6.2f s of %6.2f s\n", label(r.seed).c_str(),
                    last->text.c_str(), m.at, m.score, ends, r.seconds);
        EXPECT_GE(m.score, 0.3) << label(r.seed) << ": " << last->text;
        EXPECT_LE(ends, r.seconds) << label(r.seed);
    }
}
