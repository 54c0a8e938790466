// Ball actions, kick execution and set-piece taking.
#include <algorithm>
#include <string>
#include <vector>

#include "ballfixture.h"
#include "cmn/fixmath.h"
#include "match/bact.h"
#include "match/kick.h"
#include "match/pstoffside.h"
#include "match/pst.h"
#include "match/rnd.h"
#include "match/setp.h"
#include "match/cmd.h"
#include "match/mo.h"
#include "match/seq.h"
#include "seqbind.h"
#include "system/arena.h"

namespace {

// Collects what the kick code sends to its print hook. SetUp empties it, so a test finds lines
// from its own kicks.
std::vector<std::string> printed;
// The hook is a plain function without a context argument, so the text goes to a file-level
// vector. Each line is copied into a std::string, and the caller's buffer need not outlive the
// call.
void capture(const char* line) { printed.emplace_back(line); }

// Fixture for one kick from preparation to contact. The usual order is kicker, ballat, prepare,
// tocontact, then ballat again on the returned foot, and last bact_contact. Skipping tocontact
// leaves the motion at its start, and skipping the second ballat leaves the ball where it was
// aimed from. Everything works on the global match state, so a test that tries several cases
// resets that state in between.
class KickTest : public BallTest {
protected:
    // Tests also call this themselves to start a loop pass afresh, without a TearDown in between.
    // It therefore has to stand repetition, and the binding must report 1 again when it is already
    // in place.
    void SetUp() override
    {
        BallTest::SetUp();
        // Kicks are measured and met through real motions.
        ASSERT_EQ(seqbind::bind(), 1);
        kick_initaim();
        kick_setprint(capture);
        printed.clear();
        // Kick state, gauges and aim are globals that a kick changes, so they are put back to
        // known values here.
        kickstate = KickState{};
        kickstate.globalClass = 5;
        kickGauge[0] = kickGauge[1] = 0;
        setpieceaim = SetPieceAim{};
        pst_setrestartflag(0);
        // A fixed seed makes the random parts of a kick repeatable. Tests that sweep over chance
        // reseed inside their own loops.
        rnd_seed(7);
        for (PlayerRecord& p : matchplayers) {
            // The motion moves the player through this pointer, so it must lead to the steer
            // record of the same player.
            p.motion.steer = &p.steer;
            bact_init(&p.action, &p);
            p.action.storedAim = BACT_NOAIM;
        }
    }
    void TearDown() override
    {
        kick_setprint(nullptr);
        // One unbind answers for however many times SetUp ran in the test.
        seqbind::unbind();
    }

    // Plays the kicker's chosen motion on a real channel from his body up to
    // the measured contact tick, and gives where the foot is then.
    static PitchPoint tocontact(PlayerRecord* p)
    {
        p->steer.motion = &p->motion;
        // The fixed-point position carries 16 fraction bits, so x = 300 becomes 19660800. It is
        // taken from the whole-unit position, so the motion starts exactly at the body.
        p->steer.fx = p->steer.x << 16;
        p->steer.fz = p->steer.z << 16;
        p->steer.fy = 0;
        seq_start(&p->motion, seq_resolve(p->action.motion), nullptr, 0, p->action.motionFacing);
        // A contact frame of 0 or -1 runs no step and gives the foot in the starting pose, which
        // is why a caller may first check that the frame is above 0.
        for (int t = 0; t < p->action.contactFrame; ++t) {
            // The tick count, the sequence clock and the body go forward together, one step a
            // pass. Leaving one out would put the foot somewhere other than at the measured
            // contact.
            matchclock.totalTicks += 1;
            seq_advanceclock(FX_ONE);
            seq_steer(&p->motion, &p->steer);
        }
        PitchPoint foot;
        // The foot comes back in pitch coordinates, not relative to the player, so callers can
        // hand it straight to ballat.
        seq_contactpoint(&p->motion, &foot);
        return foot;
    }

    // How far ahead of a kicker the ball lies while his kick is aimed.
    static constexpr int32_t AHEAD = 16;

