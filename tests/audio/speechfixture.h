// The speech player over the sound library on the test driver, with a
// small speech set written in the real formats: seven speech events (one
// of each sentence kind and one with three variants), two teams' names,
// two players' names and stitched names.
#pragma once
#include <chrono>
#include <cmath>
#include <thread>

#include "audfixture.h"
#include "audio/audspeech.h"
#include "database/matchside.h"
#include "mix/sndstrm.h"
#include "mkspeech.h"
#include "system/gamefile.h"
#include "win/file.h"

namespace speechset {

// Events of the set and their clips.
constexpr int kPlain = 10, kTeamFirst = 11, kStitchFirst = 12, kTeamAfter = 13, kPlayerAfter = 14, kTwoTeams = 15,
              kThree = 16;
constexpr int kClips = 9;
constexpr uint32_t kHome = 7, kAway = 8;        // team speech ids
constexpr uint32_t kNamed = 100, kNamed2 = 101; // players with names
constexpr uint32_t kNameless = 555;             // a player nobody recorded

// A tone of its own for each clip, 'seconds' long at 11025 Hz.
inline Bytes tone(int which, double seconds = 0.3)
{
    std::vector<int16_t> pcm(size_t(seconds * 11025));
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(6000 * std::sin(2 * M_PI * (300.0 + 40.0 * which) * double(i) / 11025.0));
    return mkspeech_clip(pcm, 11025);
}

inline Bytes index(const std::vector<uint32_t>& offsets)
{
    std::vector<uint16_t> ix(SPEECH_MINEVENTS);
    for (int e = 0; e < SPEECH_MINEVENTS; ++e)
        ix[size_t(e)] = uint16_t(e <= kPlain ? 0 : e <= kThree ? e - kPlain : kClips);
    std::vector<uint8_t> kinds = {SPEECHK_PLAIN,       SPEECHK_TEAMFIRST, SPEECHK_STITCHFIRST,
                                  SPEECHK_TEAMAFTER,   SPEECHK_PLAYERAFTER | 0x80, SPEECHK_TWOTEAMS,
                                  SPEECHK_PLAIN,       SPEECHK_PLAIN,     SPEECHK_PLAIN};
    return mkspeech_index(ix, offsets, kinds);
}

} // namespace speechset

class SpeechTest : public AudTest {
protected:
    TeamView views[2]{};
    TeamSheet sheets[2]{};
    PlayerView players[3]{};
    MkSpeechStream events;

    std::string speechdir() const { return dir / "data/audio/speech/"; }
    void put(const std::string& name, const Bytes& b)
    {
        testutil::writefile(speechdir() + name, std::string(b.begin(), b.end()));
    }

    void SetUp() override
    {
        AudTest::SetUp();
        FILE_init(0, 0, 0);   // the streams read files on the file system's thread
        using namespace speechset;
        installflags.speech = 1;
        std::vector<Bytes> clips;
        for (int c = 0; c < kClips; ++c)
            clips.push_back(tone(c));
        events = mkspeech_stream(clips);
        put("Newspeech.str", events.str);
        put("Newspeech.inf", index(events.offsets));
        // Two teams of five forms; players of three forms.
        std::vector<Bytes> names;
        for (int c = 0; c < 10; ++c)
            names.push_back(tone(20 + c, 0.2));
        MkSpeechStream teams = mkspeech_stream(names);
        put("FriendlyTeams.str", teams.str);
        put("FriendlyTeams.off", mkspeech_names({kHome, kAway}, 5, teams.offsets));
        names.resize(6);
        MkSpeechStream people = mkspeech_stream(names);
        put("players.str", people.str);
        put("players.off", mkspeech_names({kNamed, kNamed2}, 3, people.offsets));
        MkSpeechStream stitched = mkspeech_stream({tone(40, 0.2), tone(41, 0.2)});
        put("stitched.str", stitched.str);
        put("stitched.off", mkspeech_stitched({kNamed, kNamed2}, stitched.offsets));

        views[0].nameSpeech = uint16_t(kHome);
        views[1].nameSpeech = uint16_t(kAway);
        const uint32_t ids[3] = {kNamed, kNamed2, kNameless};
        for (int p = 0; p < 3; ++p) {
            players[p].id = uint16_t(500 + p);
            players[p].nameSpeech = uint16_t(ids[p]);
        }
        for (int t = 0; t < 2; ++t) {
            matchteamsetup[t] = MatchTeamSetup{};
            matchteamsetup[t].view = &views[t];
            matchteamsetup[t].sheet = &sheets[t];
        }
        // The home side fields all three, by player id.
        for (int p = 0; p < 3; ++p) {
            matchteamsetup[0].squad[p] = &players[p];
            sheets[0].sheets[0].places[p].used = 1;
            sheets[0].sheets[0].places[p].playerId = players[p].id;
        }
        ASSERT_EQ(AUD_init(), 1);
    }
    void TearDown() override
    {
        AudTest::TearDown();
        FILE_restore();
        matchteamsetup[0] = matchteamsetup[1] = MatchTeamSetup{};
        installflags.speech = 0;
    }

    void up()
    {
        AUD_speechinit();
        ASSERT_EQ(audspeech.enabled, 1u);
        AUD_loadteamnames();
        AUD_loadplayernames();
    }
    // One step: the audio service, a library tick and its sound.
    std::vector<int16_t> step()
    {
        // The file system's thread reads ahead meanwhile.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        AUD_update();
        advanceticks();
        return sndtestdrv::run(1);
    }
    // Steps until nothing is queued or playing; the sound heard.
    std::vector<int16_t> untilquiet(int most = 2000)
    {
        std::vector<int16_t> out;
        for (int i = 0; i < most && (audspeech.pending.count || audspeech.playing.count); ++i) {
            std::vector<int16_t> s = step();
            out.insert(out.end(), s.begin(), s.end());
        }
        return out;
    }
    static std::vector<uint32_t> sources(const SpeechList& l)
    {
        std::vector<uint32_t> v;
        for (const SpeechElement* e = l.head; e; e = e->next)
            v.push_back(e->source);
        return v;
    }
};
