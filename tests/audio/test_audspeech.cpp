// The speech player: loading and checking its files, building sentences
// by clip kind, the three queue modes, at most five clips in flight, and
// the ducking of the master while the commentator speaks.
#include "speechfixture.h"

namespace {

using namespace speechset;

using SpeechQueue = SpeechTest;

TEST_F(SpeechQueue, AQuietRequestIsRefusedWhileAClipPlaysAndAFlushStartsAtOnce)
{
    up();
    ASSERT_EQ(AUD_playevent(kThree, 0, 1), 1);
    ASSERT_EQ(AUD_playevent(kThree, 1, 1), 1);
    // One service starts both waiting clips, since up to five may be in flight.
    step();
    ASSERT_EQ(audspeech.playing.count, 2);
    // Mode 0 neither plays nor queues while the commentator is busy, so nothing may be left
    // waiting afterwards.
    EXPECT_EQ(AUD_playevent(kPlain, 0, 0), 0);
    EXPECT_EQ(audspeech.pending.count, 0);
    // Mode 2 drops what plays and what waits, and its clip starts at the
    // next service, in place of the stream's old requests.
    int32_t old = audspeech.playing.head->request;
    // The flush empties the playing list at once, but its own clip stays in pending until the next
    // service.
    ASSERT_EQ(AUD_playevent(kPlain, 0, 2), 1);
    EXPECT_EQ(audspeech.playing.count, 0);
    EXPECT_EQ(audspeech.pending.count, 1);
    step();
    ASSERT_EQ(audspeech.playing.count, 1);
    EXPECT_NE(audspeech.playing.head->request, old);
    int32_t st[3];
    SNDSTRM_status(audspeech.stream, st);
    EXPECT_EQ(st[0], 1) << "the stream was stopped before the flush's clip";
    // Once quiet, mode 0 is admitted; other modes are refused.
    untilquiet();
    EXPECT_EQ(AUD_playevent(kPlain, 0, 0), 1);
    EXPECT_EQ(AUD_playevent(kPlain, 0, 3), 0);
}

TEST_F(SpeechQueue, OfSixClipsRequestedInOneStepFiveStartAndTheSixthWaits)
{
    up();
    // Mode 1 queues without limit to what is in flight. The variants go round 0, 1, 2 because the
    // event has only three.
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(AUD_playevent(kThree, i % 3, 1), 1);
    step();
    EXPECT_EQ(audspeech.playing.count, 5);
    EXPECT_EQ(audspeech.pending.count, 1);
    int steps = 0;
    // The sixth clip can start only when one of the five has ended. More than ten steps show that
    // it really waited, and 400 bound the loop.
    while (audspeech.pending.count && steps < 400) {
        step();
        ++steps;
    }
    EXPECT_EQ(audspeech.pending.count, 0) << "the sixth starts once one has finished";
    EXPECT_GT(steps, 10);
    EXPECT_LE(audspeech.playing.count, 5);
}

TEST_F(SpeechQueue, AVariantBeyondTheEventsClipsIsRefused)
{
    up();
    EXPECT_EQ(AUD_eventsamples(kThree), 3);
    EXPECT_EQ(AUD_eventsamples(kPlain), 1);
    // Numbers below SPEECH_MINEVENTS can be asked for as well; an event without clips answers 0,
    // and a request for it is refused.
    EXPECT_EQ(AUD_eventsamples(0), 0);
    EXPECT_EQ(AUD_eventsamples(SPEECH_MINEVENTS - 1), 0);
    // Variants count from 0, so 3 is the first one past the end of an event with three clips.
    EXPECT_EQ(AUD_playevent(kThree, 3, 1), 0);
    EXPECT_EQ(AUD_playevent(kThree, -1, 1), 0);
    EXPECT_EQ(AUD_playevent(0, 0, 1), 0);
    EXPECT_EQ(AUD_playevent(kThree, 2, 1), 1);
    // The clip is numbered within the whole index, not within its event: variant 2 is clip 8, so
    // the event's clips are 6 to 8.
    EXPECT_EQ(audspeech.currentclip, 8);
}

using SpeechSentence = SpeechTest;

// What each kind appends: 0 a clip of "Newspeech.str" or "stitched.str",
// 1 a name from memory.
TEST_F(SpeechSentence, EachKindBuildsItsChainOfClips)
{
    up();
    // A case gives -1 where its line takes no player or no team from the caller. The two-team line
    // needs neither and still names both sides. A stitched name comes from a file just as the line
    // does, hence its chain of 0, 0.
    struct Case {
        int event;
        int player;
        int team;
        std::vector<uint32_t> chain;
    } cases[] = {
        {kPlain, -1, -1, {0}},
        {kTeamFirst, -1, 1, {1, 0}},
        {kStitchFirst, int(kNamed), 0, {0, 0}},
        {kTeamAfter, -1, 0, {0, 1}},
        {kPlayerAfter, int(kNamed2), 0, {0, 1}},
        {kTwoTeams, -1, -1, {0, 1, 1}},
    };
    for (const Case& c : cases) {
        // Stopping and serving twice clears the last case away. No service runs between the
        // request and the check, so the whole chain is still in pending.
        AUD_speechstop();
        step();
        step();
        ASSERT_EQ(AUD_playeventfor(c.player, c.team, c.event, 0, 1), 1) << c.event;
        EXPECT_EQ(sources(audspeech.pending), c.chain) << c.event;
    }
    // Kind 4 takes name form 1 (bit 7 of its kind byte).
    AUD_speechstop();
    step();
    step();
    ASSERT_EQ(AUD_playeventfor(int(kNamed2), 0, kPlayerAfter, 0, 1), 1);
    // The line itself is the head of the chain and the name follows it.
    const SpeechElement* name = audspeech.pending.head->next;
    EXPECT_EQ(name->base, audspeech.playerbuf);
    // The second entry of the player table belongs to kNamed2, and form 1 is the second of his
    // recorded forms.
    EXPECT_EQ(int32_t(name->offset), audspeech.players[1].offset[1]);
    // A team out of range names nobody.
    EXPECT_EQ(AUD_playeventfor(-1, 2, kTeamFirst, 0, 1), 0);
}

TEST_F(SpeechSentence, ATwoTeamLineWithoutTheSecondNameIsDroppedAndEarlierLinesKeepTheirClips)
{
    // Set before up(), because the names are looked up while the speech files load. A name that
    // isn't found leaves -1 as its offset.
    views[1].nameSpeech = 99;   // nobody recorded it
    up();
    EXPECT_EQ(audspeech.teamoffset[1][1], -1);
    ASSERT_EQ(AUD_playeventfor(-1, 0, kTeamFirst, 0, 1), 1);
    // The refusal comes after an earlier line is already waiting. That line must keep its two
    // elements, and the free list must be short by exactly those two, so a chain given up halfway
    // hands back what it took.
    EXPECT_EQ(AUD_playevent(kTwoTeams, 0, 1), 0);
    EXPECT_EQ(sources(audspeech.pending), (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(audspeech.freelist.count, SPEECH_ELEMENTS - 2);
    // The first team's name may be left out; the second's never.
    aev.skipFirstTeam = 1;
    EXPECT_EQ(AUD_playevent(kTwoTeams, 0, 1), 0);
    views[1].nameSpeech = uint16_t(kAway);
    // The names are read only at loading, so the corrected team needs a full unload and reload.
    AUD_speechfree();
    up();
    aev.skipFirstTeam = 1;
    ASSERT_EQ(AUD_playevent(kTwoTeams, 0, 1), 1);
    // The line and one name: with the first team skipped only the second is said, where the full
    // chain would be 0, 1, 1.
    EXPECT_EQ(sources(audspeech.pending), (std::vector<uint32_t>{0, 1}));
}

TEST_F(SpeechSentence, APlayerWithoutANameDropsTheLinesThatNameHimWhilePlainLinesPlay)
{
    up();
    // A player without a recorded name gets no entry in the table, so the count is 2 and not 3.
    ASSERT_EQ(audspeech.playercount, 2) << "two of the three fielded players have names";
    EXPECT_EQ(AUD_playeventfor(int(kNameless), 0, kStitchFirst, 0, 1), 0);
    EXPECT_EQ(AUD_playeventfor(int(kNameless), 0, kPlayerAfter, 0, 1), 0);
    EXPECT_EQ(AUD_saynamealone(int(kNameless), 0), 0);
    EXPECT_EQ(audspeech.pending.count, 0);
    EXPECT_EQ(AUD_playeventfor(int(kNameless), 0, kPlain, 0, 1), 1);
    EXPECT_EQ(audspeech.pending.count, 1);
    // A player's name after a line only when the commentator is quiet.
    step();
    // Mode 1 queues other lines behind a playing one, but a line that ends with a player's name is
    // turned away. The same request is accepted when nothing plays.
    EXPECT_EQ(AUD_playeventfor(int(kNamed), 0, kPlayerAfter, 0, 1), 0);
    EXPECT_EQ(AUD_saynamealone(int(kNamed), 1), 0);
    EXPECT_EQ(AUD_saynamealone(int(kNamed), 2), 1) << "a stitched name flushes";
}

TEST_F(SpeechSentence, TheLaterSeasonFormsAreTakenOnceTheCompetitionIsPastHalfway)
{
    for (int progress = 0; progress < 2; ++progress) {
        matchsettings.compprogress = progress;
        up();
        // Clip j of team i is tone 20 + 5i + j; all clips are alike in size.
        uint32_t each = audspeech.teamlength[0][0];
        // The first clip kept for a team is its form 0 in the first half of the competition and
        // form 2 after it. The third clip kept is form 4 in both.
        int k = progress ? 2 : 0;
        EXPECT_EQ(audspeech.teamoffset[0][0], 0);
        // Three clips are kept for each team, packed one after another, so the second team's third
        // clip is the sixth and starts at 5 * each.
        EXPECT_EQ(audspeech.teamoffset[1][2], int32_t(5 * each));
        std::vector<uint8_t> str;
        {
            FILE* f = fopen((speechdir() + "FriendlyTeams.str").c_str(), "rb");
            ASSERT_NE(f, nullptr);
            // Two teams of five clips each make up the ten read here as the reference.
            str.resize(10 * each);
            ASSERT_EQ(fread(str.data(), 1, str.size(), f), str.size());
            fclose(f);
        }
        EXPECT_EQ(memcmp(audspeech.teambuf, str.data() + k * each, each), 0) << progress;
        EXPECT_EQ(memcmp(audspeech.teambuf + 2 * each, str.data() + 4 * each, each), 0) << progress;
        // Unloaded inside the loop, since the choice of forms is made while loading and the next
        // round needs it made afresh.
        AUD_speechfree();
    }
    matchsettings.compprogress = 0;
}

using SpeechDuck = SpeechTest;

TEST_F(SpeechDuck, TheMasterDucksWhileSpeechPlaysAndReturnsOneServiceAfterTheLastClip)
{
    up();
    // No ducking call yet: the engine's own times hold (1 s down, 2 s up).
    ASSERT_EQ(AUD_playevent(kPlain, 0, 1), 1);
    std::vector<std::string> log;
    audparts.crowdretarget = [](int t) { partlog.push_back("crowd " + std::to_string(t)); };
    audparts.chantretarget = [](int t) { partlog.push_back("chants " + std::to_string(t)); };
    // The first and last numbers are times in sixtieths of a second, turned into library ticks of
    // a hundredth: 30 becomes 50 and 90 becomes 150. The second is how far the master drops, from
    // 100 to 60.
    AUD_setspeechducking(30, 40, 20, 90);
    step();
    EXPECT_EQ(audsetup.masterTarget, 60u);
    EXPECT_EQ(audspeechflag, 1u);
    EXPECT_EQ(AUD_speechidle(), 0);
    int services = 0;
    // The loop ends with the service in which the last clip left the playing list. The master
    // comes back up only in the service after that.
    while (audspeech.playing.count && services < 400) {
        step();
        ++services;
    }
    ASSERT_EQ(audspeech.playing.count, 0);
    EXPECT_EQ(audsetup.masterTarget, 60u) << "still down in the service that saw the clip end";
    step();
    EXPECT_EQ(audsetup.masterTarget, 100u);
    EXPECT_EQ(audspeech.ducked, 0u);
    EXPECT_EQ(partlog, (std::vector<std::string>{"crowd 50", "chants 50", "crowd 150", "chants 150"}));
    EXPECT_GT(AUD_speechidle(), 0);
    AUD_clearspeechflag();
    EXPECT_EQ(AUD_speechflag(), 0u);
}

TEST_F(SpeechDuck, TheBoostRaisesTheSpeechStreamUpToTheTop)
{
    up();
    AUD_setoption(AUDCAT_COMMENTARY, 50);
    AUD_setspeechducking(60, 40, 30, 120);
    // Option 50 gives 63, and the boost of 30 percent adds 18, rounded down from 18.9, for a
    // volume of 81.
    EXPECT_EQ(SNDSTRM_get(audspeech.stream)->opts.vol, 63 + 63 * 30 / 100);
    AUD_setoption(AUDCAT_COMMENTARY, 100);
    // At full option the boost would give 127 + 38 = 165, so the volume is held at 127.
    EXPECT_EQ(SNDSTRM_get(audspeech.stream)->opts.vol, 127);
}

using SpeechFiles = SpeechTest;

TEST_F(SpeechFiles, ABadIndexLeavesSpeechOffWithALineNamingIt)
{
    Bytes good = index(events.offsets);
    // Copies the good image and overwrites a few bytes from a given place, so each case has just
    // one thing wrong.
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        Bytes b = good;
        for (size_t i = 0; i < bytes.size(); ++i)
            b[at + i] = bytes[i];
        return b;
    };
    // The places below follow the layout of the index: the event count at byte 20, from byte 24
    // four bytes for each of s clips, then two for each of e events, then the kind bytes. Numbers
    // are stored low byte first, so 0x49, 0x04 reads as 0x0449, which is 1097.
    size_t s = kClips, e = SPEECH_MINEVENTS;
    struct Case {
        const char* what;
        Bytes image;
    } cases[] = {
        {"truncated", Bytes(good.begin(), good.end() - 1)},
        {"too few events", with(20, {0x49, 0x04})},                       // 1097
        {"index falls", with(24 + 4 * s + 2 * 12, {5, 0})},
        {"index past the clips", with(24 + 4 * s + 2 * (e - 1), {10, 0})},
        {"kind 6", with(24 + 4 * s + 2 * e + 3, {6})},
        {"clip past the stream", with(24 + 4 * 2, {0xFF, 0xFF, 0xFF, 0})},
        {"header only", Bytes(good.begin(), good.begin() + 20)},
    };
    // A refused index must leave every call usable: requests and counts answer 0, and the
    // commentator counts as idle so that nothing waits for him.
    for (const Case& c : cases) {
        put("Newspeech.inf", c.image);
        testing::internal::CaptureStdout();
        AUD_speechinit();
        std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(audspeech.enabled, 0u) << c.what;
        EXPECT_NE(said.find("Newspeech.inf"), std::string::npos) << c.what << ": " << said;
        EXPECT_EQ(AUD_playevent(kPlain, 0, 1), 0) << c.what;
        EXPECT_EQ(AUD_eventsamples(kPlain), 0) << c.what;
        EXPECT_EQ(AUD_speechidle(), 1) << c.what;
        AUD_speechfree();
    }
    // The good index must load after all the refusals, which shows that none of them left
    // something behind.
    put("Newspeech.inf", good);
    up();
}

TEST_F(SpeechFiles, ABadNameTableLeavesOnlyThatSetOfNamesOff)
{
    MkSpeechStream dummy = mkspeech_stream({tone(1, 0.1)});
    // The three numbers are what should still be loaded. An intact set has two of each, so only
    // the set whose file is bad drops to 0.
    struct Case {
        const char* what;
        const char* file;
        Bytes image;
        int teams, players, stitches;
    } cases[] = {
        {"teams of four forms", "FriendlyTeams.off", mkspeech_names({kHome}, 4, {0, 1, 2, 3, 4}), 0, 2, 2},
        {"offsets fall", "FriendlyTeams.off", mkspeech_names({kHome}, 5, {0, 9, 5, 9, 9, 9}), 0, 2, 2},
        {"offsets missing", "players.off", mkspeech_names({kNamed, kNamed2}, 3, {0, 1, 2}), 2, 0, 2},
        {"no forms", "players.off", mkspeech_names({kNamed}, 0, {0}), 2, 0, 2},
        {"offset past the stream", "players.off", mkspeech_names({kNamed}, 1, {0, 0x7FFFFFFF}), 2, 0, 2},
        {"stitched past the stream", "stitched.off", mkspeech_stitched({kNamed}, {0x10000000}), 2, 2, 0},
        {"stitched cut short", "stitched.off", Bytes{9, 0, 0, 0, 100, 0}, 2, 2, 0},
    };
    for (const Case& c : cases) {
        Bytes keep;
        {
            FILE* f = fopen((speechdir() + c.file).c_str(), "rb");
            ASSERT_NE(f, nullptr);
            // Room for 1 MB is made first, then cut to the bytes actually read.
            keep.resize(1 << 20);
            keep.resize(fread(keep.data(), 1, keep.size(), f));
            fclose(f);
        }
        put(c.file, c.image);
        testing::internal::CaptureStdout();
        up();
        std::string said = testing::internal::GetCapturedStdout();
        EXPECT_NE(said.find(c.file), std::string::npos) << c.what << ": " << said;
        // A missing team has the offset -1, so each comparison adds 1 for a team whose first form
        // was loaded.
        EXPECT_EQ((audspeech.teamoffset[0][0] >= 0) + (audspeech.teamoffset[1][0] >= 0), c.teams) << c.what;
        EXPECT_EQ(audspeech.playercount, c.players) << c.what;
        EXPECT_EQ(audspeech.stitchcount, c.stitches) << c.what;
        EXPECT_EQ(AUD_playevent(kPlain, 0, 1), 1) << c.what << ": the commentary itself goes on";
        AUD_speechfree();
        // The intact file goes back before the next case, which would otherwise meet two bad
        // files.
        put(c.file, keep);
    }
}

TEST_F(SpeechFiles, ABadClipIsNotHeardAndTheNextOnePlays)
{
    // Clip 0 becomes a chunk of an impossible size.
    Bytes str = events.str;
    // Bytes 4 to 7 hold the chunk's size, low byte first, so it now reads 4.
    str[4] = 4;
    str[5] = str[6] = str[7] = 0;
    put("Newspeech.str", str);
    up();
    testing::internal::CaptureStdout();
    ASSERT_EQ(AUD_playevent(kPlain, 0, 1), 1);
    ASSERT_EQ(AUD_playevent(kThree, 0, 1), 1);
    // A single service drops the bad clip and goes on to start the next one, so one clip plays and
    // none is left waiting.
    step();
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("refused"), std::string::npos) << said;
    EXPECT_EQ(audspeech.playing.count, 1);
    EXPECT_EQ(audspeech.pending.count, 0);
    untilquiet();
}

TEST_F(SpeechFiles, DisableSpeechOrAMissingIndexLeavesTheEngineWithoutLines)
{
    // The files are all in place here, so the switch alone keeps speech off. It is cleared again
    // before the index is removed, so that the second part depends only on the missing file.
    audsoundoff = SOUNDOFF_SPEECH;
    AUD_speechinit();
    EXPECT_EQ(audspeech.enabled, 0u);
    audsoundoff = 0;
    std::remove((speechdir() + "Newspeech.inf").c_str());
    testing::internal::CaptureStdout();
    AUD_speechinit();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Newspeech.inf"), std::string::npos);
    EXPECT_EQ(audspeech.enabled, 0u);
    // Without a loaded index there is nothing to point to, so callers have to expect null.
    EXPECT_EQ(AUD_speechindex(), nullptr);
}

} // namespace