    // A kicker of team 0 (attacking +z) standing at (x, z) facing `facing`.
    static PlayerRecord* kicker(int32_t x, int32_t z, Angle facing, int index = 5)
    {
        PlayerRecord* p = player(0, index);
        place(p, x, z);
        // The kick's motion starts from the body.
        p->steer.fx = x << 16;
        p->steer.fz = z << 16;
        p->steer.fy = 0;
        // Angles count 1024 to a turn, with 0 along +z and 256 along +x, so 512 looks down -z and
        // -256 along -x.
        p->steer.facing = facing;
        return p;
    }
    // A contact test uses this twice: once for the spot the kick is aimed from, and once to put
    // the ball at the foot. The first must come before prepare, which measures from the ball's
    // position.
    static void ballat(int32_t x, int32_t y, int32_t z)
    {
        PitchPoint at{x, y, z};
        ball_place(&at, 0, 0);
    }
    // A general kick prepared and started towards the point.
    static void prepare(PlayerRecord* p, int kickClass, int32_t tx, int32_t tz)
    {
        // The offset runs from the ball, not from the kicker: with the ball at z = -180 and the
        // target at z = 800, dz is 980. Distance and angle stay 0, because bact_preparekick works
        // out the length from dx and dz.
        PointDelta rec{0, tx - matchball.position.x, tz - matchball.position.z, 0};
        PitchPoint to{tx, 0, tz};
        bact_preparekick(p, &rec, LAUNCH_GENERAL, 1, &to, 0, 0, 0, kickClass, 1, 0, 3);
        // Preparing chooses the motion and starting sets the action going. bact_contact does
        // nothing for an action that is not pending.
        bact_start(&p->action);
    }
};

// --- Ball actions ---------------------------------------------------------

TEST_F(KickTest, ABallOutOfReachByHeightOrDistanceIsNotKicked)
{
    // The reach is 38 units inclusive, tried upwards and along z: 38 is kicked and 39 is not. The
    // last case puts the ball 38 units behind the foot to show that the sign does not matter.
    struct Case {
        int32_t dy, ahead;
        int kicked;
    } cases[] = {{38, 0, 1}, {39, 0, 0}, {0, 38, 1}, {0, 39, 0}, {0, -38, 1}};
    for (const Case& c : cases) {
        // A contact uses up the action and may send the ball away, so each case needs a new kick
        // from a new state.
        SetUp();
        PlayerRecord* p = kicker(0, -200, 0);
        ballat(0, 0, -180);
        prepare(p, 1, 0, 800);
        // Without a positive contact frame tocontact would play nothing and the distances below
        // would be measured from the wrong pose.
        ASSERT_GT(p->action.contactFrame, 0);
        // The ball is placed off the foot where the motion brings it.
        const PitchPoint foot = tocontact(p);
        ballat(foot.x, foot.y + c.dy, foot.z + c.ahead);
        EXPECT_EQ(bact_contact(&p->action), c.kicked) << c.dy << " " << c.ahead;
        EXPECT_EQ((p->action.flags & BACT_PERFORMED) != 0, c.kicked == 1);
        // A miss finishes the action just as a hit does. If either flag stayed set, a later tick
        // could try the same kick again.
        EXPECT_EQ(p->action.flags & (BACT_PENDING | BACT_PREPARED), 0u);
        EXPECT_EQ(matchball.velocity.z > 0, c.kicked == 1);
    }
}

TEST_F(KickTest, AHeaderMovingAwayBeyond17IsCancelled)
{
    // Cancelling takes two things at once: the distance is above 17 and has grown since the last
    // tick. So 18 after 10 cancels, 17 after 10 is still near enough, and 40 after 50 or after 40
    // is not moving away.
    struct Case {
        int32_t dist, prev;
        int kicked;
    } cases[] = {{40, 30, 0}, {18, 10, 0}, {17, 10, 1}, {40, 50, 1}, {40, 40, 1}};
    for (const Case& c : cases) {
        SetUp();
        PlayerRecord* p = kicker(0, 0, 0);
        matchteams[0].humanCount = 1;   // no re-aim at contact
        ballat(0, 0, AHEAD);
        prepare(p, 4, 0, 600);
        const PitchPoint foot = tocontact(p);
        ballat(foot.x, 0, foot.z);
        // Written after the motion has been played, so the contact sees exactly this pair of
        // distances and nothing left by the steps before.
        p->steer.ballDist = c.dist;
        p->steer.prevBallDist = c.prev;
        EXPECT_EQ(bact_contact(&p->action), c.kicked) << c.dist << " " << c.prev;
    }
}

TEST_F(KickTest, AContactCancelsWhenAnotherPlayerOwnsTheBallOrInOffsidePhase)
{
    PlayerRecord* p = kicker(0, 0, 0);
    ballat(0, 0, AHEAD);
    prepare(p, 1, 0, 800);
    PitchPoint foot = tocontact(p);
    ballat(foot.x, 0, foot.z);
    // The ball lies exactly on the foot, so reach cannot be the cause of the cancel; the
    // opponent's ownership is.
    ball_setowner(player(1, 4), 0);
    matchball.dribbler = p;
    EXPECT_EQ(bact_contact(&p->action), 0);
    // A cancelled contact also takes the dribbler mark from the kicker.
    EXPECT_EQ(matchball.dribbler, nullptr);
    EXPECT_EQ(p->action.flags & BACT_PENDING, 0u);

    SetUp();
    p = kicker(0, 0, 0);
    ballat(0, 0, AHEAD);
    prepare(p, 1, 0, 800);
    foot = tocontact(p);
    ballat(foot.x, 0, foot.z);
    // The phase changes after the kick was prepared and its motion played, so it is the contact
    // itself that has to notice it.
    matchstate.phase = PHASE_OFFSIDE;
    EXPECT_EQ(bact_contact(&p->action), 0);
    // Not pending: nothing happens.
    EXPECT_EQ(bact_contact(&p->action), 0);
}

// The kick of the player being updated marks his own think countdown; the
// match clock's countdown stays the restarts' own, so the pass that follows
// at once is still judged for offside.
TEST_F(KickTest, APassKickedInOpenPlayIsStillJudgedForOffside)
{
    matchstate.phase = PHASE_OPENPLAY;
    matchsettings.optionbits |= 0x2;
    PlayerRecord* p = kicker(0, 100, 0, 6);
    PlayerRecord* front = player(0, 10);
    // Team 0 attacks +z, so 1500 is 50 units beyond the deepest opponent at 1450. The pass is
    // aimed at this very spot, which makes the player the expected offender.
    place(front, 200, 1500);
    matchteams[0].frontPlayer = matchteams[0].support = front;
    matchteams[1].deepestPlayer = player(1, 3);
    place(player(1, 3), -200, 1450);
    ballat(0, 0, 100 + AHEAD);
    prepare(p, 1, 200, 1500);
    const PitchPoint foot = tocontact(p);
    ballat(foot.x, 0, foot.z);
    // Names the kicker as the player being updated, so that the delay of 20 goes to his thinkDelay
    // and the match countdown stays 0.
    matchstate.tickPlayer = p;
    ASSERT_EQ(bact_contact(&p->action), 1);
    EXPECT_EQ(matchclock.countdown, 0);
    EXPECT_EQ(p->thinkDelay, 20);
    pst_markoffside(p, &p->action.target);
    EXPECT_EQ(foulrecord.kind, 3u);
    EXPECT_EQ(foulrecord.offender, front);
}

TEST_F(KickTest, AContactLeavesTheKickerAsPreviousOwnerAndTheReceiverAsSupport)
{
    PlayerRecord* p = kicker(0, 0, 0);
    PlayerRecord* r = player(0, 8);
    matchteams[0].support = r;
    ballat(0, 0, AHEAD);
    prepare(p, 1, 0, 800);
    const PitchPoint foot = tocontact(p);
    ballat(foot.x, 0, foot.z);
    // Emptied between preparation and contact, so the receiver found afterwards cannot simply be
    // the value left there before.
    matchteams[0].support = nullptr;
    ASSERT_EQ(bact_contact(&p->action), 1);
    EXPECT_EQ(matchball.owner, nullptr);
    EXPECT_EQ(matchball.prevOwner, p);
    EXPECT_EQ(matchteams[0].support, r);
    EXPECT_EQ(matchstate.restartHelper, r);
}

TEST_F(KickTest, ATargetOnTheFacingLineCountsAsTheNegativeSide)
{
    // With dz = 1000, a dx of 20 is about 3 angle units and falls in sector 0, 1000 is 128 and
    // falls in sector 1, and -3000 is about -204, which is sector 2 on the negative side. A dx of
    // 0 has no side of its own and counts as negative.
    struct Case {
        int32_t dx;
        bool neg;
        int sector;
    } cases[] = {{0, true, 0}, {20, false, 0}, {-20, true, 0}, {1000, false, 1}, {-3000, true, 2}};
    for (const Case& c : cases) {
        PlayerRecord* p = kicker(0, 0, 0);
        // The same player serves every case without a SetUp, so the flags of the pass before are
        // dropped first.
        p->action.flags = 0;
        PointDelta rec{0, c.dx, 1000, 0};
        bact_preparekick(p, &rec, LAUNCH_GENERAL, 0, nullptr, 0, 0, 0, 1, 1, 0, 0);
        EXPECT_EQ((p->action.flags & BACT_NEGSIDE) != 0, c.neg) << c.dx;
        EXPECT_EQ(p->action.sector, c.sector) << c.dx;
        // The record was passed in with a distance of 0, so this length must have been worked out
        // during preparation.
        EXPECT_EQ(p->action.targetRec.dist, fixlength(c.dx, 1000));
    }
}

TEST_F(KickTest, PreparingChoosesTheMotionAndMeasuresItsContact)
{
    matchstate.phase = PHASE_FREEKICK;
    PlayerRecord* p = kicker(0, 0, 0);
    PointDelta rec{0, 0, 1000, 0};
    bact_preparekick(p, &rec, LAUNCH_GENERAL, 0, nullptr, 0, 0, 0, 1, 1, 0, 0);
    // Outside open play an outfield kicker runs up: the second row, sector 0,
    // negative side.
    EXPECT_EQ(p->action.motion, 254);
    EXPECT_GT(p->action.contactFrame, 0);
    // The generated run-up meets the ball at its last frame, so the contact
    // does not come before the end.
    EXPECT_LE(p->action.contactFrame, seq_lastframe(254));
    // The flag has to agree with the measured frame in both directions: set when contact comes
    // earlier than the last frame, clear when it falls on it.
    EXPECT_EQ((p->action.flags & BACT_CONTACTBEFOREEND) != 0, p->action.contactFrame < seq_lastframe(254));
    EXPECT_NE(p->action.flags & BACT_PREPARED, 0u);
    // The measured reach is where the motion puts the foot at that tick.
    const PitchPoint foot = tocontact(p);
    // This comparison needs the kicker to start at (0, 0): there the foot's pitch position is also
    // its offset from the body. The 4 units allow for rounding.
    EXPECT_NEAR(fx_octdist(foot.x, foot.z), p->action.measure, 4);
    // A goalkeeper has his own restart kick.
    PlayerRecord* k = player(0, 0);
    // Player 0 is the goalkeeper, and the same record and phase give him motion 249 where the
    // outfield player got 254.
    k->steer.facing = 0;
    bact_preparekick(k, &rec, LAUNCH_GENERAL, 0, nullptr, 0, 0, 0, 1, 1, 0, 0);
    EXPECT_EQ(k->action.motion, 249);
    // Motion class 16 is pending at once, with no contact frame.
    bact_preparekick(p, &rec, LAUNCH_GENERAL, 0, nullptr, 0, 0, 0, 2, 16, 0, 0);
    EXPECT_EQ(p->action.motion, 16);
    EXPECT_EQ(p->action.contactFrame, -1);
    EXPECT_NE(p->action.flags & BACT_PENDING, 0u);
}

TEST_F(KickTest, ArmingRefusesAPendingAction)
{
    PlayerRecord* p = kicker(0, 0, 0);
    EXPECT_EQ(bact_arm(&p->action, 337, 6, 40, 100), 1);
    bact_start(&p->action);
    EXPECT_EQ(seq_playing(&p->motion), 337);
    // The first action is still pending, so arming returns 0 and must leave its motion alone.
    // Overwriting it would part the stored action from the motion already playing.
    EXPECT_EQ(bact_arm(&p->action, 338, 7, 41, 101), 0);
    EXPECT_EQ(p->action.motion, 337);
}

TEST_F(KickTest, AComputerKickIsShortenedAlongItsDirection)
{
    // Each kick starts 2500 long and is cut to the limit of its class: 2160 for class 3, 1680 for
    // class 2. Class 1 comes out at 2500 again. The angles show that shortening keeps the
    // direction.
    struct Case {
        int cls;
        Angle angle;
        int32_t limit;
    } cases[] = {{3, 0, 2160}, {3, 256, 2160}, {2, -256, 1680}, {5, 512, 1200}, {6, 0, 1920}, {9, 0, 1600},
                 {1, 0, 2500}};
    for (const Case& c : cases) {
        PlayerRecord* p = kicker(0, 0, 0);
        p->action.kickClass = (uint8_t)c.cls;
        PolarVector v;
        fx_polar4(2500, c.angle, &v);
        PointDelta rec{2500, v.x, v.z, c.angle};
        bact_limitdistance(p, &p->action, &rec);
        EXPECT_EQ(rec.dist, c.limit) << c.cls;
        EXPECT_NEAR(fixlength(rec.dx, rec.dz), c.limit, 2) << c.cls;
        // The expected angle is wrapped because 512 and -512 are the same direction, and a plain
        // comparison could differ by a whole turn.
        EXPECT_NEAR(fx_atan2(rec.dx, rec.dz), fx_anglewrap(c.angle), 1) << c.cls;
    }
    // A human's kick keeps its length.
    PlayerRecord* p = kicker(0, 0, 0);
    // A player with a controller counts as human. Class 3 would otherwise cut this kick from 2500
    // to 2160.
    p->controller = &controllers[0];
    p->action.kickClass = 3;
    PointDelta rec{2500, 0, 2500, 0};
    bact_limitdistance(p, &p->action, &rec);
    EXPECT_EQ(rec.dist, 2500);
}

TEST_F(KickTest, TheContactSectorRanges)
{
    // For the negative side sector 1 is mirrored with its ends exchanged, so 85..196 turns into
    // -196..-85 and the lower bound still comes first.
    struct Case {
        int sector;
        bool neg;
        Angle from, to;
    } cases[] = {{0, false, -82, 82}, {1, false, 85, 196}, {1, true, -196, -85}, {2, false, 199, 381},
                 {3, false, -381, 381}, {4, false, 7, 9}};
    for (const Case& c : cases) {
        BallAction a{};
        a.sector = (uint8_t)c.sector;
        a.flags = c.neg ? (uint32_t)BACT_NEGSIDE : 0u;
        // Marker values: sector 4 has no range of its own and must leave both as they are, which
        // is why its case expects 7 and 9.
        Angle from = 7, to = 9;
        bact_contactsector(&a, &from, &to);
        EXPECT_EQ(from, c.from) << c.sector;
        EXPECT_EQ(to, c.to) << c.sector;
    }
}

TEST_F(KickTest, TheProfileListsRowByRow)
{
    const int noLob[18] = {4, 4, 1, 1, 3, 2, 5, 5, 1, 1, 3, 2, 6, 6, 1, 1, 3, 2};
    const int withLob[18] = {7, 7, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 9, 8, 9, 8, 9, 8};
    const uint32_t modeBits[3] = {0x10, 0x0, 0x40};
    const int32_t heights[3] = {0, 100, 200};
    for (int m = 0; m < 3; m++)
        for (int h = 0; h < 3; h++)
            for (int b = 0; b < 2; b++) {
                // The tables run by mode, then height, then ahead or behind. Mode 1, height 200
                // and ahead gives (3 * 1 + 2) * 2 + 0 = 10, which is profile 3 without a lob and 8
                // with one.
                int row = (3 * m + h) * 2 + b;
                int32_t dz = b ? -500 : 500;  // behind or ahead of facing 0
                // Subtracting the table's start turns the returned pointer into a row number, so
                // this also shows that the result points into kickprofiles.
                EXPECT_EQ(bact_chooseprofile(0, 0, heights[h], 0, modeBits[m], 0, dz) - kickprofiles, noLob[row]) << row;
                EXPECT_EQ(bact_chooseprofile(0, 0, heights[h], 1, modeBits[m], 0, dz) - kickprofiles, withLob[row])
                    << row;
            }
    // A set second argument overrules the rows above. Mode 0 at height 0 would give profile 5 but
    // gives 3 here, and the next line gets 2 for a target behind, although a lob is asked for.
    EXPECT_EQ(bact_chooseprofile(0, 1, 0, 0, 0, 0, 500) - kickprofiles, 3);
    EXPECT_EQ(bact_chooseprofile(0, 1, 0, 1, 0x40, 0, -500) - kickprofiles, 2);
    // 48 is 0x10 with 0x20 added. Ahead it selects profile 0, and behind it gives 4, the same as
    // 0x10 alone.
    EXPECT_EQ(bact_chooseprofile(0, 0, 0, 0, 48, 0, 500) - kickprofiles, 0);
    EXPECT_EQ(bact_chooseprofile(0, 0, 0, 0, 48, 0, -500) - kickprofiles, 4);
    // No offset is never behind.
    EXPECT_EQ(bact_chooseprofile(0, 0, 0, 0, 0x10, 0, 0) - kickprofiles, 4);
    EXPECT_EQ(kickprofiles[6].maxDist, 2160);
    // Behind starts above 384, three eighths of a turn, so the limit itself still counts as not
    // behind.
    EXPECT_TRUE(fx_isbehind(0, 385));
    EXPECT_FALSE(fx_isbehind(0, 384));
    // The plain difference is 600, which wraps to 424 the short way round and so lies above 384.
    EXPECT_TRUE(fx_isbehind(-300, 300));
}

TEST_F(KickTest, ARandomDeflectionStaysWithinItsBounds)
{
    PlayerRecord* p = kicker(0, 0, 0);
    for (uint32_t seed = 0; seed < 300; seed++) {
        rnd_seed(seed);
        launch(0, 40, 0, 0, 0, 12, nullptr);   // low, coming along +z
        // Read before the deflection, which replaces the velocity; the bound on the rise depends
        // on the incoming value.
        Fixed vyIn = matchball.velocity.y;
        ball_deflectrandom(p);
        const FixedPoint& v = matchball.velocity;
        // The length is taken with the low 8 bits dropped and then scaled back, so it is exact to
        // 1/256 of a unit, enough for the bounds below.
        Fixed horiz = fixlength(v.x >> 8, v.z >> 8) << 8;
        // A ball left with no horizontal speed has no direction to check.
        if (v.x || v.z) {
            // Back the way it came, within a quarter turn either side.
            Angle back = fx_atan2(0, -1);
            // A quarter turn is 256; the other 2 allow for rounding in the angle.
            EXPECT_LE(fx_abs(fx_anglewrap(fx_atan2(v.x, v.z) - back)), 258) << seed;
        }
        // A vertical speed of one unit a tick is 65536, which adds 128 and gives a bound of 213. A
        // ball with no vertical speed keeps 85.
        int32_t bound = 85 + (fx_abs(vyIn) >> 9);
        // Below a quarter of a unit of horizontal speed the elevation angle means little, so it is
        // not checked.
        if (horiz > 0x4000) {
            EXPECT_LE(fx_abs(fixatan2(v.y, horiz)), bound + 2) << seed;
        }
        EXPECT_EQ(matchball.flags & BALL_REBOUNDED, 0u);
    }
}

// --- Kicks ------------------------------------------------------------------

TEST_F(KickTest, APadAimedShotWithTheGaugeFarAboveTheRatingRisesAboveTheBar)
{
    int32_t bar = pitchgeom.goalHeight;
    for (int rating = 0; rating < 16; rating++) {
        int32_t r = plr_skillpercent(rating);
        if (r > 84)
            continue;   // the gauge is not far above: the over-hit is left to chance
        for (int penalty = 0; penalty < 2; penalty++) {
            // Each kick draws random numbers and changes the gauge, so rating and penalty are
            // tried from the same seed and state.
            SetUp();
            PlayerRecord* p = kicker(0, 300, 0);
            p->controller = &controllers[0];
            p->ratings->shootingRange = (uint8_t)rating;
            p->state = penalty ? PST_PENALTY : PST_IDLE;
            ballat(0, 0, 300);
            kickGauge[0] = 100;
            PointDelta rec;
            int32_t loft = 0, height = 0;
            // kick_padaimed takes no kind argument and is called directly here, so the kind is set
            // beforehand.
            kickstate.kind = 6;
            kick_padaimed(p, &rec, &loft, &height, 0, FX_ONE);
            // Over the bar; a rating below half the gauge may instead go
            // wide, still above the bar.
            if (penalty || r >= 100 - r) {
                // Penalties and ratings of at least 50 must clear the bar by 112. A rating of 40
                // is below 100 - 40 = 60, so that shot falls in the other branch, where being
                // above the bar is enough.
                EXPECT_GE(height, bar + 112) << rating << " " << penalty;
            } else {
                EXPECT_GT(height, bar) << rating;
            }
        }
    }
}

// The aim error of a pad-aimed shot is an Angle of 1024 a turn, so from
// 1300 units out the least accurate kicker puts a fair share of his shots
// wide of the posts, never more than his spread off the aim, and the most
// accurate kicker always hits the target he picked.
TEST_F(KickTest, ThePadAimedSpreadSendsAnInaccurateKickerWide)
{
    const int32_t L2 = pitchgeom.halfLength, post = pitchgeom.goalWidth / 2;
    // The bound is strict: accuracy 0 gives 54 + 13 = 67, so the error may be 66 at most, and
    // accuracy 9 gives 28 + 7 = 35. For accuracy 19 the bound of 1 leaves no error at all.
    struct Case {
        int accuracy;
        int32_t spread;     // the table's value and a quarter of it
        bool misses;
    } cases[] = {{0, 54 + 54 / 4, true}, {9, 28 + 28 / 4, true}, {19, 1, false}};
    for (const Case& c : cases) {
        int wide = 0;
        const int kicks = 200;
        PlayerRecord* p = kicker(0, L2 - 1300, 0);
        p->ratings->skills[2] = (uint8_t)c.accuracy;
        ballat(0, 0, L2 - 1300);
        for (int seed = 1; seed <= kicks; seed++) {
            rnd_seed(seed);
            PointDelta rec;
            int32_t loft = 0, height = 0;
            kickstate.kind = 6;
            kick_padaimed(p, &rec, &loft, &height, 1, FX_ONE);
            // The projection below divides by dz, so a kick that does not go forward has to stop
            // the test here.
            ASSERT_GT(rec.dz, 0) << seed;
            // The nearest aim point (a column of the grid) and the error off it.
            const int32_t cross = (int32_t)((int64_t)rec.dx * 1300 / rec.dz);
            // A full turn is more than any wrapped error, so the first column always replaces it.
            // The columns are the middle and 36 units inside each post.
            int32_t err = 1024;
            for (int32_t col : {36 - post, 0, post - 36})
                err = std::min(err, fx_abs(fx_anglewrap(rec.angle - fx_atan2(col, 1300))));
            EXPECT_LT(err, c.spread) << "accuracy " << c.accuracy << " seed " << seed;
            // cross is the sideways distance reached at the goal line: dx = 300 over dz = 1200
            // becomes 325 after 1300 units. It counts as wide once it passes the post.
            wide += fx_abs(cross) > post;
        }
        if (c.misses) {
            // More than 20 of the 200 shots must go wide. Asking for a share rather than an exact
            // count keeps the check free of the order of random draws.
            EXPECT_GT(wide, kicks / 10) << "accuracy " << c.accuracy;
        } else {
            EXPECT_EQ(wide, 0);
        }
    }
}

TEST_F(KickTest, PadTablesByEndPhaseAndPadKind)
{
    // One row for each table, indexed by the pad's direction code, giving a cell of the aim grid.
    // Code 0 is the centre cell 4 in every row. Rows 0 and 1 differ by exchanging cells 0 to 2
    // with 6 to 8, and rows 4 and 5 repeat them.
    const int expect[6][9] = {{4, 5, 8, 7, 6, 3, 0, 1, 2}, {4, 5, 2, 1, 0, 3, 6, 7, 8}, {4, 1, 2, 5, 8, 7, 6, 3, 0},
                              {4, 1, 0, 3, 6, 7, 8, 5, 2}, {4, 5, 8, 7, 6, 3, 0, 1, 2}, {4, 5, 2, 1, 0, 3, 6, 7, 8}};
    // In these cases end 1 or the shoot-out phase leads to an odd table. An idle player uses 0 or
    // 1 whatever his pad; a penalty or shoot-out kicker uses 2 or 3 with a digital pad and 4 or 5
    // with an analogue one.
    struct Case {
        int table;
        uint32_t end, state;
        int32_t phase;
        int analogue;
    } cases[] = {{0, 0, PST_IDLE, PHASE_OPENPLAY, 0},       {1, 1, PST_IDLE, PHASE_OPENPLAY, 0},
                 {1, 0, PST_IDLE, PHASE_SHOOTOUT, 1},       {2, 0, PST_PENALTY, PHASE_PENALTY, 0},
                 {3, 1, PST_PENALTY, PHASE_PENALTY, 0},     {3, 0, PST_SHOOTOUTKICK, PHASE_SHOOTOUT, 0},
                 {4, 0, PST_PENALTY, PHASE_PENALTY, 1},     {5, 1, PST_SHOOTOUTKICK, PHASE_SHOOTOUT, 1}};
    for (const Case& c : cases) {
        PlayerRecord* p = kicker(0, 0, 0);
        p->controller = &controllers[0];
        controllers[0].analogue = c.analogue;
        matchteams[0].end = c.end;
        p->state = c.state;
        matchstate.phase = c.phase;
        for (int code = 0; code < 9; code++)
            EXPECT_EQ(kick_padtarget(p, code), expect[c.table][code]) << c.table << " " << code;
        // A code from outside 0..8 counts as the centre.
        EXPECT_EQ(kick_padtarget(p, 9), expect[c.table][0]);
        EXPECT_EQ(kick_padtarget(p, -3), expect[c.table][0]);
    }
}

TEST_F(KickTest, TheAimGrid)
{
    // The outer columns lie 36 units inside the posts and the top row 32 below the bar. Cell 0 is
    // the top corner at the -x post, 4 the centre at half height, and 8 is on the ground at the +x
    // post.
    int32_t g2 = pitchgeom.goalWidth / 2, h = pitchgeom.goalHeight;
    EXPECT_EQ(kick_aimtarget(0).x, 36 - g2);
    EXPECT_EQ(kick_aimtarget(0).y, h - 32);
    EXPECT_EQ(kick_aimtarget(4).x, 0);
    EXPECT_EQ(kick_aimtarget(4).y, h / 2);
    EXPECT_EQ(kick_aimtarget(8).x, g2 - 36);
    EXPECT_EQ(kick_aimtarget(8).y, 0);
}

TEST_F(KickTest, APassOf480IsAGroundPassAnd481ALobFromTheTable)
{
    PlayerRecord* p = kicker(0, 0, 0);
    // In this phase the pass multiplier does not apply, so the speeds can be compared with the
    // plain flight values. The last part switches to open play to see the difference.
    matchstate.phase = PHASE_KICKOFF;
    ballat(0, 0, 0);
    PointDelta rec{480, 0, 480, 0};
    ball_launchpass(p, &rec);
    EXPECT_EQ(matchball.velocity.y, 0);
    EXPECT_EQ(matchball.flags & BALL_LANDINGFIXED, 0u);
    EXPECT_EQ(matchball.flightTicks, flight_roundticks(ball_groundtime(480 << 16, 5 << 16)));
    EXPECT_EQ(matchball.landingPoint.z, 480);
    // Kept as the speed without the multiplier, for the same 480-unit pass in open play below.
    Fixed ground = matchball.velocity.z;

    ballat(0, 0, 0);
    rec = {481, 0, 481, 0};
    ball_launchpass(p, &rec);
    // The first entry whose roll limit reaches 481 is the one expected. If none does, the last
    // entry stands.
    const LobEntry* e = &flightlob[FLIGHT_LOBS - 1];
    for (int i = 0; i < FLIGHT_LOBS; i++)
        if (flightlob[i].rollLimit >= 481) {
            e = &flightlob[i];
            break;
        }
    EXPECT_EQ(matchball.velocity.y, e->vy);
    EXPECT_NE(matchball.flags & BALL_LANDINGFIXED, 0u);
    EXPECT_EQ(matchball.flightTicks, e->rollTick);

    // In open play the pass multiplier speeds it up.
    matchstate.phase = PHASE_OPENPLAY;
    ballat(0, 0, 0);
    rec = {480, 0, 480, 0};
    ball_launchpass(p, &rec);
    EXPECT_NEAR(matchball.velocity.z, fixmul(ground, kickpower.PASS_POWER_MULTIPLIER), 4);
    EXPECT_NE(p->ratings->passes, 0);
}

// A pass counts as made and waits for its receiver even when the support
// word was emptied before the ball left (the keeper's come-out test drops a
// keeper named as receiver while the passer still has the ball).
TEST_F(KickTest, APassWithNoSupportNamedStillWaitsForItsReceiver)
{
    PlayerRecord* p = kicker(0, 0, 0);
    PlayerRecord* mate = player(0, 8);
    matchstate.phase = PHASE_OPENPLAY;
    matchteams[0].support = nullptr;
    ball_setowner(p, 0);
    ballat(0, 0, 0);
    // He owns the ball and then lets go, as when a pass leaves the foot, while no receiver is
    // named in support.
    ball_clearowner(p);
    PointDelta rec{400, 0, 400, 0};
    ball_launchpass(p, &rec);
    EXPECT_EQ(p->ratings->passes, 1);
    EXPECT_NE(p->flags & PLF_PASSPENDING, 0u);
    ball_setowner(mate, 0);
    // The pass is completed when a team-mate takes the ball, though he was never named as its
    // receiver.
    EXPECT_EQ(p->ratings->completedPasses, 1);
}

TEST_F(KickTest, AShotInTheOwnHalfBecomesAClearanceAlongTheFacing)
{
    for (Angle facing : {256, -256, 100}) {
        SetUp();
        PlayerRecord* p = kicker(0, -1200, facing);
        ballat(0, 0, -1200);
        // The gauge is charged so that the check below can show the launch using it up and setting
        // it back to 0.
        kickGauge[0] = 70;
        PointDelta rec{3000, 0, 3000, 0};
        // The record asks for 3000 units along +z. From z = -1200, in the own half of a team
        // attacking +z, the ball must leave along the facing instead.
        kick_launch(p, &rec, 0, 0, 0, 3);
        const FixedPoint& v = matchball.velocity;
        EXPECT_NEAR(fx_atan2(v.x, v.z), facing, 6) << facing;
        EXPECT_EQ(matchball.kickKind, 1) << facing;
        EXPECT_EQ(kickGauge[0], 0);
    }
    // In the attacking half it stays a shot at the target.
    PlayerRecord* p = kicker(0, 1200, 256);
    ballat(0, 0, 1200);
    PointDelta rec{1000, 0, 1000, 0};
    kick_launch(p, &rec, 0, 0, 0, 3);
    EXPECT_NEAR(fx_atan2(matchball.velocity.x, matchball.velocity.z), 0, 4);
}

TEST_F(KickTest, AVeryShortKickStaysAtRestThroughThePowerStep)
{
    PlayerRecord* p = kicker(0, 1200, 0);
    p->controller = &controllers[0];
    ballat(0, 0, 1200);
    kickGauge[0] = 80;
    // A 10-unit kick gets no speed. The charged gauge of a human player must not bring any back in
    // when power is applied.
    PointDelta rec{10, 0, 10, 0};
    kick_launch(p, &rec, 0, 0, 0, 3);
    EXPECT_EQ(matchball.velocity.x, 0);
    EXPECT_EQ(matchball.velocity.y, 0);
    EXPECT_EQ(matchball.velocity.z, 0);
}

TEST_F(KickTest, EveryThrowerThrowsFrom192To2400)
{
    for (int rating = 0; rating < 20; rating++) {
        // One receiver is beyond the longest throw and one nearer than the shortest, so the throw
        // must come out at 2400 and 192 whatever the rating.
        for (int32_t away : {4000, 40}) {
            SetUp();
            matchstate.phase = PHASE_THROWIN;
            PlayerRecord* p = kicker(-pitchgeom.halfWidth, 0, 256);
            // The swept skill is index 12. Index 2 is held at 19, the value that leaves no aim
            // error in the pad-aimed shots, so that it does not blur the distance.
            p->ratings->skills[12] = (uint8_t)rating;
            p->ratings->skills[2] = 19;
            p->state = PST_THROWIN;
            ballat(-pitchgeom.halfWidth, 0, 0);
            PlayerRecord* r = player(0, 7);
            place(r, -pitchgeom.halfWidth + away, 0);
            matchstate.setPieceTakerB = r;
            kick_prepareonly(p, 25, 0);
            const PitchPoint& t = p->action.target;
            // Measured from the ball to the chosen target, since a throw's length counts from
            // there.
            int32_t d = fixlength(t.x - matchball.position.x, t.z - matchball.position.z);
            EXPECT_NEAR(d, away > 1000 ? 2400 : 192, 2) << rating;
        }
    }
}

TEST_F(KickTest, AComputerKickerBlockedByAnotherRestartTakerStartsNothing)
{
    PlayerRecord* p = kicker(0, 0, 0);
    ballat(0, 0, 0);
    matchteams[0].restartTaker = player(0, 9);
    for (int kind : {4, 5, 25}) {
        // Emptied first, so finding 0 afterwards proves that the call started nothing.
        p->action.flags = 0;
        kick_perform(p, kind, 0);
        EXPECT_EQ(p->action.flags, 0u) << kind;
    }
    // Filled with non-zero values to show that the distance is cleared even when no receiver is
    // found.
    PointDelta out{1, 2, 3, 4};
    EXPECT_EQ(kick_choosereceiver(p, &out, 1, 2, 0, nullptr), nullptr);
    EXPECT_EQ(out.dist, 0);
    // The taker himself passes.
    matchteams[0].restartTaker = p;
    // He needs someone to pass to, so a team-mate is put 700 units ahead.
    place(player(0, 7), 0, 700);
    kick_perform(p, 4, 0);
    EXPECT_NE(p->action.flags & BACT_PREPARED, 0u);
}

TEST_F(KickTest, TheFreeDistanceHasNoLimitOnAnAxisTheKickDoesNotMoveAlong)
{
    // An expected value of -1 means that the result depends on the pitch's width and is worked out
    // below. Facing along z there is no movement in x, so the side lines set no limit.
    struct Case {
        int32_t x, z;
        Angle a;
        int32_t expect;
    } cases[] = {{0, 0, 0, 1280}, {0, 0, 256, -1}, {0, 0, 512, 1280}, {0, 0, -256, -1},
                 {0, 0, -512, 1280}};
    for (const Case& c : cases) {
        PlayerRecord* p = kicker(c.x, c.z, c.a);
        int32_t want = c.expect;
        if (want < 0) {
            int32_t room = pitchgeom.halfWidth;
            // Less than 545 units of room gives 960. Otherwise 448 are kept back, so a half width
            // of 1500 would give 1052; if more than 1760 is left after that, the result is 1280
            // again.
            want = room < 545 ? 960 : room - 448 <= 1760 ? room - 448 : 1280;
        }
        EXPECT_EQ(kick_freedistance(p, c.a, 6), want) << c.a;
    }
    PlayerRecord* p = kicker(pitchgeom.halfWidth - 100, 0, 256);
    // Just 100 units are left to the side line, so the fallback for little room applies. It
    // depends on the last argument: 960 for 6, and 640, 1920 and 1600 for 0, 4 and 2.
    EXPECT_EQ(kick_freedistance(p, 256, 6), 960);
    EXPECT_EQ(kick_freedistance(p, 256, 0), 640);
    EXPECT_EQ(kick_freedistance(p, 256, 4), 1920);
    EXPECT_EQ(kick_freedistance(p, 256, 2), 1600);
}

TEST_F(KickTest, TheComputerPenaltyAimNeverReadsAnEmptyKeeperMark)
{
    PlayerRecord* p = kicker(0, pitchgeom.halfLength - 576, 0);
    p->state = PST_PENALTY;
    ballat(0, 0, pitchgeom.halfLength - 576);
    // With this pointer empty the aim has to do without it, while the keeper himself still stands
    // near his line.
    matchteams[1].keeperWithBall = nullptr;
    place(player(1, 0), 200, pitchgeom.halfLength - 10);
    int32_t g2 = pitchgeom.goalWidth / 2;
    for (uint32_t seed = 0; seed < 100; seed++) {
        rnd_seed(seed);
        PointDelta rec;
        int32_t loft = 0, height = 0;
        kick_padaimed(p, &rec, &loft, &height, 7, FX_ONE);
        EXPECT_GE(height, 0);
        // The aim may go wide, but by no more than 64 units beyond the post.
        EXPECT_LE(fx_abs(rec.dx), g2 + 64) << seed;
    }
}

// Both teams share an end in a shoot-out: a kick of either team goes at
// that end's goal, not at the one a team attacks in play.
TEST_F(KickTest, AShootOutKickGoesAtTheSharedEndsGoal)
{
    const int32_t L = pitchgeom.halfLength;
    for (uint32_t end = 0; end < 2; end++) {
        matchteams[0].end = matchteams[1].end = end;
        // For end 0 the goal shot at is the one at -z. The kicker stands 192 units behind the
        // ball, on the side away from that goal.
        int32_t spot = end == 0 ? -(L - 576) : L - 576;
        for (int team = 0; team < 2; team++) {
            PlayerRecord* p = player(team, 9);
            place(p, 0, spot + (end == 0 ? 192 : -192));
            p->state = PST_SHOOTOUTKICK;
            ballat(0, 0, spot);
            PointDelta rec;
            int32_t loft = 0, height = 0;
            kick_padaimed(p, &rec, &loft, &height, 7, FX_ONE);
            // The 400 units of slack are more than the 192 between body and ball, so the check
            // holds whichever of the two the offset is counted from.
            EXPECT_EQ(p->steer.z + rec.dz < -L + 400, end == 0) << "end " << end << " team " << team;
            EXPECT_EQ(p->steer.z + rec.dz > L - 400, end == 1) << "end " << end << " team " << team;
        }
    }
}

TEST_F(KickTest, ThePrintHookSeesTheAnaloguePadAndThePenaltyTarget)
{
    PlayerRecord* p = kicker(0, 300, 0);
    p->controller = &controllers[0];
    controllers[0].analogue = 1;
    controllers[0].dirCode = 3;
    ballat(0, 0, 300);
    PointDelta rec;
    int32_t loft = 0, height = 0;
    kick_padaimed(p, &rec, &loft, &height, 0, FX_ONE);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0], "ANPAD:3\n");

    // No SetUp comes between the two halves, so the first line is removed by hand to count the
    // second one alone.
    printed.clear();
    controllers[0].analogue = 0;
    controllers[0].dirCode = 42;    // out of range: the centre
    p->state = PST_PENALTY;
    // This accuracy adds no aim error, so the printed target is the exact centre cell: x = 0 at
    // half the goal's height.
    p->ratings->skills[2] = 19;
    kick_padaimed(p, &rec, &loft, &height, 0, FX_ONE);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0], "TX:0 TY:" + std::to_string(pitchgeom.goalHeight / 2) + "\n");
}

