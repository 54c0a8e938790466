// The command file: keywords, values, rejections and the weather tables.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "system/arena.h"
#include "system/cmdfile.h"
#include "system/matchset.h"
#include "system/settings.h"
#include "testutil.h"

namespace {

using testutil::TempDir;
using testutil::writefile;

// What the hooks were handed, in order.
std::vector<std::string> calls;
void record(const std::string& s) { calls.push_back(s); }

// The parser writes to global settings and calls global hooks, so each test must start from known
// values. GoogleTest builds a new fixture for each test, and the constructor puts the globals back
// to the same start.
struct CmdFileTest : ::testing::Test {
    CmdFileTest()
    {
        SETUP_init3doptions();
        matchsettings = MatchSettings{};
        SETUP_defaults();
        // Zeroed by hand after SETUP_defaults, so that a check such as networkrole == 2 can only
        // be met by what the parse stored.
        gamesettings.networkrole = gamesettings.multiplayer = gamesettings.competition = gamesettings.round = 0;
        gamesettings.linkasked = 0;
        gamesettings.nametest = 0;
        // 7 is a marker. Accepting the opening token sets the index to -1, so a 7 still standing
        // after a parse shows that the text was turned away at its first token.
        matchsettings.stadiumindex = 7;
        matchsettings.weather = 0;
        // The list is global and would otherwise still hold what the previous test recorded.
        calls.clear();
        // The lambdas are matched to the hooks by position, so their order must follow the member
        // order of CmdFileHooks. Several share the signature void(int), so two swapped entries
        // would still compile; the texts they record are what tells them apart.
        cmdfilehooks = CmdFileHooks{
            [](uint32_t bit) { record("soundoff " + std::to_string(bit)); },
            [](int on) { record("femouse " + std::to_string(on)); },
            [](int on) { record("gfxreplace " + std::to_string(on)); },
            [](const char* s) { record(std::string("dial ") + s); },
            [](int port) { record("port " + std::to_string(port)); },
            [](int pad, int side) { record("side " + std::to_string(pad) + " " + std::to_string(side)); },
            []() { record("nametest"); },
            [](int on) { record("dpad " + std::to_string(on)); },
            [](int v, int side) { record("sidestats " + std::to_string(v) + " " + std::to_string(side)); },
        };
    }
    // Empties the hooks again, so that code run after this test does not go on recording into
    // calls.
    ~CmdFileTest() override { cmdfilehooks = CmdFileHooks{}; }

