// The front end heard as a player hears it: the release build's Kesto
// plays the main menu's road (KESTO_FE_START=SC01, a few moves and
// choices) headless in fast pace, its sound written to a WAV file and the
// audio log raised (KESTO_AUDIO_LOG=2).  The log says when the menu music
// and each interface sound started on the sound library's clock; the WAV
// holds them there: silence before the music and the music from its line
// on, each interface sound found by cross-correlation against the same
// patch of the run's own game bank played through the sound library here.
// Two runs write the same WAV.
#include "audfixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "aevlog.h"
#include "mix/playopts.h"
#include "mix/sndpatch.h"
#include "sampledata.h"
#include "system/regopts.h"
#include "wavread.h"

namespace {

constexpr int kTickFrames = 220;   // the sound library's tick at 22050 Hz

// The left channel of interleaved stereo.
std::vector<double> left(const std::vector<int16_t>& stereo)
{
    std::vector<double> out(stereo.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = stereo[2 * i];
    return out;
}

double rms(const std::vector<double>& x, size_t from, size_t to)
{
    double sum = 0;
    to = std::min(to, x.size());
    for (size_t i = from; i < to; ++i)
        sum += x[i] * x[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

struct Found {
    double score = -1;   // normalised cross-correlation
    long at = -1;        // frame
};

// Where in [from, to] frames the sound starts most alike.
Found find(const std::vector<double>& heard, const std::vector<double>& sound, long from, long to)
{
    double own = 0;
    for (double v : sound)
        own += v * v;
    Found best;
    for (long at = std::max(0L, from); at <= to && size_t(at) + sound.size() <= heard.size(); ++at) {
        double dot = 0, there = 0;
        for (size_t i = 0; i < sound.size(); ++i) {
            dot += heard[size_t(at) + i] * sound[i];
            there += heard[size_t(at) + i] * heard[size_t(at) + i];
        }
        const double score = there > 0 && own > 0 ? dot / std::sqrt(there * own) : 0;
        if (score > best.score)
            best = {score, at};
    }
    return best;
}

struct Played {
    int status = -1;
    std::string out, wavbytes;
    std::vector<aevlog::Line> log;
};

// The main menu: down and up (moves), into the friendly's set-up and its
// choices, a tap on the team choice's Menu (on to the venue, with no sound
// of its own), a move there, then the window closed.
constexpr const char* kScript = "13000 key B press\n"
                                "16000 key B press\n"
                                "19000 key B press\n"
                                "20000 key LEFT press\n"
                                "21000 key B press\n"
                                "22000 key DOWN press\n"
                                "23000 key B press\n"
                                "25000 key DOWN press\n"
                                "26500 close\n";

Played playmenus(const std::string& dir)
{
    std::filesystem::copy(testutil::sampledata(), dir + "/data", std::filesystem::copy_options::recursive);
    testutil::writefile(dir + "/registry.txt", std::string("[") + SETUP_REGKEY + "]\n");
    testutil::writefile(dir + "/menus.txt", kScript);
    const std::string command = "cd " + dir + "/data && env -u DISPLAY -u WAYLAND_DISPLAY -u GLIMRA_DRIVERNAME " +
                                "-u KESTO_PACE -u KESTO_FRAME_DUMP KESTO_VIDEO=null KESTO_AUDIO=wav:" + dir +
                                "/menus.wav KESTO_AUDIO_LOG=2 KESTO_FE_START=SC01 KESTO_SEED=5 KESTO_INPUT=" + dir +
                                "/menus.txt KESTO_REGISTRY=" + dir + "/registry.txt XDG_RUNTIME_DIR=" + dir + " " +
                                testutil::programs() + "/Kesto >" + dir + "/out 2>&1";
    Played r;
    r.status = std::system(command.c_str());
    r.out = testutil::readfile(dir + "/out");
    r.wavbytes = testutil::readfile(dir + "/menus.wav");
    r.log = aevlog::read(r.out);
    return r;
}

class FrontHeard : public AudTest {
protected:
    // A patch of the game bank played alone at a volume, as the sound
    // library mixes it here: its left channel.
    std::vector<double> alone(int patch, int volume)
    {
        PLAYOPTS o;
        SNDplaysetdef(&o);
        o.patch = patch;
        o.bank = (int8_t)audbanks.gameHandle;
        o.vol = (uint8_t)volume;
        EXPECT_GE(SNDplay(&o), 0) << patch;
        std::vector<double> out = left(sndtestdrv::run(40));
        for (int c = 0; c < SNDCHAN_count(); ++c)
            SNDstop(SNDCHAN_table()[c].handle);
        sndtestdrv::run(5);
        // Only the sound itself, not the quiet after it.
        size_t end = out.size();
        while (end > 0 && std::fabs(out[end - 1]) < 1)
            --end;
        out.resize(end);
        return out;
    }
};

TEST_F(FrontHeard, TheMenuMusicAndEachInterfaceSoundAreHeardWhereTheLogSays)
{
    ASSERT_FALSE(testutil::sampledata().empty());
    testutil::TempDir one, two;
    const Played run = playmenus(one.path);
    ASSERT_EQ(run.status, 0) << run.out.substr(run.out.size() > 3000 ? run.out.size() - 3000 : 0);
    const WavData wav = wavread_parse(run.wavbytes);
    ASSERT_EQ(wav.channels, 2);
    ASSERT_EQ(wav.rate, 22050);
    const std::vector<double> heard = left(wav.samples);

    // The music: silence for two seconds before its line (the intro
    // movie's sound has ended), then the music.
    long music = -1;
    std::vector<std::pair<long, std::pair<int, int>>> sounds;   // tick, patch and volume
    for (const aevlog::Line& l : run.log) {
        if (aevlog::starts(l.text, "music track") && aevlog::field(l.text, "level") > 0 && music < 0)
            music = aevlog::field(l.text, "snd");
        if (aevlog::starts(l.text, "sfx bank=0"))
            sounds.push_back({aevlog::field(l.text, "snd"),
                              {int(aevlog::field(l.text, "id")), int(aevlog::field(l.text, "vol"))}});
    }
    ASSERT_GT(music, 0) << run.out;
    const size_t musicat = size_t(music) * kTickFrames;
    ASSERT_GT(musicat, 2u * 22050u);
    EXPECT_EQ(rms(heard, musicat - 2 * 22050, musicat), 0.0);
    size_t first = musicat;
    while (first < heard.size() && std::fabs(heard[first]) < 16)
        ++first;
    EXPECT_LT(first, musicat + 10 * kTickFrames) << "the music starts late";
    EXPECT_GT(rms(heard, musicat, musicat + 22050), 300.0);

    // Each interface sound where its line says, against the bank's own.
    ASSERT_GE(sounds.size(), 5u) << run.out;
    const std::string bank = testutil::readfile(testutil::sampledata() + "/data/audio/sfxs/game00.bnk");
    writebank("game00.bnk", Bytes(bank.begin(), bank.end()));
    ASSERT_EQ(AUD_init(), 1);
    ASSERT_EQ(audbanks.gameLoaded, 1u);
    std::map<std::pair<int, int>, std::vector<double>> own;
    for (const auto& [tick, what] : sounds) {
        EXPECT_GE(what.first, 80) << tick;
        EXPECT_LE(what.first, 96) << tick;
        std::vector<double>& sound = own[what];
        if (sound.empty())
            sound = alone(what.first, what.second);
        ASSERT_GT(sound.size(), 100u) << what.first;
        const long at = tick * kTickFrames;
        const Found f = find(heard, sound, at - 4 * kTickFrames, at + 4 * kTickFrames);
        // The music plays on under it.
        EXPECT_GT(f.score, 0.2) << "patch " << what.first << " at tick " << tick;
        EXPECT_NEAR(double(f.at), double(at), double(kTickFrames)) << "patch " << what.first << " at tick " << tick;
    }

    const Played again = playmenus(two.path);
    ASSERT_EQ(again.status, 0);
    EXPECT_TRUE(again.wavbytes == run.wavbytes) << "two runs wrote different WAV files";
}

} // namespace