TEST_F(KickTest, ThePerformedKickReachesTheBallAction)
{
    // A computer shot from the attacking half: class 3, target in the goal.
    PlayerRecord* p = kicker(0, 1500, 0);
    ballat(0, 0, 1500 + AHEAD);
    kick_perform(p, 6, 0);
    EXPECT_NE(p->action.flags & BACT_PREPARED, 0u);
    EXPECT_EQ(p->action.kickClass, 3);
    EXPECT_EQ(p->action.targetMode, 1);
    EXPECT_GT(p->action.target.z, 1500);
    bact_start(&p->action);
    const PitchPoint foot = tocontact(p);
    ballat(foot.x, 0, foot.z);
    EXPECT_EQ(bact_contact(&p->action), 1);
    EXPECT_GT(matchball.velocity.z, 0);
    // Prepare-only keeps the launch values and chooses no motion.
    PlayerRecord* q = kicker(0, 0, 0, 6);
    // A marker that a chosen motion would overwrite. It must still be 77 after preparing without
    // performing.
    q->action.motion = 77;
    ballat(0, 0, 0);
    place(player(0, 8), 0, 800);
    kick_prepareonly(q, 4, 0);
    EXPECT_EQ(q->action.motion, 77);
    EXPECT_EQ(q->action.storedAim, BACT_NOAIM);
    EXPECT_EQ(q->action.targetMode, 1);
}

