// The shell's start-up files from the sample data generator, read back by
// the shell's own readers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cmn/shape.h"
#include "platform/input_script.h"
#include "platform/keys.h"
#include "system/cmdfile.h"
#include "system/gamefile.h"
#include "system/regopts.h"
#include "system/settings.h"
#include "sampledata.h"
#include "testutil.h"
#include "win/madplay.h"

namespace {

uint32_t rd32(const std::string& b, size_t at)
{
    return (uint8_t)b[at] | (uint8_t)b[at + 1] << 8 | (uint8_t)b[at + 2] << 16 | (uint32_t)(uint8_t)b[at + 3] << 24;
}

void startupfiles(const std::string& out)
{
    const std::string olddir = std::filesystem::current_path();
    std::filesystem::current_path(out);
    installflags = InstallFlags{1, 1, 1, 1, 1, 1, 1};
    SETUP_init3doptions();
    SETUP_defaults();
    gamesettings.software = 0;
    gamesettings.skydome = 0;
    SETUP_read3doptions();
    EXPECT_EQ(gamesettings.software, 1u);
    EXPECT_EQ(gamesettings.skydome, 1u);
    EXPECT_EQ(gamesettings.shadows, 1u);
    EXPECT_EQ(gamesettings.texdetail, 1u);

    const CmdFileHooks saved = cmdfilehooks;
    cmdfilehooks = CmdFileHooks{};
    EXPECT_EQ(SETUP_readcommandfile("match.cmd"), 1);
    cmdfilehooks = saved;
    std::filesystem::current_path(olddir);
    EXPECT_EQ(gamesettings.gamemode, (uint32_t)GAMEMODE_GAME);
    EXPECT_EQ(gamesettings.displaykind, (uint32_t)DISPLAY_SOFTTRI);
    EXPECT_NE(gamesettings.hometeam, 0);
    EXPECT_NE(gamesettings.awayteam, 0);
    EXPECT_NE(gamesettings.hometeam, gamesettings.awayteam);
    EXPECT_EQ(gamesettings.moviesdisabled, 0u);   // the intro plays

    // make run-match's player: every five seconds of game time, through both
    // halves and their statistics, a Return press and 2.5 seconds later a B
    // press (the keyboard pad's first button, which confirms the match's
    // panels; Return is no button inside a match).
    plat::InputScript script;
    std::string err;
    ASSERT_TRUE(plat::inputscript_load(out + "/input/match.txt", script, err)) << err;
    ASSERT_GE(script.events.size(), 4u * 12 * 2);
    EXPECT_EQ(script.events[0].ms, 10000u);
    EXPECT_EQ(script.events[0].kind, plat::SCR_KEY);
    EXPECT_EQ(script.events[0].a, plat::DIK_RETURN);
    EXPECT_EQ(script.events[2].ms - script.events[0].ms, 2500u);
    EXPECT_EQ(script.events[2].a, 0x30) << "B";
    EXPECT_EQ(script.events[4].ms - script.events[0].ms, 5000u);

    // The training file: the practice drill between the same two teams,
    // left with Q (held half a second) from a minute of game time on.
    const uint32_t home = gamesettings.hometeam, away = gamesettings.awayteam;
    std::filesystem::current_path(out);
    cmdfilehooks = CmdFileHooks{};
    EXPECT_EQ(SETUP_readcommandfile("training.cmd"), 1);
    cmdfilehooks = saved;
    std::filesystem::current_path(olddir);
    EXPECT_EQ(gamesettings.gamemode, (uint32_t)GAMEMODE_TRAINING);
    EXPECT_EQ(gamesettings.hometeam, home);
    EXPECT_EQ(gamesettings.awayteam, away);
    ASSERT_TRUE(plat::inputscript_load(out + "/input/training.txt", script, err)) << err;
    ASSERT_GE(script.events.size(), 4u);
    EXPECT_EQ(script.events[0].ms, 60000u);
    EXPECT_EQ(script.events[0].kind, plat::SCR_KEY);
    EXPECT_EQ(script.events[0].a, 0x10) << "Q";
    EXPECT_EQ(script.events[1].ms - script.events[0].ms, 500u) << "the key comes up";
    EXPECT_EQ(script.events[2].ms - script.events[0].ms, 5000u);
}

void introfiles(const std::string& out)
{
    // The intro: sound chunks ahead of a first key frame of 320 x 240 at
    // 25 frames a second; a key frame a second, predicted and disposable
    // frames between; its sound ends with the request.
    const std::string intro = testutil::readfile(out + "/data/video/vz_sting.mad");
    std::vector<std::string> ids;
    size_t soundbytes = 0, firstvideo = std::string::npos;
    for (size_t at = 0; at + 8 <= intro.size();) {
        const uint32_t size = rd32(intro, at + 4);
        ASSERT_GE(size, 8u);
        ASSERT_LE(at + size, intro.size());
        const std::string id = intro.substr(at, 4);
        if (id.rfind("MAD", 0) == 0) {
            if (firstvideo == std::string::npos)
                firstvideo = at;
            ids.push_back(id);
        } else if (id == "SCDl") {
            soundbytes += size;
        }
        at += size;
    }
    ASSERT_EQ(ids.size(), 100u);
    EXPECT_EQ(intro.substr(0, 4), "SCHl");
    ASSERT_NE(firstvideo, std::string::npos);
    EXPECT_EQ(rd32(intro, firstvideo + 12), 40u << 16);
    EXPECT_EQ(rd32(intro, firstvideo + 16), 320u | 240u << 16);
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(ids[i], i % 25 == 0 ? "MADk" : (i % 25) % 2 ? "MADm" : "MADe") << i;
    EXPECT_GT(soundbytes, 22050u * 4 * 3);   // 16-bit stereo for the whole sting
    EXPECT_EQ(intro.substr(intro.size() - 8, 4), "SCEl");
    EXPECT_TRUE(testutil::exists(out + "/data/video/complete.mad"));
    uint32_t id;
    const char* name;
    for (int i = 0; MAD_movieentry(i, &id, &name); ++i)
        EXPECT_TRUE(testutil::exists(out + ("/data/video/" + std::string(name) + ".mad"))) << name;
    // The legal screen: shape SC00, 640 x 480, 32 bits a pixel.
    std::string legal = testutil::readfile(out + "/artingame/fescreens/fsh/legalscreen.fsh");
    shapeimageadd(legal.data(), (uint32_t)legal.size());
    const SHAPEHDR* shape = findshape(legal.data(), "SC00");
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->width, 640);
    EXPECT_EQ(shape->height, 480);
    EXPECT_EQ(shapebpp(shape), 32);
    EXPECT_LE(shapebytes(shape), (int64_t)shapeimagerest(shape));
    shapeimageremove(legal.data());
}