    int parse(const std::string& body, bool wrap = true)
    {
        std::string text = wrap ? "[QRM_COMMAND_FILE]\n" + body + "\n[/QRM_COMMAND_FILE]\n" : body;
        return SETUP_parsecommandfile(text.data(), text.size());
    }
};

TEST_F(CmdFileTest, OnlyTheOpeningTokenChangesTheStadiumIndex)
{
    EXPECT_EQ(parse("[QRM_COMMAND_FILE]", false), 1);
    EXPECT_EQ(matchsettings.stadiumindex, -1);
    EXPECT_EQ(gamesettings.gamemode, GAMEMODE_FE);
    EXPECT_TRUE(calls.empty());
    matchsettings.stadiumindex = 7;
    // Blanks, tabs and line ends ahead of the opening token are skipped.
    EXPECT_EQ(parse("\r\n\t [QRM_COMMAND_FILE]", false), 1);
    // The token must match in case and as a whole word: the trailing x makes a different token,
    // and a valid keyword does not stand in for it.
    for (const char* bad : {"", "[qrm_command_file]", "GAMEMODE: GAME", "[QRM_COMMAND_FILE]x"}) {
        // Set again for each text, so one wrongly accepted text cannot spoil the checks of those
        // after it.
        matchsettings.stadiumindex = 7;
        EXPECT_EQ(parse(bad, false), 0) << bad;
        EXPECT_EQ(matchsettings.stadiumindex, 7) << bad;
    }
}

TEST_F(CmdFileTest, LastTokenRunsToTheEndOfTheText)
{
    // No NUL and no delimiter after the last value.
    std::string s = "[QRM_COMMAND_FILE] GAMEMODE: GAME";
    // A std::string keeps a NUL behind its last character, which would hide a parser that reads
    // past the given length. A vector holds just the characters themselves.
    std::vector<char> text(s.begin(), s.end());
    EXPECT_EQ(SETUP_parsecommandfile(text.data(), text.size()), 1);
    EXPECT_EQ(gamesettings.gamemode, GAMEMODE_GAME);
    // Leaves "[QRM_COMMA", a cut opening token. Shrinking a vector does not move its storage, so
    // the parser has to go by the size it is given to see the cut.
    text.resize(10);
    EXPECT_EQ(SETUP_parsecommandfile(text.data(), text.size()), 0);
}

// One text for the parser, the result it must give and a condition on the settings afterwards. For
// a refused value the condition mostly shows that the default is still there.
struct ValueCase {
    const char* body;
    int result;
    std::function<bool()> check;
};

// Repeated keywords do not behave alike. After DISPLAY: D3D, GAMEMODE: GAME or NETWORK: HOST, a
// following GLIDE, MENU or NONE changes nothing, while WEATHER_SUNNY after WEATHER_RAIN takes
// over.
TEST_F(CmdFileTest, KeywordsAndTheirValues)
{
    // These must be references to the globals: the checks run after the parse and have to see what
    // it stored, not a copy from before the loop.
    auto& S = gamesettings;
    auto& M = matchsettings;
    // Team numbers are cut to 16 bits before they are judged: 65537 becomes 1 and is taken, 65536
    // becomes 0 and is refused just as 0 is, leaving the defaults 4 and 32. Scale factors are
    // percentages stored as fractions, so 50 gives 0.5f, and 101 is refused. Near the end,
    // DISPLAY: swallows the closing token as its value, so reading goes on and GAMEMODE: GAME
    // still counts, whereas a closing token in keyword position ends the reading before the bad
    // HALF_MINUTES: 99.
    const ValueCase cases[] = {
        {"DISPLAY: VOODOO", 1, [&] { return S.displaykind == DISPLAY_VOODOO; }},
        {"DISPLAY: SOFTTRI", 1, [&] { return S.displaykind == DISPLAY_SOFTTRI; }},
        {"DISPLAY: D3D DISPLAY: GLIDE", 1, [&] { return S.displaykind == DISPLAY_D3D; }},
        {"GAMESPEED: FASTEST", 1, [&] { return S.gamespeed == SPEED_FASTEST; }},
        {"GAMESPEED: fast", 0, [&] { return S.gamespeed == SPEED_FAST; }},
        {"GAMEMODE: TRAINING_PK", 1, [&] { return S.gamemode == GAMEMODE_TRAINING_PK; }},
        {"GAMEMODE: GAME GAMEMODE: MENU", 1, [&] { return S.gamemode == GAMEMODE_GAME; }},
        {"STADIUM: Riverside_Park", 1, [&] { return !strcmp(S.stadiumname, "Riverside_Park") && S.stadiumnamed; }},
        {"HOME_TEAM_ID: 12 AWAY_TEAM_ID: 65537", 1,
         [&] { return S.hometeam == 12 && S.awayteam == 1 && M.stadiumindex == -1; }},
        {"HOME_TEAM_ID: 0", 0, [&] { return S.hometeam == 4; }},
        {"AWAY_TEAM_ID: 65536", 0, [&] { return S.awayteam == 32; }},
        {"HOME_TEAM_ID: abc", 0, [&] { return S.hometeam == 4; }},
        {"HALF_MINUTES: 0", 1, [&] { return S.halflength == 0; }},
        {"HALF_MINUTES: 16", 0, [&] { return S.halflength == 3; }},
        {"REFEREE_STRICTNESS: 100", 1, [&] { return S.refstrictness == 100; }},
        {"REFEREE_STRICTNESS: 0", 0, [&] { return S.refstrictness == 50; }},
        {"BOOKINGS_OFF OFFSIDES_OFF INJURIES_OFF", 1,
         [&] { return S.bookings == 0 && S.offsides == 0 && S.injuries == 0; }},
        {"DISABLE_POPUPS DISABLE_MOVIES DISABLE_REPLAYS", 1,
         [&] { return S.popups == 0 && S.moviesdisabled == 1 && S.replaysdisabled == 1; }},
        {"PLAY_AUDIO USE_OOPS USE_DINPUT USE_SKELETONS SHOW_TEXTURE_PAGES DISABLE_SHADOWS", 1,
         [&] { return S.playaudiocd == 1 && S.cutscenes == 1; }},
        {"DAY_TIME_MATCH NO_LIGHT_MAPS", 1,
         [&] { return M.dayornight == 0 && S.lightmapson == 0 && S.lightmaplevel == 0; }},
        {"WEATHER_SNOW", 1, [&] { return M.weather == WEATHER_SNOW; }},
        {"WEATHER_RAIN WEATHER_SUNNY", 1, [&] { return M.weather == WEATHER_SUNNY; }},
        {"PRACTICE_PLAYERS_HOME: 11 PRACTICE_PLAYERS_AWAY: 1", 1, [] { return true; }},
        {"PRACTICE_PLAYERS_HOME: 5 PRACTICE_PLAYERS_AWAY: 12", 0, [] { return true; }},
        {"NETWORK: CLIENT MULTIPLAYER: SERIAL", 1,
         [&] { return S.networkrole == 2 && S.multiplayer == 2 && S.linkasked == 1; }},
        {"NETWORK: HOST NETWORK: NONE MULTIPLAYER: IPX", 1,
         [&] { return S.networkrole == 1 && S.multiplayer == 3 && S.linkasked == 1; }},
        {"MULTIPLAYER: NONE", 1, [&] { return S.multiplayer == 0 && S.linkasked == 0; }},
        {"COMPETITION: WORLD_CHAMP ROUND: SEMI_LEG2", 1, [&] { return S.competition == 3 && S.round == 8; }},
        {"COMPETITION: FRIENDLY ROUND: FIRST", 1, [&] { return S.competition == 5 && S.round == 0; }},
        {"PM_RSCALE_FACTOR: 50 PM_GSCALE_FACTOR: 0 PM_BSCALE_FACTOR: 100", 1,
         [&] { return S.pmscale[0] == 0.5f && S.pmscale[1] == 0.0f && S.pmscale[2] == 1.0f; }},
        {"PM_GSCALE_FACTOR: 101", 0, [&] { return S.pmscale[1] == 1.0f; }},
        {"WRITE_NETWORK_PACKETS READ_NETWORK_PACKETS", 1, [&] { return S.writepackets && S.readpackets; }},
        {"DIFFICULTY: PRO", 1, [&] { return S.difficulty == DIFFICULTY_PRO; }},
        {"DIFFICULTY: EXPERT", 0, [&] { return S.difficulty == DIFFICULTY_NOVICE; }},
        {"POWERBARCROSSES: ON GAMEMODE: GAME", 1, [&] { return S.gamemode == GAMEMODE_GAME; }},
        {"SIDE_STATS_HOME: 16", 0, [] { return calls.empty(); }},
        {"UNKNOWN_KEYWORD", 0, [] { return true; }},
        {"gamemode: GAME", 0, [&] { return S.gamemode == GAMEMODE_FE; }},
        // What came before a rejection stays; nothing after it is applied.
        {"DISABLE_MOVIES HALF_MINUTES: 99 DISABLE_POPUPS", 0,
         [&] { return S.moviesdisabled == 1 && S.popups == 1; }},
        // A value-taking keyword at the very end has nothing to read.
        {"[QRM_COMMAND_FILE] GAMESPEED:", 0, [] { return true; }},
        {"[QRM_COMMAND_FILE] DISPLAY: [/QRM_COMMAND_FILE] GAMEMODE: GAME", 1,
         [&] { return S.gamemode == GAMEMODE_GAME; }},
        {"[QRM_COMMAND_FILE] DISABLE_MOVIES [/QRM_COMMAND_FILE] HALF_MINUTES: 99", 1,
         [&] { return S.moviesdisabled == 1; }},
    };
    // The fixture is built once for the whole table, so each round repeats its resets. Without
    // them a setting from an earlier case could satisfy a later check, and calls.empty() would
    // depend on the order of the cases.
    for (const ValueCase& c : cases) {
        SETUP_defaults();
        S.networkrole = S.multiplayer = S.competition = S.round = S.linkasked = 0;
        M.stadiumindex = 7;
        M.weather = 0;
        calls.clear();
        // A body that brings its own opening token goes in unchanged; a second one in front would
        // be read as a keyword.
        bool wrap = strncmp(c.body, "[QRM", 4) != 0;
        // Some refusals print a message. It is swallowed here, as MessagesOfRejectedValues checks
        // the wording.
        testing::internal::CaptureStdout();
        EXPECT_EQ(parse(c.body, wrap), c.result) << c.body;
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(c.check()) << c.body;
    }
}

TEST_F(CmdFileTest, StadiumNameFitsItsField)
{
    // 255 characters is the longest name taken. One more and the name is refused whole rather than
    // cut, with stadiumnamed left at 0.
    std::string longest(255, 's');
    EXPECT_EQ(parse("STADIUM: " + longest), 1);
    EXPECT_EQ(std::string(gamesettings.stadiumname), longest);
    // Clears the name just stored, so the empty name checked below tells of the refused parse.
    SETUP_defaults();
    EXPECT_EQ(parse("STADIUM: " + longest + "s"), 0);
    EXPECT_STREQ(gamesettings.stadiumname, "");
    EXPECT_EQ(gamesettings.stadiumnamed, 0u);
}

TEST_F(CmdFileTest, MessagesOfRejectedValues)
{
    // Unknown words for speed, difficulty and DPADSHOTS print a message of their own. A number out
    // of range and an unknown keyword are refused with nothing on standard output.
    struct Case {
        const char* body;
        const char* message;
    } cases[] = {
        {"GAMESPEED: SLOW", "Unknown speed setting\n"},
        {"DIFFICULTY: EASY", "Unknown difficulty setting\n"},
        {"DPADSHOTS: MAYBE", "Unknown DPadShots setting\n"},
        {"HALF_MINUTES: -1", ""},
        {"NOT_A_KEYWORD", ""},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(parse(c.body), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message) << c.body;
    }
}

// A file cut short or otherwise wrong says which line and what is wrong
// with it (read from a file, before the caller's "Invalid command line");
// one without its closing token is read to its end and says so.
TEST_F(CmdFileTest, WhatIsWrongNamesTheLine)
{
    struct Case {
        const char* text;
        int result;
        // The expected text of SETUP_commandfileproblem. It may be set although the result is 1: a
        // missing closing token is reported, but the settings are still accepted.
        const char* problem;
    } cases[] = {
        {"[QRM_COMMAND_FILE]\nGAMEMODE: GAME\nHALF_MINU", 0, "line 3: unknown keyword 'HALF_MINU'"},
        {"[QRM_COMMAND_FILE]\nGAMEMODE: GAME\n\nHALF_MINUTES:\n", 0, "line 4: HALF_MINUTES: ends the file without its value"},
        {"[QRM_COMMAND_FILE]\nHALF_MINUTES: 99\n[/QRM_COMMAND_FILE]\n", 0, "line 2: HALF_MINUTES: does not take '99'"},
        {"[QRM_COMM", 0, "it does not begin with [QRM_COMMAND_FILE]"},
        {"[QRM_COMMAND_FILE]\nGAMEMODE: GAME\n", 1, "it ends without [/QRM_COMMAND_FILE]: read to its end"},
        {"[QRM_COMMAND_FILE]\nGAMEMODE: GAME\n[/QRM_COMMAND_FILE]\n", 1, ""},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(parse(c.text, false), c.result) << c.text;
        testing::internal::GetCapturedStdout();
        // The problem belongs to the latest parse. The last case follows one that left a text
        // behind, and so shows that a complete file empties it.
        EXPECT_STREQ(SETUP_commandfileproblem(), c.problem) << c.text;
    }
    TempDir dir;
    // SETUP_readcommandfile takes its text buffer from the arena, so the arena must be reserved
    // before the call.
    ARENA_reserve(1 << 20);
    writefile(dir / "cut.cmd", cases[1].text);
    testing::internal::CaptureStdout();
    // Reading from a file prints the problem itself, with the path in front, where the plain parse
    // above just keeps it for asking.
    EXPECT_EQ(SETUP_readcommandfile((dir / "cut.cmd").c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              dir / "cut.cmd" + ": line 4: HALF_MINUTES: ends the file without its value\n");
    ARENA_reserve(0);
}

TEST_F(CmdFileTest, SettingsOwnedElsewhereGoThroughTheHooks)
{
    EXPECT_EQ(parse("DISABLE_AUDIO DISABLE_SPEECH DISABLE_SOUND_FX DISABLE_CROWD DISABLE_CHANTS\n"
                    "NO_MOUSE USE_GFX_REPLACE MODEMTODIAL: 0123456 MODEMTODIAL: NONE\n"
                    "CONTROLLER1_SIDE: HOME CONTROLLER2_SIDE: AWAY CONTROLLER3_SIDE: NONE CONTROLLER4_SIDE: LEFT\n"
                    "COMM_PORT: 1 COMM_PORT: NONE COMM_PORT: 4 ENABLE_NAME_TESTBED\n"
                    "DPADSHOTS: ON DPADSHOTS: OFF SIDE_STATS_HOME: 0 SIDE_STATS_AWAY: 15"),
              1);
    // The file counts ports and controllers from 1, the hooks from 0: COMM_PORT: 4 arrives as port
    // 3 and CONTROLLER2_SIDE: AWAY as side 1 1. The number to dial stays text and keeps its
    // leading zero. NONE for the modem, port or side makes no call, and neither does the unknown
    // side LEFT, which does not fail the parse either.
    std::vector<std::string> expect = {
        "soundoff 1", "soundoff 2", "soundoff 4", "soundoff 8", "soundoff 16", "femouse 0", "gfxreplace 1",
        "dial 0123456", "side 0 0", "side 1 1", "port 0", "port 3", "nametest", "dpad 1", "dpad 0",
        "sidestats 0 0", "sidestats 15 1"};
    EXPECT_EQ(calls, expect);
    // The parser stores this setting itself besides calling the hook, which does no more than
    // record.
    EXPECT_EQ(gamesettings.nametest, 1u);
    // Without hooks the settings are dropped quietly.
    cmdfilehooks = CmdFileHooks{};
    EXPECT_EQ(parse("DISABLE_AUDIO NO_MOUSE MODEMTODIAL: 1 CONTROLLER1_SIDE: HOME COMM_PORT: 2 "
                    "ENABLE_NAME_TESTBED DPADSHOTS: ON SIDE_STATS_HOME: 3 USE_GFX_REPLACE"),
              1);
}

TEST_F(CmdFileTest, WeatherTablesTakeTheRestOfTheLine)
{
    auto& M = matchsettings;
    // A table ends with its line, not at the next keyword. The first line therefore gives 12
    // numbers plus the two words GAMEMODE: and GAME, 14 entries in all. A word that is no number
    // still takes up an entry, whose old value stays.
    EXPECT_EQ(parse("WEATHER_NDROPS_TABLE 1 2 3 4 5 6 7 8 9 10 11 12 GAMEMODE: GAME\n"
                    "WEATHER_SPEED_TABLE 5 x 7\r\n"
                    "WEATHER_WET_TABLE\n"
                    "\n"
                    "  33 44\n"
                    "WEATHER_WIND_TABLE 1,2 3,4 5 ,6\n"
                    "GAMEMODE: TRAINING"),
              1);
    // Everything on the line is table, even what looks like a keyword.
    ASSERT_EQ(M.ndropscount, 14);
    EXPECT_EQ(M.ndrops[11], 12);
    EXPECT_EQ(M.ndrops[12], 0);   // "GAMEMODE:" is no number: entry kept as it was
    // The carriage return before the line end does not count as a fourth entry.
    EXPECT_EQ(M.speedscount, 3);
    EXPECT_EQ(M.speeds[0], 5);
    EXPECT_EQ(M.speeds[1], 10);   // kept
    EXPECT_EQ(M.speeds[2], 7);
    EXPECT_EQ(M.wetnesscount, 2);   // the keyword ended its line: the next non-empty one
    EXPECT_EQ(M.wetness[0], 33);
    EXPECT_EQ(M.wetness[1], 44);
    // Wind entries are split at blanks and hold two numbers joined by a comma, so the line reads
    // as 1,2 then 3,4 then 5 then ,6.
    ASSERT_EQ(M.windcount, 4);
    EXPECT_EQ(M.wind[0][0], 1);
    EXPECT_EQ(M.wind[0][1], 2);
    EXPECT_EQ(M.wind[1][1], 4);
    EXPECT_EQ(M.wind[2][0], 5);
    EXPECT_EQ(M.wind[2][1], 50);   // a lone number fills the first word only
    EXPECT_EQ(M.wind[3][0], 50);   // ",6" is no number
    // Reading returns to keywords on the line after a table, so this GAMEMODE: counts where the
    // one on the first table's line did not.
    EXPECT_EQ(gamesettings.gamemode, GAMEMODE_TRAINING);
}

TEST_F(CmdFileTest, WeatherTableLimits)
{
    auto& M = matchsettings;
    std::string many = "WEATHER_NDROPS_TABLE";
    // Offers more numbers than a table holds. The surplus is dropped without failing the parse,
    // and the count stops at MATCH_WEATHERMAX.
    for (int i = 1; i <= 30; i++)
        many += " " + std::to_string(i);
    EXPECT_EQ(parse(many), 1);
    EXPECT_EQ(M.ndropscount, MATCH_WEATHERMAX);
    EXPECT_EQ(M.ndrops[19], 20);
    EXPECT_EQ(M.speedscount, 7);   // the next table is untouched
    // A line longer than the work buffer is cut; the rest of it is skipped.
    std::string longline = "WEATHER_WET_TABLE " + std::string(195, ' ') + "1 2 3 4 5 6\nGAMEMODE: GAME";
    // Behind the keyword come 196 blanks, so 1 is the 197th character and 2 the 199th. The 3 would
    // be the 201st and lies beyond the cut, which leaves two entries. GAMEMODE: on the next line
    // shows that the skipped rest was not taken for keywords.
    EXPECT_EQ(parse(longline), 1);
    EXPECT_EQ(M.wetnesscount, 2);
    EXPECT_EQ(gamesettings.gamemode, GAMEMODE_GAME);
    // A table keyword at the end of the text reads nothing.
    EXPECT_EQ(parse("[QRM_COMMAND_FILE] WEATHER_SPEED_TABLE", false), 1);
    EXPECT_EQ(M.speedscount, 7);
    // A shorter table brings the count down from 7 to 1; the old length does not linger.
    EXPECT_EQ(parse("WEATHER_SPEED_TABLE 9"), 1);
    EXPECT_EQ(M.speedscount, 1);
}

TEST_F(CmdFileTest, ReadFromAFile)
{
    TempDir dir;
    ARENA_reserve(1 << 20);
    testing::internal::CaptureStdout();
    EXPECT_EQ(SETUP_readcommandfile((dir / "none.txt").c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR - FILE " + (dir / "none.txt") + " NOT FOUND\n");
    // Written as Match.TXT and opened as match.txt: the file must be found whatever the case of
    // its name, even on a file system that tells the two apart.
    writefile(dir / "Match.TXT", "[QRM_COMMAND_FILE]\nGAMEMODE: GAME\nHOME_TEAM_ID: 9\n[/QRM_COMMAND_FILE]\n");
    EXPECT_EQ(SETUP_readcommandfile((dir / "match.txt").c_str()), 1);
    EXPECT_EQ(gamesettings.gamemode, GAMEMODE_GAME);
    EXPECT_EQ(gamesettings.hometeam, 9);
    // The text buffer went back to the arena.
    EXPECT_EQ(ARENA_block(0).inuse, 0);
    // The text ends at a NUL byte, as any text does.
    writefile(dir / "nul.txt", std::string("[QRM_COMMAND_FILE] DISABLE_MOVIES\0 BAD_KEYWORD", 46));
    // A result of 1 shows that BAD_KEYWORD behind the NUL was not read, since an unknown keyword
    // would give 0. The length of 46 given above is what keeps the NUL and the text after it in
    // the string.
    EXPECT_EQ(SETUP_readcommandfile((dir / "nul.txt").c_str()), 1);
    ARENA_reserve(0);
}

} // namespace