TEST_F(KickTest, ALongBallGoesAsFarAsTheGaugeSays)
{
    // The distance is 960 plus 12 for each point of the gauge: 50 gives 1560 and 100 gives 2160.
    // When the kicker is the call player a gauge of 100 counts as 50, and a negative gauge counts
    // as 0.
    struct Case {
        int32_t gauge;
        bool called;
        int32_t dist;
    } cases[] = {{0, false, 960}, {50, false, 1560}, {100, false, 2160}, {100, true, 1560}, {-40, false, 960}};
    for (const Case& c : cases) {
        PlayerRecord* p = kicker(0, 0, 0);
        ballat(100, 0, 200);
        kickGauge[0] = c.gauge;
        matchteams[0].callPlayer = c.called ? p : nullptr;
        PointDelta rec{500, 500, 0, 256};
        PitchPoint target{600, 0, 200};
        kick_longball(p, &rec, &target);
        EXPECT_EQ(rec.dist, c.dist) << c.gauge;
        // The target is set from the ball, not from the kicker, so an empty gauge puts it at x =
        // 100 + 960 = 1060.
        EXPECT_EQ(target.x, 100 + rec.dx);
        EXPECT_NEAR(rec.dx, c.dist, 1);
        EXPECT_EQ(kickGauge[0], 0);
    }
}

