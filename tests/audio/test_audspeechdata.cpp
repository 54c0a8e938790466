// The generator's speech set: complete and in the player's formats, names
// small enough that two full squads always load, and the lines sounding
// like espeak-ng's own rendering of their texts.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "speechclip.h"
#include "speechfixture.h"
#include "mkespeak.h"
#include "mix/adpcm.h"
#include "mix/sndcheck.h"
#include "audio/aevresult.h"
#include "sampledata.h"

namespace {

std::string speechfile(const std::string& name)
{
    return testutil::readfile(testutil::sampledata() + "/data/audio/speech/" + name);
}

using speechclip::decode;
using speechclip::le32;

// The first text of an event in the speech event table.
std::string firsttext(int event)
{
    std::string table = testutil::readfile(std::string(KESTO_TEST_DATA) + "/../../src/audio/speechevents.txt");
    std::string key = "\n" + std::to_string(event) + "\t";
    size_t at = table.find(key);
    if (at == std::string::npos)
        return "";
    std::string line = table.substr(at + 1, table.find('\n', at + 1) - at - 1);
    for (int tab = 0; tab < 5; ++tab)
        line = line.substr(line.find('\t') + 1);
    return line.substr(0, line.find(" | "));
}

// The sample set's speech index, checked; it points into inf.
struct SampleIndex {
    std::string inf, str;
    SpeechIndex ix;
};

bool loadindex(SampleIndex& s)
{
    s.inf = speechfile("Newspeech.inf");
    s.str = speechfile("Newspeech.str");
    char why[96];
    return AUD_checkspeechindex(reinterpret_cast<const uint8_t*>(s.inf.data()), uint32_t(s.inf.size()),
                                uint32_t(s.str.size()), &s.ix, why) == 1;
}

double correlation(const std::vector<float>& a, const std::vector<int16_t>& b)
{
    size_t n = std::min(a.size(), b.size());
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

class SpeechData : public AudTest {
protected:
    static void SetUpTestSuite() { ASSERT_FALSE(testutil::sampledata().empty()); }

    // The speech player over the sample set's lines and team names, the
    // sample match's sides (9 at home, 1 away) in the match.
    void sampleteams()
    {
        for (const char* f : {"Newspeech.inf", "Newspeech.str", "FriendlyTeams.off", "FriendlyTeams.str"})
            testutil::writefile(dir / (std::string("data/audio/speech/") + f), speechfile(f));
        static TeamView home, away;
        home = TeamView{};
        away = TeamView{};
        home.id = home.nameSpeech = 9;
        away.id = away.nameSpeech = 1;
        matchteamsetup[0].view = &home;
        matchteamsetup[1].view = &away;
        installflags.speech = 1;
        FILE_init(0, 0, 0);
        ASSERT_EQ(AUD_init(), 1);
        AUD_speechinit();
        ASSERT_EQ(audspeech.enabled, 1u);
        AUD_loadteamnames();
    }
    void endteams()
    {
        AUD_speechfree();
        FILE_restore();
        installflags.speech = 0;
        matchteamsetup[0] = matchteamsetup[1] = MatchTeamSetup{};
    }
};

TEST_F(SpeechData, TheIndexCoversEveryEventWithOneToThreeLines)
{
    std::string inf = speechfile("Newspeech.inf"), str = speechfile("Newspeech.str");
    SpeechIndex ix;
    char why[96] = "";
    ASSERT_EQ(AUD_checkspeechindex(reinterpret_cast<const uint8_t*>(inf.data()), uint32_t(inf.size()),
                                   uint32_t(str.size()), &ix, why),
              1)
        << why;
    EXPECT_EQ(ix.events, uint32_t(SPEECH_MINEVENTS));
    SNDCHECK check{};
    for (uint32_t e = 0; e + 1 < ix.events; ++e) {
        uint32_t first = ix.index[2 * e] | ix.index[2 * e + 1] << 8;
        uint32_t next = ix.index[2 * e + 2] | ix.index[2 * e + 3] << 8;
        ASSERT_GE(next - first, 1u) << e;
        ASSERT_LE(next - first, 3u) << e;
        for (uint32_t c = first; c < next; ++c) {
            uint32_t at = le32(std::string(reinterpret_cast<const char*>(ix.offsets), 4 * ix.clips), 4 * c);
            ASSERT_EQ(SNDCHECK_stream(reinterpret_cast<const uint8_t*>(str.data()) + at, int32_t(str.size() - at),
                                      262144, 32, &check),
                      SNDCHECK_OK)
                << e << ": " << check.why;
        }
    }
    // A line that names a team is of kind 1, 3 or 5 and one that names a
    // player of kind 2 or 4; the set uses every kind.
    std::set<int> kinds;
    for (uint32_t c = 0; c < ix.clips; ++c)
        kinds.insert(ix.kinds[c] & 0x7F);
    EXPECT_EQ(kinds, (std::set<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(SpeechData, NameClipsAreSmallEnoughAndTwoFullSquadsLoad)
{
    struct Table {
        const char* name;
        uint32_t forms;
        uint32_t limit;
    } tables[] = {{"teams", 5, 8192}, {"FriendlyTeams", 5, 8192}, {"players", 3, 4096}};
    for (const Table& t : tables) {
        std::string off = speechfile(std::string(t.name) + ".off"), str = speechfile(std::string(t.name) + ".str");
        SpeechNameTable nt;
        char why[96] = "";
        ASSERT_EQ(AUD_checknametable(reinterpret_cast<const uint8_t*>(off.data()), uint32_t(off.size()),
                                     uint32_t(str.size()), t.forms, &nt, why),
                  1)
            << t.name << ": " << why;
        EXPECT_EQ(nt.forms, t.forms);
        for (uint32_t i = 0; i < nt.count * nt.forms; ++i) {
            uint32_t a = le32(off, 8 + 4 * nt.count + 4 * i), b = le32(off, 12 + 4 * nt.count + 4 * i);
            ASSERT_GT(b - a, 0u) << t.name << " clip " << i;
            ASSERT_LT(b - a, t.limit) << t.name << " clip " << i;
        }
        if (t.forms == 5) {
            EXPECT_EQ(nt.count, 84u) << "every team of the database";
        }
    }
    // The set in place, two sides of seventeen named players from it.
    testutil::writefile(dir / "data/audio/speech/.keep", "");
    for (const char* f : {"Newspeech.inf", "Newspeech.str", "players.off", "players.str", "stitched.off",
                          "stitched.str", "FriendlyTeams.off", "FriendlyTeams.str"})
        testutil::writefile(dir / (std::string("data/audio/speech/") + f), speechfile(f));
    std::string off = speechfile("players.off");
    static PlayerView views[34];
    static TeamSheet sheets[2];
    for (int p = 0; p < 34; ++p) {
        views[p] = PlayerView{};
        views[p].id = uint16_t(1 + p);
        views[p].nameSpeech = uint16_t(le32(off, 8 + 4 * size_t(p * 2)));   // every other player
        matchteamsetup[p / 17].squad[p % 17] = &views[p];
        sheets[p / 17].sheets[0].places[p % 17].used = 1;
        sheets[p / 17].sheets[0].places[p % 17].playerId = views[p].id;
    }
    for (int t = 0; t < 2; ++t)
        matchteamsetup[t].sheet = &sheets[t];
    installflags.speech = 1;
    ASSERT_EQ(AUD_init(), 1);
    AUD_speechinit();
    ASSERT_EQ(audspeech.enabled, 1u);
    AUD_loadplayernames();
    EXPECT_EQ(audspeech.playercount, 34);
    EXPECT_EQ(audspeech.stitchcount, 34);
    for (int p = 0; p < audspeech.playercount; ++p)
        for (int form = 0; form < 3; ++form)
            EXPECT_GE(audspeech.players[p].offset[form], 0) << p << " form " << form;
    AUD_speechfree();
    installflags.speech = 0;
    matchteamsetup[0] = matchteamsetup[1] = MatchTeamSetup{};
}

TEST_F(SpeechData, ALineSoundsLikeEspeakNgsOwnRendering)
{
    MkVoice voice = mkspeech_voice();
    if (voice.espeak.empty())
        GTEST_SKIP() << "espeak-ng is not installed";
    SampleIndex sample;
    ASSERT_TRUE(loadindex(sample));
    const std::string& str = sample.str;
    const SpeechIndex& ix = sample.ix;
    // The result line (event 1, its first variant) and an opening (69).
    for (int event : {1, 69, 640}) {
        std::string text = firsttext(event);
        ASSERT_FALSE(text.empty()) << event;
        uint32_t clip = ix.index[2 * event] | ix.index[2 * event + 1] << 8;
        std::vector<float> decoded = decode(str, le32(std::string(reinterpret_cast<const char*>(ix.offsets),
                                                                  4 * ix.clips),
                                                      4 * clip));
        std::vector<int16_t> own = mkspeech_say(voice, text, 170);
        ASSERT_FALSE(decoded.empty()) << event;
        EXPECT_NEAR(double(decoded.size()), double(own.size()), 28.0) << event;
        EXPECT_GE(correlation(decoded, own), 0.9) << event << ": " << text;
    }
}

// The in-process voice speaks each text exactly as one run of the command
// does, whatever it spoke before: clips are cached under the command's
// name, and the data must not depend on the order texts are spoken in.
TEST(SpeechVoice, TheLibrarySpeaksEachTextAsTheCommandDoes)
{
    MkVoice voice = mkspeech_voice();
    if (voice.espeak.empty() || !mkespeak_available())
        GTEST_SKIP() << "espeak-ng or its library is not installed";
    struct Case {
        const char* latin1;
        const char* utf8;
        int speed;
    } cases[] = {{"A fine shot from the edge of the box", "A fine shot from the edge of the box", 170},
                 {"Goal!", "Goal!", 175},
                 {"M\xfcller", "M\xc3\xbcller", 170},
                 {"What a save by the keeper", "What a save by the keeper", 320}};
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            std::vector<int16_t> own = mkspeech_espeakcommand(voice.espeak, c.latin1, c.speed);
            std::vector<int16_t> lib = mkespeak_say(c.utf8, c.speed);
            ASSERT_FALSE(own.empty()) << c.utf8;
            EXPECT_TRUE(lib == own) << c.utf8 << " round " << round << ": " << lib.size() << " against "
                                    << own.size() << " samples";
        }
}

// Where a clip sits best in a longer sound (both at 11025 Hz, lags in
// steps of two frames), and how well it matches there.
std::pair<size_t, double> locate(const std::vector<float>& heard, const std::vector<float>& clip)
{
    size_t best = 0;
    double bestc = -1;
    double cc = 0;
    for (float x : clip)
        cc += double(x) * x;
    // Plain pointers: this build leaves the vectors' operators uninlined.
    const float* c = clip.data();
    const size_t n = clip.size();
    for (size_t lag = 0; lag + n <= heard.size(); lag += 2) {
        const float* h = heard.data() + lag;
        double ab = 0, aa = 0;
        for (size_t i = 0; i < n; ++i) {
            ab += double(h[i]) * c[i];
            aa += double(h[i]) * h[i];
        }
        double c = aa > 0 && cc > 0 ? ab / std::sqrt(aa * cc) : 0;
        if (c > bestc)
            bestc = c, best = lag;
    }
    return {best, bestc};
}

// The introduction goes through the request that names no team or player,
// so every line the pre-match choice tables name must be sayable alone
// (kind 0, or kind 5 which names both match teams itself).
TEST_F(SpeechData, EveryPreMatchLineIsSayableWithoutATeam)
{
    SampleIndex sample;
    ASSERT_TRUE(loadindex(sample));
    const SpeechIndex& ix = sample.ix;
    std::set<int> events = {102, 68, 287, 499, 148, 149, 446, 447, 150, 151, 152, 448, 449, 450};
    for (const TeamLines& l : AEV_teamlines)
        for (int b = 0; b < 2; ++b)
            events.insert({l.first[b], l.second[b]});
    for (int16_t e : AEV_homegrounds)
        events.insert(e);
    for (const auto& context : AEV_openings)
        for (const auto& stage : context)
            for (const OpeningLines& o : stage)
                events.insert({o.opening, o.occasion, o.occasion2, o.followup});
    events.erase(-1);
    for (int e : events) {
        uint32_t first = ix.index[2 * e] | ix.index[2 * e + 1] << 8;
        uint32_t next = ix.index[2 * e + 2] | ix.index[2 * e + 3] << 8;
        for (uint32_t c = first; c < next; ++c) {
            int kind = ix.kinds[c] & 0x7F;
            EXPECT_TRUE(kind == 0 || kind == 5) << "event " << e << " variant " << c - first << " kind " << kind;
        }
    }
    // One team's lines are its own recordings, not shared with another's.
    auto clipat = [&](int e) {
        uint32_t c = ix.index[2 * e] | ix.index[2 * e + 1] << 8;
        return le32(std::string(reinterpret_cast<const char*>(ix.offsets), 4 * ix.clips), 4 * c);
    };
    EXPECT_NE(clipat(AEV_teamlines[8].first[0]), clipat(AEV_teamlines[0].first[0]));
    EXPECT_NE(clipat(AEV_homegrounds[8]), clipat(AEV_homegrounds[4]));
}

// The sample match's introduction: its team lines and home ground are
// queued behind the opening and the line naming both teams, and played.
TEST_F(SpeechData, TheIntroductionsTeamLinesAreQueuedAndPlayed)
{
    sampleteams();
    if (HasFatalFailure())
        return;
    const int lines[] = {AEV_homegrounds[8], AEV_teamlines[8].first[0], AEV_teamlines[0].second[0]};
    EXPECT_EQ(AUD_playevent(102, 0, 1), 1);
    EXPECT_EQ(AUD_playevent(68, 0, 1), 1);
    for (int e : lines)
        EXPECT_EQ(AUD_playevent(e, 0, 1), 1) << e;
    // The opening, the three clips of the line naming both teams, then
    // the three lines, each one clip; all of them played out.
    EXPECT_EQ(audspeech.pending.count + audspeech.playing.count, 7);
    for (int t = 0; t < 20000 && (audspeech.playing.count || audspeech.pending.count); ++t) {
        AUD_update();
        advanceticks();
        sndtestdrv::run(1);
    }
    EXPECT_EQ(audspeech.playing.count + audspeech.pending.count, 0);
    endteams();
}

TEST_F(SpeechData, ATeamLineIsHeardAsTheTeamsNameThenTheLine)
{
    sampleteams();
    if (HasFatalFailure())
        return;
    ASSERT_GE(audspeech.teamoffset[0][0], 0);
    constexpr int kTeamLine = 817;   // kind 1: the team's name, then the line
    ASSERT_EQ(AUD_playeventfor(-1, 0, kTeamLine, 0, 1), 1);
    // The sound as the mixer gives it, down to 11025 Hz mono.
    std::vector<float> heard;
    for (int t = 0; t < 600 && (t < 5 || audspeech.playing.count || audspeech.pending.count); ++t) {
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        AUD_update();
        advanceticks();
        std::vector<int16_t> mix = sndtestdrv::run(1);
        for (size_t i = 0; i + 3 < mix.size(); i += 4)
            heard.push_back(float(mix[i] + mix[i + 1] + mix[i + 2] + mix[i + 3]) / 4);
    }
    std::string teams = speechfile("FriendlyTeams.str"), off = speechfile("FriendlyTeams.off");
    std::string str = speechfile("Newspeech.str"), inf = speechfile("Newspeech.inf");
    SpeechNameTable nt;
    SpeechIndex ix;
    char why[96];
    ASSERT_EQ(AUD_checknametable(reinterpret_cast<const uint8_t*>(off.data()), uint32_t(off.size()),
                                 uint32_t(teams.size()), 5, &nt, why),
              1);
    ASSERT_EQ(AUD_checkspeechindex(reinterpret_cast<const uint8_t*>(inf.data()), uint32_t(inf.size()),
                                   uint32_t(str.size()), &ix, why),
              1);
    uint32_t team = 0;
    while (team < nt.count && le32(off, 8 + 4 * team) != 9)
        ++team;
    ASSERT_LT(team, nt.count);
    std::vector<float> name = decode(teams, le32(off, 8 + 4 * nt.count + 4 * (team * 5)));
    uint32_t clip = ix.index[2 * kTeamLine] | ix.index[2 * kTeamLine + 1] << 8;
    std::vector<float> line =
        decode(str, le32(std::string(reinterpret_cast<const char*>(ix.offsets), 4 * ix.clips), 4 * clip));
    auto [nameat, namec] = locate(heard, name);
    auto [lineat, linec] = locate(heard, line);
    EXPECT_GE(namec, 0.8);
    EXPECT_GE(linec, 0.8);
    EXPECT_LT(nameat, lineat);
    EXPECT_GE(lineat, nameat + name.size() - 200) << "the line follows the name";
    endteams();
}

} // namespace

// The lines the commentary says at one kind of moment (kick-offs, breaks,
// offside, penalty saves, near misses, passes, tackles, the weather) are
// their own: no other event of the table says the same words.
TEST_F(SpeechData, EachMomentsLineIsItsOwn)
{
    // Every event's first text, the table read once.
    std::map<std::string, std::vector<int>> said;
    std::string table = testutil::readfile(std::string(KESTO_TEST_DATA) + "/../../src/audio/speechevents.txt");
    for (size_t at = 0; at < table.size();) {
        size_t end = table.find('\n', at);
        std::string line = table.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? table.size() : end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        int event = std::atoi(line.c_str());
        for (int tab = 0; tab < 5; ++tab)
            line = line.substr(line.find('\t') + 1);
        said[line.substr(0, line.find(" | "))].push_back(event);
    }
    const int moments[] = {13,  148, 150, 152, 422, 444, 446, 448, 450, 501, 504, 505, 506, 510, 511, 547, 550,
                           575, 593, 616, 620, 621, 622, 625, 628, 630, 631, 632, 633, 634, 666, 670, 688,
                           689, 690, 693, 694, 696, 700, 701, 706, 707, 708, 709, 715, 716, 721, 722, 725,
                           729, 904, 905, 906, 918, 924, 578, 582, 585, 588, 641, 642, 801};
    for (int e : moments) {
        std::string text = firsttext(e);
        ASSERT_FALSE(text.empty()) << e;
        EXPECT_EQ(said[text].size(), 1u) << e << " \"" << text << "\" is also said by " << said[text].back();
    }
}

// Each table of score lines says the score its entry stands for: entry k
// of a table is the k-th (h, a) in the order 0-0, 1-0, 1-1, 2-0, ...
TEST_F(SpeechData, TheScoreLinesSayTheirScore)
{
    static const char* const words[] = {"nil", "one", "two", "three", "four", "five"};
    auto said = [](int h, int a) { return std::string(words[h]) + " " + (h == a ? "all" : words[a]); };
    struct Table {
        int first;      // the event of the table's first entry
        int fromh;      // its first row
        int froma;      // the lowest a of every row
        int tildiff;    // a goes up to h - tildiff
    } tables[] = {
        {554, 0, 0, 0},   // half time
        {423, 0, 0, 0},
        {595, 0, 0, 0},   // the result
        {401, 0, 0, 0},
        {779, 1, 0, 0},   // the score after a goal
        {769, 2, 1, 1},   // the trailing side has just scored
    };
    for (const Table& t : tables) {
        int event = t.first;
        for (int h = t.fromh; h <= 5; ++h) {
            for (int a = t.froma; a <= h - t.tildiff; ++a, ++event) {
                std::string text = firsttext(event);
                for (char& c : text)
                    c = char(std::tolower(static_cast<unsigned char>(c)));
                EXPECT_NE(text.find(said(h, a)), std::string::npos) << event << " (" << h << "-" << a << "): " << text;
            }
        }
    }
}