TEST(MkdataShell, ReadersAcceptTheSampleFiles)
{
    const std::string out = testutil::sampledata();
    ASSERT_FALSE(out.empty());
    startupfiles(out);
    introfiles(out);
}

// The commentary's speech set stays within 25 MB with every line of the
// event table in its index.  It was 27.8 MB: every player's name is kept
// four times and every team's five, and the names were said as slowly as
// the lines.
TEST(MkdataSpeech, TheSetKeepsWithin25MbWithEveryLine)
{
    const std::string out = testutil::sampledata();
    ASSERT_FALSE(out.empty());
    const std::filesystem::path dir = std::filesystem::path(out) / "data/audio/speech";
    uintmax_t bytes = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        bytes += e.file_size();
    EXPECT_LE(bytes, 25000000u);
    // The index: 20 bytes, the event count, the clip count, then the
    // clips' offsets and every event's first clip (and the end).
    const std::string inf = testutil::readfile((dir / "Newspeech.inf").string());
    ASSERT_GE(inf.size(), 24u);
    const uint32_t events = (uint8_t)inf[20] | (uint8_t)inf[21] << 8, clips = (uint8_t)inf[22] | (uint8_t)inf[23] << 8;
    EXPECT_EQ(events, 1098u) << "1097 events and the end";
    ASSERT_GE(inf.size(), 24u + 4u * clips + 2u * events);
    const size_t index = 24 + 4 * size_t(clips);
    for (uint32_t e = 0; e + 1 < events; ++e) {
        const int first = (uint8_t)inf[index + 2 * e] | (uint8_t)inf[index + 2 * e + 1] << 8;
        const int next = (uint8_t)inf[index + 2 * e + 2] | (uint8_t)inf[index + 2 * e + 3] << 8;
        EXPECT_GE(next - first, 1) << "event " << e << " has no line";
    }
}

} // namespace