TEST_F(KickTest, ACrossMovesTowardsTheGoalAttacked)
{
    for (uint32_t end : {0u, 1u}) {
        SetUp();
        matchteams[0].end = end;
        // Turns every z value round with the end, so one set of checks serves both directions of
        // play.
        int32_t dir = end == 0 ? 1 : -1;
        PlayerRecord* p = kicker(1500, dir * 1500, 0);
        ballat(1500, 0, dir * 1500);
        PitchPoint target{300, 0, dir * 1700};
        PointDelta rec{0, target.x - 1500, target.z - dir * 1500, 0};
        EXPECT_EQ(kick_crosstarget(p, &rec, &target), -1);
        // The target began 1700 units out towards the goal attacked and must have moved further
        // that way.
        EXPECT_GT(target.z * dir, 1700) << end;
        EXPECT_EQ(rec.dist, fx_octdist(rec.dx, rec.dz));
    }
}

TEST_F(KickTest, AnOverHeightKickStaysWithinItsBand)
{
    int32_t bar = pitchgeom.goalHeight;
    for (uint32_t seed = 0; seed < 50; seed++) {
        rnd_seed(seed);
        ballat(0, 0, 0);   // far from goal: raised to at least bar + 176
        PitchPoint t{100, 76, 0};
        kick_overheight(&t, 20, 100, 60);
        EXPECT_GE(t.y, bar + 176);
        // Together with the line before this fixes the height at exactly bar + 176, so the seed
        // has no influence at this distance.
        EXPECT_LE(t.y, bar + 176);
        PitchPoint none{100, 76, 0};
        // The gauge of 50 does not exceed the rating of 60, so the target keeps its height of 76.
        kick_overheight(&none, 20, 50, 60);   // the gauge below the rating
        EXPECT_EQ(none.y, 76);
    }
}

