// The camera script: tokens, entries, bad and short entries with the
// debugger's warning, the words of the move and the view, numbers, the
// table kept between loads, a missing file, and the generated script.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "camfixture.h"
#include "cmn/fvec.h"
#include "match/pitch.h"
#include "mkdata/mkcamera.h"
#include "testutil.h"

namespace {

using camtest::CameraTest;

// Feeds camera scripts to the reader and checks what they leave in global state: the records in
// camrecords, the returned count and the warning on stderr. The first tests build lines with entry
// and hand them to parse, which runs CAM_parseScript alone. Others go through load or
// CAM_loadScript, which bring in the start values in camstate and the listeners in evtlisteners. A
// script writes only the records it names, so tests that need known contents set them first. The
// last two take the output of mkcamera_script and check its framing and geometry.
std::string entry(const std::string& key, const std::string& rest = "3 10 20 30 1 40 SWEEP 0.5 NONE")
{
    return key + " " + rest + "\n";
}

// Parses, returning what the debugger was told.
std::string parse(const std::string& text, int32_t* entries = nullptr)
{
    // gtest allows one stderr capture at a time, so a caller must not have its own open around
    // parse.
    testing::internal::CaptureStderr();
    // The length goes in beside the pointer, so text after an embedded zero byte is handed over
    // too, and it is the parser that stops there.
    const int32_t n = CAM_parseScript(text.data(), uint32_t(text.size()));
    if (entries)
        *entries = n;
    return testing::internal::GetCapturedStderr();
}

TEST_F(CameraTest, ScriptsReadEntriesUntilTheEndOrABadKey)
{
    const std::string warning = CAM_BADTOKEN;
    // An entry counts once all nine values are there: the one cut short has eight, lacks the view,
    // and brings a warning instead of a second entry. A bad key ends the reading, so the good
    // HALFTIME entry after the bad PENALTY is not counted. Running out of text between entries, or
    // meeting a zero byte there, is a silent end.
    struct Case {
        const char* what;
        std::string text;
        int32_t entries;
        std::string said;
    } cases[] = {
        {"nothing at all", "", 0, ""},
        {"only blanks", " \r\n\t,, \n", 0, ""},
        {"bad first token", entry("INPLAY:") + entry("CORNER:"), 0, warning},
        {"lower-case key", entry("corner:"), 0, warning},
        {"key without its colon", entry("CORNER"), 0, warning},
        {"two entries", entry("CORNER:") + entry("PENALTY:"), 2, ""},
        {"a bad key after one", entry("CORNER:") + entry("PENALTY") + entry("HALFTIME:"), 1, warning},
        {"cut short", entry("CORNER:") + "PENALTY: 1 2 3 4 5 6 SNAP 0.5", 1, warning},
        {"any separators", "HALFTIME:\t0,1\r\n2 ,3\t\t0 0 SNAP 1 X", 1, ""},
        {"ends at a zero byte", entry("CORNER:") + std::string(1, '\0') + entry("PENALTY:"), 1, ""},
    };
    for (const Case& c : cases) {
        // The table is cleared and n starts at -1, a count no case expects, so nothing left by the
        // case before can pass for this one's result.
        memset(camrecords, 0, sizeof camrecords);
        int32_t n = -1;
        EXPECT_EQ(parse(c.text, &n), c.said) << c.what;
        EXPECT_EQ(n, c.entries) << c.what;
    }
}

TEST_F(CameraTest, AnEntryOverwritesItsRecordWhole)
{
    // Both fields get nonzero values first, so finding 0 in them afterwards shows that parsing an
    // entry resets them.
    camrecords[CAM_CORNER].snapPending = 1;
    camrecords[CAM_CORNER].view = 7;
    // The values after the key are target, three offsets, offset mode, look height, move, damping
    // and view. 1e2 shows that an offset may carry an exponent, and FRONT is a valid view word
    // that a corner has to ignore.
    parse("CORNER: 24 -353.5 420 1e2 1 50 SNAP 0.85 FRONT\n");
    const CameraRecord& r = camrecords[CAM_CORNER];
    EXPECT_EQ(r.target, 24);
    EXPECT_FLOAT_EQ(r.offset[0], -353.5f);
    EXPECT_FLOAT_EQ(r.offset[1], 420.0f);
    EXPECT_FLOAT_EQ(r.offset[2], 100.0f);
    EXPECT_EQ(r.offsetMode, 1);
    EXPECT_EQ(r.lookHeight, 50);
    EXPECT_EQ(r.move, CAM_SNAP);
    EXPECT_EQ(r.snapPending, 0);
    EXPECT_FLOAT_EQ(r.damping, 0.85f);
    EXPECT_EQ(r.view, 0);   // only replay records have a view
}

TEST_F(CameraTest, ReplayViewsMoveWordsAndRepeatedKeys)
{
    // The order of entries matters, because an unknown move word repeats the move of the entry
    // before it: SLIDE in REPLAY3 follows the SNAP of REPLAY2 and becomes SNAP, while BOGUS comes
    // first and becomes SWEEP. REPLAY10 must land nine records past REPLAY1, and its unknown view
    // word SIDE gives 0.
    parse(entry("REPLAY1:", "25 0 1 2 1 0 BOGUS 0.8 BEHIND") + entry("REPLAY2:", "25 0 1 2 1 0 SNAP 0.8 FRONT") +
          entry("REPLAY3:", "25 0 1 2 1 0 SLIDE 0.8 front") + entry("REPLAY10:", "25 0 1 2 1 0 SWEEP 0.8 SIDE") +
          entry("REPLAY4:", "1 0 0 0 0 0 SWEEP 0 BEHIND") + entry("REPLAY4:", "2 0 0 0 0 0 SNAP 0 FRONT"));
    struct Case {
        int record, view, move, target;
    } cases[] = {
        {CAM_REPLAY1, CAM_BEHIND, CAM_SWEEP, 25},       // the first entry's unknown move: SWEEP
        {CAM_REPLAY1 + 1, CAM_FRONT, CAM_SNAP, 25},
        {CAM_REPLAY1 + 2, 0, CAM_SNAP, 25},             // "front" in lower case; the last move kept
        {CAM_REPLAY1 + 9, 0, CAM_SWEEP, 25},
        {CAM_REPLAY1 + 3, CAM_FRONT, CAM_SNAP, 2},      // the last of a key wins
    };
    for (const Case& c : cases) {
        EXPECT_EQ(camrecords[c.record].view, c.view) << c.record;
        EXPECT_EQ(camrecords[c.record].move, c.move) << c.record;
        EXPECT_EQ(camrecords[c.record].target, c.target) << c.record;
    }
}

TEST_F(CameraTest, NumbersAreReadUpToTheFirstOtherCharacter)
{
    // The same token can give two values, since an integer field stops at the point or the
    // exponent: -3.5e1 is -3 as an integer and -35 as a decimal. Values out of range are held at
    // the limit of the type, so 1e999 becomes the largest float, yet reads as 1 in an integer
    // field. A token that does not begin as a number gives 0, and that includes nan and -inf.
    struct Case {
        const char* token;
        int32_t integer;
        float decimal;
    } cases[] = {
        {"12abc", 12, 12.0f},       {"-3.5e1", -3, -35.0f},   {"abc", 0, 0.0f},       {"+7", 7, 7.0f},
        {"1e", 1, 1.0f},            {"nan", 0, 0.0f},         {"-inf", 0, 0.0f},      {".5", 0, 0.5f},
        {"99999999999", INT32_MAX, 99999999999.0f},            {"-99999999999", INT32_MIN, -99999999999.0f},
        {"1e999", 1, 3.4028235e38f}, {"0x10", 0, 0.0f},       {"-", 0, 0.0f},
    };
    for (const Case& c : cases) {
        const std::string t = c.token;
        // The token fills two integer fields, target and offset mode, and two decimal ones, the
        // first offset and the damping, so both readers are checked in two places from one line.
        parse("PENALTY: " + t + " " + t + " 0 0 " + t + " 0 SWEEP " + t + " NONE\n");
        const CameraRecord& r = camrecords[CAM_PENALTY];
        EXPECT_EQ(r.target, c.integer) << t;
        EXPECT_EQ(r.offsetMode, c.integer) << t;
        EXPECT_FLOAT_EQ(r.offset[0], c.decimal) << t;
        EXPECT_FLOAT_EQ(r.damping, c.decimal) << t;
    }
}

TEST_F(CameraTest, TheTableIsKeptBetweenLoads)
{
    load(entry("CORNER:") + entry("INPLAY5:", "0 -1700 680 0 0 40 SWEEP 0.85 NONE"));
    // Loading hooks the camera's listeners, so those of the first load come off before the second
    // load hooks them again.
    CAM_unhookEvents();
    load(entry("PENALTY:"));
    EXPECT_EQ(camrecords[CAM_CORNER].target, 3);
    EXPECT_EQ(camrecords[CAM_PENALTY].target, 3);
    // The in-play records count from CAM_INPLAY1, so INPLAY5 is four further on.
    EXPECT_FLOAT_EQ(camrecords[CAM_INPLAY1 + 4].offset[0], -1700.0f);
}

TEST_F(CameraTest, ABadScriptLeavesTheCameraOnTheBallStandingStill)
{
    testing::internal::CaptureStderr();
    load("NOTAKEY: 1 2 3 4 5 6 SNAP 1 X\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), CAM_BADTOKEN);
    // The OR is zero only if each of its operands is zero; the two floats are cut to whole numbers
    // first.
    for (const CameraRecord& r : camrecords)
        EXPECT_EQ(r.target | r.move | r.offsetMode | int32_t(r.damping) | int32_t(r.offset[1]), 0);
    matchball.position = {300, 0, -900};
    capture();
    camstate.eye[0] = 100;
    camstate.eye[1] = 500;
    camstate.eye[2] = 40;
    // With a velocity already set, an eye still at 100, 500, 40 after five updates shows that an
    // all-zero record holds the camera in place, and not merely that nothing was pushing it.
    camstate.velocity[0] = 30;
    auto v = view();
    EXPECT_FLOAT_EQ(v.look[0], 300);
    EXPECT_FLOAT_EQ(v.look[2], -900);
    for (int i = 0; i < 5; ++i)
        CAM_update();
    v = view();
    EXPECT_FLOAT_EQ(v.eye[0], 100);
    EXPECT_FLOAT_EQ(v.eye[1], 500);
    EXPECT_FLOAT_EQ(v.eye[2], 40);
}

TEST_F(CameraTest, LoadingSetsTheStartValuesAndHooksSixteenEvents)
{
    // Row and snap start away from the values expected below, so the load itself must set them.
    camstate.row = 2;
    camstate.snap = 1;
    load(mkcamera_script());
    EXPECT_FLOAT_EQ(camstate.eye[1], 2000);
    EXPECT_FLOAT_EQ(camstate.eye[2], 600);
    EXPECT_FLOAT_EQ(camstate.rest[0], 3200);
    EXPECT_FLOAT_EQ(camstate.rest[1], 400);
    EXPECT_FLOAT_EQ(camstate.stiffness, 0.02f);
    EXPECT_FLOAT_EQ(camstate.fovRate, 0.1f);
    EXPECT_FLOAT_EQ(camstate.fov, 1.0f / 12);
    EXPECT_EQ(camstate.row, 1);
    EXPECT_EQ(camstate.column, 1);
    // Row 1 and column 1 pick the middle of the three by three in-play grid: 3 * 1 + 1 = 4, the
    // record of INPLAY5.
    EXPECT_EQ(index(camstate.current), CAM_INPLAY1 + 4);
    EXPECT_EQ(camstate.saved, nullptr);
    EXPECT_EQ(camstate.snap, 0);
    const std::vector<int> hooked = {0, 1, 2, 10, 12, 13, 14, 15, 16, 20, 29, 32, 38, 42, 45, 46};
    for (int id = 0; id < EVT_COUNT; ++id) {
        const bool expect = std::find(hooked.begin(), hooked.end(), id) != hooked.end();
        EXPECT_EQ(evtlisteners[id][0] != nullptr, expect) << id;
        // An empty second slot shows that the load hooked one listener for the event and not two.
        EXPECT_EQ(evtlisteners[id][1], nullptr) << id;
    }
    CAM_unhookEvents();
    for (int id = 0; id < EVT_COUNT; ++id)
        EXPECT_EQ(evtlisteners[id][0], nullptr) << id;
}

TEST(CameraScriptDeath, AMissingScriptEndsTheProgramWithFileError)
{
    testutil::TempDir dir;
    // The block runs in a child process, so its change of folder and its redirected output do not
    // reach the other tests. An exit status keeps eight bits, which is why a program ending with
    // -1 is also seen as 255.
    EXPECT_EXIT(
        {
            if (chdir(dir.path.c_str()) == 0) {
                // EXPECT_EXIT matches its pattern against stderr only, hence the redirection.
                // Flushing first keeps text already buffered for stdout from coming out on stderr.
                fflush(stdout);
                dup2(2, 1);   // "File Error" goes to standard output
                CAM_loadScript();
            }
        },
        ::testing::ExitedWithCode(255), "File Error");
}

TEST(CameraScriptFile, TheScriptIsReadFromTheDataFolder)
{
    testutil::TempDir dir;
    testutil::writefile(dir / "dataingame/camera.scr", mkcamera_script());
    // The script's path is relative, so the test has to move into the temporary folder, and it
    // keeps the old one to go back before later tests use relative paths.
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    // This is a plain TEST without the camera fixture, so it clears the records and the listeners
    // itself.
    memset(camrecords, 0, sizeof camrecords);
    evt_reset();
    testing::internal::CaptureStderr();
    CAM_loadScript();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    CAM_unhookEvents();
    ASSERT_EQ(chdir(old), 0);
    EXPECT_EQ(camrecords[CAM_HALFTIME].offset[0], 2200.0f);
}

// The generated script: every key, television framing, every eye inside
// the stadium on the smallest pitch.
TEST_F(CameraTest, TheGeneratedScriptFramesEverySituation)
{
    int32_t n = 0;
    EXPECT_EQ(parse(mkcamera_script(), &n), "");
    EXPECT_EQ(n, CAM_RECORDS);
    int behind = 0, front = 0;
    for (int k = 0; k < CAM_RECORDS; ++k) {
        const CameraRecord& r = camrecords[k];
        EXPECT_GT(r.damping, 0.5f) << k;
        EXPECT_LT(r.damping, 1.0f) << k;
        if (k <= CAM_INPLAY1 + 8) {
            EXPECT_EQ(r.target, CAM_BALL) << k;
            EXPECT_NEAR(r.damping, 0.85f, 0.001f) << k;
            EXPECT_EQ(r.move, CAM_SWEEP) << k;
        }
        if (k >= CAM_REPLAY1 && k < CAM_REPLAY1 + 10) {
            EXPECT_EQ(r.target, CAM_HIGHLIGHT) << k;
            // Each comparison adds 1 when true. With at least four replays behind and four in
            // front, at most two of the ten can have another view.
            behind += r.view == CAM_BEHIND;
            front += r.view == CAM_FRONT;
        }
    }
    EXPECT_EQ(camrecords[CAM_THROWIN].move, CAM_SNAP);
    EXPECT_EQ(camrecords[CAM_FREEKICK].move, CAM_SNAP);
    EXPECT_EQ(camrecords[CAM_CORNER].move, CAM_SWEEP);
    EXPECT_GE(behind, 4);
    EXPECT_GE(front, 4);
    // Rows rise, columns draw back.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) {
            // The sideways offsets are negative, so they are negated to compare distances: a later
            // column must stand further from its target.
            EXPECT_GT(-camrecords[3 * r + c + 1].offset[0], -camrecords[3 * r + c].offset[0]);
            if (r < 2) {
                EXPECT_GT(camrecords[3 * (r + 1) + c].offset[1], camrecords[3 * r + c].offset[1]);
            }
        }
    // Eyes inside on every pitch size, for the ball or player at the centre
    // spot facing any way.
    for (int setting = 0; setting < 5; ++setting) {
        pitch_init(setting);
        const float X = float(pitchgeom.halfWidth + 480), Z = float(pitchgeom.halfLength + 480);
        // The angle goes through a whole turn of 1024 units in 16 steps of 64, handing yrotmatrix
        // fractions from -0.5 to 0.4375. Records that are not turned give the same offset each
        // time.
        for (int k = 0; k < CAM_RECORDS; ++k)
            for (int a = -512; a < 512; a += 64) {
                float o[3] = {camrecords[k].offset[0], camrecords[k].offset[1], camrecords[k].offset[2]};
                if (camrecords[k].offsetMode == CAM_TURNED) {
                    float m[9];
                    yrotmatrix(m, float(a) / 1024.0f);
                    // Both inputs are copied first, because o[0] is overwritten before o[2] is
                    // worked out. A turn about the vertical axis leaves the height o[1] as it is.
                    const float x = o[0], z = o[2];
                    o[0] = x * m[0] + z * m[6];
                    o[2] = x * m[2] + z * m[8];
                }
                EXPECT_LE(std::abs(o[0]), X) << k << " setting " << setting;
                EXPECT_LE(std::abs(o[2]), Z) << k;
                EXPECT_GE(o[1], 77.5f) << k;
            }
    }
}

// The generated half-time view while a half-time or full-time page would
// show (ten seconds): the players have left the pitch, and the view looks
// across it at a stand, its middle a little down onto the crowd between
// the boards and the stand's top.  Looking level at 2200 along the pitch,
// it showed an empty goal end.
TEST_F(CameraTest, TheGeneratedHalfTimeViewLooksAtACrowdedStand)
{
    load(mkcamera_script());
    // Event 38 is among the sixteen that loading hooks, so the load must come first for the event
    // to select the half-time record.
    CAM_onEvent(38);
    const CameraRecord& h = camrecords[CAM_HALFTIME];
    ASSERT_EQ(camstate.current, &h);
    const float edge = (float)pitchgeom.halfWidth + 256 + 96;   // the side stands' boards
    for (int frame = 0; frame < 300; ++frame) {
        const View v = view();
        // Where the view's middle meets the side stand's front.
        const float dir[3] = {v.look[0] - v.eye[0], v.look[1] + (float)h.lookHeight - v.eye[1], v.look[2] - v.eye[2]};
        // This must stop the test when it fails, as the next step divides by dir[0] and needs a
        // view that heads towards the stand at positive x.
        ASSERT_GT(dir[0], 0.0f) << "frame " << frame;
        // k is how many eye-to-aim lengths it takes to reach the boards, and y is the line's
        // height there. With the eye at x = -1000, dir[0] = 2000 and the edge at 3000, k is 2, so
        // the line has dropped by twice dir[1].
        const float k = (edge - v.eye[0]) / dir[0], y = v.eye[1] + k * dir[1];
        EXPECT_LT(dir[1], 0.0f) << "a little down, frame " << frame;
        EXPECT_GT(y, 48.0f) << "over the boards, frame " << frame;
        EXPECT_LT(y, 520.0f) << "on the lower tier's crowd, frame " << frame;
    }
}

} // namespace