// --- Set pieces -------------------------------------------------------------

class SetPieceTest : public KickTest {
protected:
    void SetUp() override
    {
        KickTest::SetUp();
        // setp_reset leaves the last launch kind alone, so it has to be cleared here or it would
        // carry over from the test before.
        setplastlaunchkind = 0;
        // With one tick to a step, the loops below count updates and ticks alike.
        matchclock.stepTicks = 1;
    }
    // Puts both phase fields to the same value, since setp_start does nothing while the phase and
    // the restart phase differ. A test that wants the refusal changes one of them afterwards.
    PlayerRecord* taker(int32_t phase, uint32_t state, int32_t x, int32_t z)
    {
        matchstate.phase = matchstate.restartPhase = phase;
        PlayerRecord* p = kicker(x, z, 0);
        p->state = state;
        ballat(x, 0, z);
        // Copied after the ball has been placed; earlier it would hold the old position.
        matchball.restartSpot = matchball.position;
        return p;
    }
};

TEST_F(SetPieceTest, AStartOutsideTheRestartPhaseChangesNothing)
{
    PlayerRecord* p = taker(PHASE_CORNER, PST_CORNER, 1000, 1000);
    // Now the two phases differ, so the start must be refused. The 77 and the 3 below are markers
    // that a start would replace.
    matchstate.restartPhase = PHASE_FREEKICK;
    setpieceaim.direction = 77;
    matchstate.setPieceMode = 3;
    setp_start(p, 100, 1);
    EXPECT_EQ(setpieceaim.direction, 77);
    EXPECT_EQ(matchstate.setPieceMode, 3);
    EXPECT_EQ(matchstate.setPieceTakerA, nullptr);
    EXPECT_EQ(matchball.owner, nullptr);

    matchstate.restartPhase = PHASE_CORNER;
    setp_start(p, 100, 1);
    EXPECT_EQ(setpieceaim.direction, 100);
    EXPECT_EQ(setpieceaim.elevation, 28);
    // 19661 is 0.3 in 16.16 fixed point, the power of an uncharged kick.
    EXPECT_EQ(setpieceaim.power, 19661);
    EXPECT_EQ(matchstate.setPieceMode, 1);
    EXPECT_EQ(matchstate.setPieceTakerA, p);
    EXPECT_EQ(matchball.owner, p);
}

TEST_F(SetPieceTest, TheGoalKickSpotStopsAtTheAreaOnTheBallsSide)
{
    PlayerRecord* p = taker(PHASE_GOALKICK, PST_GOALKICK, 200, -(pitchgeom.halfLength - 200));
    matchstate.setPieceController = &controllers[0];
    matchstate.setPieceState = 1;
    controllers[0].command = DIR_NEGZ;
    int32_t edge = pitchgeom.halfLength - pitchgeom.boxDepth;
    matchstate.setPieceSpot = {0, 0, -(edge - 40)};
    // The spot moves 16 units at a time and begins 40 short of the edge. Two steps fit and leave
    // 8, a third would cross the edge, so the remaining updates must not move it.
    for (int i = 0; i < 20; i++)
        setp_update();
    EXPECT_EQ(matchstate.setPieceSpot.z, -(edge - 40 + 16 * 2));
    EXPECT_LE(fx_abs(matchstate.setPieceSpot.z), edge);
    // In the other half it runs up to the pitch's margin.
    matchstate.setPieceSpot = {0, 0, edge - 40};
    controllers[0].command = DIR_POSZ;
    for (int i = 0; i < 100; i++)
        setp_update();
    // Here the area's edge does not hold the spot back; it stops 32 units short of the goal line.
    EXPECT_EQ(matchstate.setPieceSpot.z, pitchgeom.halfLength - 32);
    (void)p;
}

TEST_F(SetPieceTest, AnAnalogueStickOutOfRangeMovesTheSpotAtMostItsRange)
{
    taker(PHASE_FREEKICK, PST_FREEKICK, 0, 0);
    matchstate.setPieceController = &controllers[0];
    matchstate.setPieceState = 1;
    controllers[0].analogue = 1;
    controllers[0].stickX = 100000;
    controllers[0].stickZ = -100000;
    matchstate.setPieceSpot = {0, 0, 0};
    setp_update();
    // However far the stick value is out of range, one update moves the spot 10 units at most on
    // an axis, with the sign kept.
    EXPECT_EQ(matchstate.setPieceSpot.x, 10);
    EXPECT_EQ(matchstate.setPieceSpot.z, -10);
}

TEST_F(SetPieceTest, TheFirstModeOneTickChangesNoAimValue)
{
    PlayerRecord* p = taker(PHASE_CORNER, PST_CORNER, pitchgeom.halfWidth, pitchgeom.halfLength);
    p->controller = &controllers[0];
    controllers[0].pad = 0x8 | 0x400 | 0x2;
    setp_start(p, -298, 0);
    SetPieceAim before = setpieceaim;
    // The first call records who is in control and leaves the aim as it was, even with buttons
    // held. A button still down from before the set piece therefore does not shift the aim at
    // once.
    setp_humancontrol(p);
    EXPECT_EQ(setpieceaim.direction, before.direction);
    EXPECT_EQ(setpieceaim.curl, before.curl);
    EXPECT_EQ(setpieceaim.elevation, before.elevation);
    EXPECT_EQ(setpieceaim.controlPlayer, p);
    setp_humancontrol(p);
    EXPECT_NE(setpieceaim.curl, before.curl);
}

TEST_F(SetPieceTest, ANegativeXThrowInStaysWithin43To469)
{
    for (uint32_t pad : {0x8u, 0x4u}) {
        PlayerRecord* p = taker(PHASE_THROWIN, PST_THROWIN, -pitchgeom.halfWidth, 0);
        p->controller = &controllers[0];
        matchteams[0].playerCount = 1;  // no second taker to hand the controller to
        controllers[0].pad = pad;
        // 256 points straight into the field from the -x side line, and the limits lie 213 to
        // either side of it: 43 and 469.
        setp_start(p, 256, 0);
        for (int i = 0; i < 600; i++) {
            setp_humancontrol(p);
            EXPECT_GE(setpieceaim.direction, 43);
            EXPECT_LE(setpieceaim.direction, 469);
        }
        // 0x8 raises the direction and 0x4 lowers it, and 600 updates are enough to arrive at the
        // limit and stay there.
        EXPECT_EQ(setpieceaim.direction, pad == 0x8 ? 469 : 43);
    }
}

TEST_F(SetPieceTest, BothBendButtonsBendToTheNegativeSide)
{
    PlayerRecord* p = taker(PHASE_FREEKICK, PST_FREEKICK, 0, 0);
    p->controller = &controllers[0];
    controllers[0].pad = 0x400 | 0x800;
    setp_start(p, 0, 0);
    // This call only takes over control, so the bending itself begins in the loop.
    setp_humancontrol(p);
    for (int i = 0; i < 200; i++)
        setp_humancontrol(p);
    // The bend stops at -171. At 2 a tick, as seen below, it gets there within 86 updates, well
    // inside the 200.
    EXPECT_EQ(setpieceaim.curl, -171);
    // The same from the second taker's controller.
    setpieceaim.curl = 0;
    matchstate.setPieceTakerB = nullptr;
    setp_updateaim(p);
    EXPECT_EQ(setpieceaim.curl, -2);
}

TEST_F(SetPieceTest, TheLaunchValues)
{
    PolarVector out;
    int32_t apex = 0, spin = 0;
    taker(PHASE_FREEKICK, PST_FREEKICK, 0, 0);
    setpieceaim.power = FX_ONE;
    setpieceaim.curl = 171;
    setp_passlaunch(&out, &apex, &spin);
    EXPECT_EQ(apex, 1);
    // The greatest bend of 171 becomes a spin of 8192, one eighth in 16.16 fixed point.
    EXPECT_EQ(spin, 8192);
    EXPECT_EQ(setp_launchkind(), 1);

    // An aimed kick leaves the last launch kind alone, also across set pieces.
    setp_reset();
    taker(PHASE_CORNER, PST_CORNER, 0, 0);
    setp_calclaunch(&out, &apex, &spin);
    EXPECT_EQ(setp_launchkind(), 1);
    setp_loftlaunch(&out, &apex, &spin);
    EXPECT_EQ(setp_launchkind(), 2);
    EXPECT_EQ(spin, 0);
    setp_shotlaunch(&out, &apex, &spin);
    EXPECT_EQ(setp_launchkind(), 3);
    // Pass, loft and shot launches record the kinds 1, 2 and 3. The aimed launch records none, so
    // the 3 from the shot must remain.
    setp_calclaunch(&out, &apex, &spin);
    EXPECT_EQ(setp_launchkind(), 3);

    // The free kick's lob lands within its limits.
    taker(PHASE_FREEKICK, PST_FREEKICK, 0, 0);
    setp_loftlaunch(&out, &apex, &spin);
    EXPECT_GE(apex, 250);
    EXPECT_LE(apex, 400);
    EXPECT_EQ(out.length, fx_octdist(out.x, out.z));
}

TEST_F(SetPieceTest, TheLoftAndShotElevationsWithTheDefaults)
{
    EXPECT_EQ(setp_degrees(kickpower.LOFT_CORNER_LOB), 80);
    EXPECT_EQ(setp_degrees(kickpower.LOFT_GOALKICK_LOB), 54);
    EXPECT_EQ(setp_degrees(kickpower.LOFT_FREEKICK_LOB), 63);
    EXPECT_EQ(setp_degrees(kickpower.LOFT_CORNER_SHOT), 51);
    EXPECT_EQ(setp_degrees(kickpower.LOFT_GOALKICK_SHOT), 43);
    EXPECT_EQ(setp_degrees(kickpower.LOFT_FREEKICK_SHOT), 46);
}

TEST_F(SetPieceTest, TheDefaultSpotByPhase)
{
    PlayerRecord* p = taker(PHASE_CORNER, PST_CORNER, -pitchgeom.halfWidth, pitchgeom.halfLength);
    setp_defaultspot(p);
    // The corner's default spot lies 240 units in from the side line and 384 short of the goal
    // line.
    EXPECT_EQ(matchstate.setPieceSpot.x, 240 - pitchgeom.halfWidth);
    EXPECT_EQ(matchstate.setPieceSpot.z, pitchgeom.halfLength - 384);
    p = taker(PHASE_FREEKICK, PST_FREEKICK, 1000, 0);
    setp_defaultspot(p);
    // For a free kick the spot moves 320 units in towards the middle and 320 forward, so (1000, 0)
    // becomes (680, 320).
    EXPECT_EQ(matchstate.setPieceSpot.x, 680);
    EXPECT_EQ(matchstate.setPieceSpot.z, 320);
}

std::vector<int> modeEvents;
void noteevent(int id) { modeEvents.push_back(id); }

TEST_F(SetPieceTest, TheModeStepHandsTheControllerToTheSecondTakerAndBack)
{
    for (int id : {22, 23, 24})
        evt_addlistener(id, noteevent);
    // The vector lives at file level and SetUp does not empty it, so it is cleared before the
    // events are counted.
    modeEvents.clear();
    PlayerRecord* p = taker(PHASE_THROWIN, PST_THROWIN, -pitchgeom.halfWidth, 0);
    p->controller = &controllers[0];
    // Controller and player point at each other. Handing the controller over has to be visible
    // from the player's side, which the checks below follow.
    controllers[0].player = p;
    matchteams[0].humanCount = 1;
    place(player(0, 7), -pitchgeom.halfWidth + 300, 100);
    setp_start(p, 256, 1);
    // A human throw-in with a free team-mate starts with the second taker.
    EXPECT_EQ(matchstate.setPieceMode, 2);
    EXPECT_EQ(matchstate.setPieceState, 2);
    PlayerRecord* second = matchstate.setPieceTakerB;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->controller, &controllers[0]);
    EXPECT_EQ(p->controller, nullptr);
    EXPECT_EQ(matchstate.shownPlayer, second);
    // Stepping on from mode 2 gives the controller back to the first taker and drops the second. A
    // further step goes from mode 3 to mode 1.
    setp_cyclemode(p);
    EXPECT_EQ(matchstate.setPieceMode, 3);
    EXPECT_EQ(matchstate.setPieceState, 1);
    EXPECT_EQ(p->controller, &controllers[0]);
    EXPECT_EQ(matchstate.setPieceController, &controllers[0]);
    EXPECT_EQ(matchstate.setPieceTakerB, nullptr);
    setp_cyclemode(p);
    EXPECT_EQ(matchstate.setPieceMode, 1);
    EXPECT_EQ(matchstate.setPieceState, 1);
    // The order shows that the start announced mode 2 with 24, and the two steps announced mode 3
    // with 23 and mode 1 with 22.
    EXPECT_EQ(modeEvents, (std::vector<int>{24, 23, 22}));
    setp_reset();
    EXPECT_EQ(matchstate.setPieceMode, 0);
    EXPECT_EQ(matchstate.setPieceController, nullptr);
}

TEST_F(SetPieceTest, TheCornerAndGoalKickClampsKeepTheKickInTheField)
{
    // A corner from the +x, +z corner: row 3, -505..-261.
    PlayerRecord* p = taker(PHASE_CORNER, PST_CORNER, pitchgeom.halfWidth, pitchgeom.halfLength);
    p->controller = &controllers[0];
    matchteams[0].playerCount = 1;
    for (uint32_t pad : {0x8u, 0x4u}) {
        // Started anew for each button, so both sweeps begin at -298, between the two limits.
        setp_start(p, -298, 0);
        controllers[0].pad = pad;
        for (int i = 0; i < 400; i++) {
            setp_humancontrol(p);
            // From this corner -512 runs along the side line and -256 along the goal line. The
            // limits stay 7 and 5 units inside those lines, so the ball goes into the field.
            EXPECT_GE(setpieceaim.direction, -505);
            EXPECT_LE(setpieceaim.direction, -261);
        }
        EXPECT_EQ(setpieceaim.cornerRange, &cornerranges[3]);
    }
    // A goal kick from the -z end may not point back at its own goal line.
    p = taker(PHASE_GOALKICK, PST_GOALKICK, 300, -(pitchgeom.halfLength - 200));
    p->controller = &controllers[0];
    setp_start(p, 0, 0);
    EXPECT_EQ(setpieceaim.elevation, 43);
    controllers[0].pad = 0x4;
    for (int i = 0; i < 400; i++) {
        setp_humancontrol(p);
        // 256 either way is parallel to the goal line; anything beyond would point back towards
        // the kicker's own goal.
        EXPECT_LE(fx_abs(setpieceaim.direction), 256);
    }
}

TEST_F(SetPieceTest, ThePowerFollowsTheChargeWithinItsRange)
{
    PlayerRecord* p = taker(PHASE_FREEKICK, PST_FREEKICK, 0, 0);
    int32_t charge = 0;
    // The aim keeps a pointer to this local, so later changes of charge are seen without setting
    // it again. The pointer is good until the test returns, and the next SetUp replaces the whole
    // aim.
    setpieceaim.powerSource = &charge;
    setp_humancontrol(p);
    EXPECT_EQ(setpieceaim.power, 19661);
    charge = 50;
    setp_humancontrol(p);
    // 45875 is 0.7 in 16.16 fixed point, against 0.3 without charge.
    EXPECT_NEAR(setpieceaim.power, 45875, 2);
    charge = 500;
    setp_humancontrol(p);
    // A charge of 500 is far beyond the range, and the power stops at one.
    EXPECT_EQ(setpieceaim.power, FX_ONE);
    matchstate.phase = PHASE_GOALKICK;
    charge = 0;
    setp_humancontrol(p);
    // A goal kick starts from a higher floor: half power without any charge, where the free kick
    // had 0.3.
    EXPECT_EQ(setpieceaim.power, FX_ONE / 2);
}

TEST_F(KickTest, AKeeperMissGoesOverTheBarOrWide)
{
    PlayerRecord* p = kicker(0, 300, 0);
    kickstate.kind = 25;    // the skill is the spread: 0 always misses
    PitchPoint high{100, 120, 0}, low{-100, 0, 0}, middle{0, 0, 0};
    kick_keepermiss(p, &high, 0);
    // The high target misses upwards, 32 above the bar, while the low one is sent 28 units wide of
    // the post on the side it was already on.
    EXPECT_EQ(high.y, pitchgeom.goalHeight + 32);
    kick_keepermiss(p, &low, 0);
    EXPECT_EQ(low.x, -(pitchgeom.goalWidth / 2 + 28));
    kick_keepermiss(p, &middle, 0);
    // A low target in the exact middle has no side to go wide on, so its x stays 0 even with a
    // skill of 0.
    EXPECT_EQ(middle.x, 0);
    // A skill of 100 never misses.
    PitchPoint sure{100, 120, 0};
    kick_keepermiss(p, &sure, 100);
    EXPECT_EQ(sure.y, 120);
}

}  // namespace
