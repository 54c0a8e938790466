// The sequence table: binding the generated table to the generated motions,
// refused and mended tables, the run and step tables, blend clamps, the
// measuring queries, and the checker's verdicts on broken tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cmn/bigfile.h"
#include "match/ball.h"
#include "match/loco.h"
#include "match/match.h"
#include "match/mochan.h"
#include "seqroles.h"
#include "match/team.h"
#include "match/mo.h"
#include "match/moframe.h"
#include "match/seq.h"
#include "mkmotion.h"
#include "mkseq.h"
#include "motionwriter.h"
#include "seqrules.h"
#include "system/arena.h"
#include "testutil.h"

namespace {

// The generated motions and sequence table, built in memory once a program.
struct Generated {
    // Strings rather than byte vectors, so the tests can patch, search, resize and append to an
    // image with the ordinary string calls. Both hold binary data with zero bytes inside, so their
    // length comes from size() and not from a terminator.
    std::string motions, table;
    Generated()
    {
        const std::vector<uint8_t> m = mkmotion_archive(), t = mkseq_table();
        motions.assign(m.begin(), m.end());
        table.assign(t.begin(), t.end());
    }
};

const Generated& generated()
{
    // Built on the first call and shared by the tests after it. The reference is const because a
    // patched image would leak into later tests; a test copies the strings before it spoils them.
    static Generated g;
    return g;
}

uint32_t rd32(const std::string& s, size_t at)
{
    // Little-endian. Each char goes through uint8_t first: where char is signed, a byte of 0xFF
    // would widen to 0xFFFFFFFF and set the bits of the higher bytes. There is no range check, so
    // at + 3 must lie inside the string.
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}
void wr16(std::string& s, size_t at, uint32_t v)
{
    // The low byte goes first and anything above 16 bits is dropped. 452 is 0x01C4 and is stored
    // as C4 01.
    s[at] = char(v);
    s[at + 1] = char(v >> 8);
}
void wr32(std::string& s, size_t at, uint32_t v)
{
    // Low half first, so that rd32 at the same offset gives v back.
    wr16(s, at, v & 0xFFFF);
    wr16(s, at + 2, v >> 16);
}
// An 8-byte header, then entries of 20 bytes: entry 62 starts at 8 + 1240 = 1248. The tests patch
// these offsets inside an entry: 2 next, 4 fallback, 6 angle offset, 8 name offset, 12 blend, 14
// chain blend, 16 flags.
size_t entryat(int id) { return 8 + 20 * size_t(id); }

// Offset of a motion name string in the table's name area.
uint32_t nameoffset(const std::string& t, const std::string& name)
{
    const size_t from = size_t(SEQ_TABLESIZE);
    // The name is sought with a zero on both sides, so a short name cannot match the tail of a
    // longer one. Starting at from - 1 lets a name at the very start of the area use the byte
    // before it as its leading zero.
    size_t at = t.find(std::string("\0", 1) + name + std::string("\0", 1), from - 1);
    // at is the leading zero, so the name itself starts one byte later. A result of 0 means not
    // found; it cannot be a real name, since the header lies there.
    return at == std::string::npos ? 0 : uint32_t(at + 1);
}

// Stores whatever nameoffset returns, so the name must be one the table already holds.
void setmotion(std::string& t, int id, const std::string& name) { wr32(t, entryat(id) + 8, nameoffset(t, name)); }

// A name that is no motion: the tail of "STAND1".
void setnomotion(std::string& t, int id) { wr32(t, entryat(id) + 8, nameoffset(t, "STAND1") + 1); }

// Gives each test its own copies of the two images and collects what the motion code prints. A
// test patches motions or table first and calls init() afterwards; a patch made later has no
// effect until the next init().
struct SeqTable : ::testing::Test {
    std::string motions, table;
    // Static because the print hook is a plain function pointer and cannot carry a fixture with
    // it. The text therefore outlives a test, and SetUp has to clear it.
    static std::string& printed()
    {
        static std::string s;
        return s;
    }
    static void capture(const char* t) { printed() += t; }

    void SetUp() override
    {
        // An empty table would turn the byte patches of the tests into writes outside the string,
        // so the test stops here.
        ASSERT_FALSE(generated().table.empty());
        motions = generated().motions;
        table = generated().table;
        ARENA_reserve(1 << 22);
        printed().clear();
        MO_setprint(capture);
    }
    void TearDown() override
    {
        // Undoes SetUp backwards: the motions go while the print hook and the arena reservation
        // are still in place.
        MO_free();
        MO_setprint(nullptr);
        ARENA_reserve(0);
    }
    int init()
    {
        // The two images are views into the fixture's strings, not copies, so a test that changes
        // a string has to build them again, as each call here does. The result is 1 for a bound
        // table and 0 for a refused one.
        const MatchImage m{motions.data(), motions.size()}, t{table.data(), table.size()};
        return seq_init(&m, &t, 0, nullptr);
    }
};

TEST_F(SeqTable, TheGeneratedPairBindsAndPassesTheChecker)
{
    ASSERT_EQ(init(), 1);
    EXPECT_EQ(printed(), "");
    EXPECT_TRUE(MO_isavailable(seq_descriptor(SEQ_STANDING)));
    for (int id = 0; id < SEQ_COUNT; ++id)
        EXPECT_EQ(seq_isavailable(id), 1) << id;
    const std::vector<std::string> problems = seqcheck_run(motions.data(), motions.size(), table.data(), table.size());
    // The message is evaluated only when the expectation fails, that is when problems has an
    // element, so front() is not called on an empty vector.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(SeqTable, BindingAgainLeavesTheImageAndBindsAlike)
{
    const std::string before = table;
    ASSERT_EQ(init(), 1);
    std::vector<std::string> names;
    std::vector<int> blends, strides;
    for (int id = 0; id < SEQ_COUNT; ++id) {
        // strnlen because a name that fills the whole field has no terminating zero.
        names.emplace_back(seq_descriptor(id)->name, strnlen(seq_descriptor(id)->name, MO_NAMELEN));
        // Packs both blend times into one number for the comparison: 5 and 4 give 5 * 65536 + 4 =
        // 327684.
        blends.push_back(seq_entry(id)->blendTicks * 65536 + seq_entry(id)->chainBlendTicks);
    }
    for (int c = 0; c < 11; ++c)
        strides.push_back(seq_runstride(0, c));
    // Binds a second time with nothing freed in between. Had the first binding clamped blends or
    // mended links in the caller's bytes, this one would start from different input.
    ASSERT_EQ(init(), 1);
    EXPECT_EQ(table, before) << "the caller's image is not patched";
    for (int id = 0; id < SEQ_COUNT; ++id) {
        EXPECT_EQ(std::string(seq_descriptor(id)->name, strnlen(seq_descriptor(id)->name, MO_NAMELEN)), names[id]);
        EXPECT_EQ(seq_entry(id)->blendTicks * 65536 + seq_entry(id)->chainBlendTicks, blends[id]);
    }
    for (int c = 0; c < 11; ++c)
        EXPECT_EQ(seq_runstride(0, c), strides[size_t(c)]);
}

TEST_F(SeqTable, UnreadableTablesAreRefusedNamingTheFile)
{
    struct Case {
        const char* what;
        // A plain function pointer, which a lambda without captures converts to. Each lambda
        // therefore works from its argument and constants alone.
        void (*spoil)(std::string& t);
    } cases[] = {
        {"too short", [](std::string& t) { t.resize(SEQ_TABLESIZE - 1); }},
        {"descriptors past the end", [](std::string& t) { wr32(t, 4, uint32_t(t.size() - 10)); }},
        {"descriptors inside the header", [](std::string& t) { wr32(t, 4, 4); }},
        {"a name past the end", [](std::string& t) { wr32(t, entryat(17) + 8, uint32_t(t.size())); }},
        {"a name running off the end",
         [](std::string& t) {
             // Overwrites the final byte, so that the name entry 17 is pointed at is a single X
             // with no zero before the end of the image.
             t.back() = 'X';
             wr32(t, entryat(17) + 8, uint32_t(t.size() - 1));
         }},
        {"no LLRUNA3",
         [](std::string& t) {
             // The search starts at the descriptor offset held in header bytes 4 to 7, so it is
             // the descriptor that loses its name. LLRUNA3 is the motion that stands in for
             // unknown names, which is why a table without it is refused.
             size_t at = t.find("LLRUNA3", rd32(t, 4));
             t[at] = 'M';
         }},
    };
    for (const Case& c : cases) {
        // Starts each case from the unspoiled table, and the captured text is cleared too, so a
        // message found below belongs to this case.
        table = generated().table;
        c.spoil(table);
        printed().clear();
        EXPECT_EQ(init(), 0) << c.what;
        EXPECT_NE(printed().find("dataingame\\aiseqs.tbi"), std::string::npos) << c.what;
    }
}

TEST_F(SeqTable, MatchSetUpStopsOnARefusedTable)
{
    // 100 bytes hold the header, four whole entries and 12 bytes of a fifth.
    table.resize(100);
    const MatchImage none{nullptr, 0}, m{motions.data(), motions.size()}, t{table.data(), table.size()};
    // The first image is empty as well, so the return value alone would not tell which image
    // stopped the set-up. The file name in the printed text does.
    EXPECT_EQ(match_init(&none, &m, &t, 0), 0);
    EXPECT_NE(printed().find("dataingame\\aiseqs.tbi"), std::string::npos);
}

TEST_F(SeqTable, BrokenLinksAndMissingMotionsPlayTheStandingMotion)
{
    // Ids run from 0 to 451, which makes 452 the first one out of range.
    wr16(table, entryat(62) + 2, 452);    // next out of range
    wr16(table, entryat(63) + 4, 9000);   // fallback out of range
    setnomotion(table, 15);               // always usable, no motion
    // Replaces the whole flag word, so SQ_ALWAYS is the only flag left on entry 15.
    wr32(table, entryat(15) + 16, SQ_ALWAYS);
    setnomotion(table, 16);               // no motion, nor has its fallback
    setnomotion(table, 17);
    // 16 now falls back to 17, which has no motion either. The fallback is followed one step and
    // no further, so 16 ends on the standing motion.
    wr16(table, entryat(16) + 4, 17);
    ASSERT_EQ(init(), 1);
    const MotionDescriptor* standing = seq_descriptor(SEQ_STANDING);
    // For 62 and 63 a bad link alone is enough: their own motions exist, yet they get the standing
    // descriptor. 17 is left out because its own fallback was not touched.
    for (int id : {62, 63, 15, 16}) {
        EXPECT_EQ(seq_descriptor(id), standing) << id;
        EXPECT_NE(printed().find("sequence " + std::to_string(id) + ":"), std::string::npos) << id;
    }
    // The bound entry is mended as well as the descriptor, so code that follows next or fallback
    // later cannot index outside the table.
    EXPECT_EQ(seq_entry(62)->next, SEQ_STANDING);
    EXPECT_EQ(seq_entry(63)->fallback, SEQ_STANDING);
    // Logged once each.
    EXPECT_EQ(printed().find("sequence 62:"), printed().rfind("sequence 62:"));
}

TEST_F(SeqTable, AMissingMotionFallsBackOneStep)
{
    setnomotion(table, 442);          // the walking cell
    wr16(table, entryat(442) + 4, 235);
    ASSERT_EQ(init(), 1);
    // Availability speaks of the sequence's own motion, while resolving and duration follow the
    // fallback. That is why 442 is unavailable here and still plays as 235.
    EXPECT_EQ(seq_isavailable(442), 0);
    EXPECT_EQ(seq_resolve(442), 235);
    // Binding writes the resolved id into the run table: the cell that held 442 now answers 235.
    EXPECT_EQ(seq_runcell(0, 0, 1), 235);
    EXPECT_EQ(seq_runcell(1, 0, 1), 414) << "the turn cell is untouched";
    EXPECT_EQ(seq_duration(442), seq_duration(235));
}

TEST_F(SeqTable, RunAndStepTablesAfterBinding)
{
    ASSERT_EQ(init(), 1);
    struct {
        int row, column;
        double stride;
    } straight[] = {{0, 0, 0}, {0, 1, 1.0}, {0, 2, 3.0}, {0, 3, 5.5}, {0, 4, 8.0}};
    // Strides are kept in 1/2048 of a unit a tick. Column 3 wants 5.5, which is 11264, and the
    // tolerance of 0.35 accepts about 10548 to 11980.
    for (const auto& c : straight)
        EXPECT_NEAR(seq_runstride(c.row, c.column) / 2048.0, c.stride, 0.35) << c.column;
    EXPECT_EQ(seq_stepcell(0, 1, 2), 386);
    EXPECT_EQ(seq_stepcell(1, 1, 3), 111);
    EXPECT_EQ(seq_stepcell(0, 0, 6), SEQ_NONE);
    // A step cell that resolves to a run cycle is no step.
    setnomotion(table, 386);
    // 386 loses its motion and falls back to 235, a run cycle. The step cell must then read as
    // empty, or a single step would start a loop.
    wr16(table, entryat(386) + 4, 235);
    ASSERT_EQ(init(), 1);
    EXPECT_EQ(seq_stepcell(0, 1, 2), SEQ_NONE);
}

TEST_F(SeqTable, MeasuringEdgeCases)
{
    ASSERT_EQ(init(), 1);
    const int kick = 271;
    // The 7s show that a failed measurement still writes both outputs; untouched values would make
    // the checks below fail.
    int32_t d = 7, a = 7;
    // Mark A comes before the end, so this interval runs backwards and gives -1.
    EXPECT_EQ(seq_measure(kick, SEQ_END, SEQ_MARKA, 0, 0, &d, &a), -1);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(a, 0);
    d = a = 7;
    // An interval of no length is valid: 0 ticks, not the failure value -1.
    EXPECT_EQ(seq_measure(kick, 0, 0, 0, 0, &d, &a), 0);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(a, 0);
    // Either output pointer may be null when just the number of ticks is wanted.
    EXPECT_EQ(seq_measure(kick, 0, SEQ_MARKA, 0, 0, nullptr, nullptr), seq_markA(kick));
    EXPECT_EQ(seq_measure(kick, 0, SEQ_END, 0, 0, nullptr, nullptr), seq_duration(kick));
    // Mark B is the same frame that seq_lastframe returns.
    EXPECT_EQ(seq_measure(kick, SEQ_MARKA, SEQ_MARKB, 0, 0, nullptr, nullptr), seq_lastframe(kick) - seq_markA(kick));
    // A motion without marks fails every mark query.
    EXPECT_EQ(seq_measure(SEQ_STANDING, 0, SEQ_MARKA, 0, 0, &d, &a), -1);
    EXPECT_EQ(seq_markA(SEQ_STANDING), -1);
    EXPECT_EQ(seq_lastframe(SEQ_STANDING), -1);
    EXPECT_EQ(seq_contactheight(SEQ_STANDING, SEQ_CONTACT), -1);
    // Negative angles are real facings, so -1 could not signal a failure. A mark the motion lacks
    // gives 1024, a whole turn where a quarter is 256.
    EXPECT_EQ(seq_facingat(SEQ_STANDING, SEQ_MARKB), 1024);
    JointTransform j[MO_JOINTS];
    EXPECT_EQ(seq_jointsat(SEQ_STANDING, SEQ_MARKA, j), 0);
    EXPECT_EQ(seq_jointsat(kick, SEQ_MARKA, j), 1);
    // A kick meets the ball in front of the player, near the ground.
    EXPECT_EQ(seq_measure(kick, 0, SEQ_CONTACT, 0, 1, &d, &a), seq_markA(kick));
    EXPECT_GT(d, 0);
    // 128 is an eighth of a turn, so the contact may lie up to 45 degrees to either side of
    // straight ahead.
    EXPECT_LE(std::abs(a), 128);
    EXPECT_LE(seq_contactheight(kick, SEQ_MARKA), 48);
}

TEST_F(SeqTable, AMeasurementFollowsTheTableBoundAgain)
{
    ASSERT_EQ(init(), 1);
    const int kick = 271;
    int32_t d0 = 0, a0 = 0;
    // This first query is the one whose answer may be kept; the same query after the second
    // binding has to be worked out anew.
    ASSERT_GE(seq_measure(kick, 0, SEQ_CONTACT, 0, 1, &d0, &a0), 0);
    // Without any distance there would be no direction to turn.
    ASSERT_GT(d0, 0);
    // The same motion a quarter turn round: the answers kept from the
    // first binding must not outlive it.
    wr16(table, entryat(kick) + 6, uint32_t(seq_entry(kick)->angleOffset + 256) & 0xFFFF);
    ASSERT_EQ(init(), 1);
    int32_t d1 = 0, a1 = 0;
    ASSERT_GE(seq_measure(kick, 0, SEQ_CONTACT, 0, 1, &d1, &a1), 0);
    EXPECT_EQ(d1, d0);
    // The angle offset turns the travel and leaves its length alone, so the distance is unchanged
    // and the direction moves by 256, wrapped.
    EXPECT_EQ(a1, fx_anglewrap(a0 + 256));
}

TEST_F(SeqTable, MirroredSequencesNegateTheFacingFirst)
{
    ASSERT_EQ(init(), 1);
    // 390 and 391 share a quarter turn: offsets 64 and -64, 391 mirrored.
    ASSERT_EQ(seq_descriptor(390), seq_descriptor(391));
    ASSERT_EQ(seq_entry(390)->angleOffset, 64);
    ASSERT_EQ(seq_entry(391)->angleOffset, -64);
    // Read from the motion layer directly, so it has neither the angle offset nor the mirroring in
    // it.
    const int raw = MO_facingatframe(seq_descriptor(390), MO_duration(seq_descriptor(390)), 0);
    // With a raw facing of 0 the change of sign would not show.
    ASSERT_NE(raw, 0);
    EXPECT_EQ(seq_facingat(390, SEQ_END), fx_anglewrap(raw + 64));
    // The raw facing is negated and then the entry's own offset of -64 is added. With raw = 10
    // this gives -74; adding the offset first and negating the sum would give 54.
    EXPECT_EQ(seq_facingat(391, SEQ_END), fx_anglewrap(-raw - 64));
    // Measured directions mirror too (whole units round the mirrored x
    // the other way, so a unit may differ).
    int32_t d0, a0, d1, a1;
    seq_measure(390, 0, SEQ_END, 0, 1, &d0, &a0);
    seq_measure(391, 0, SEQ_END, 0, 1, &d1, &a1);
    // On a very short distance one unit of rounding would swing the angle by more than the 8
    // allowed below.
    ASSERT_GT(d0, 4);
    EXPECT_NEAR(d0, d1, 1);
    EXPECT_NEAR(a1, fx_anglewrap(-a0), 8);
}

TEST_F(SeqTable, ContactVelocityOfAKick)
{
    ASSERT_EQ(init(), 1);
    int8_t vx = 0, vy = 0, vz = 0;
    seq_contactvelocity(271, 1, &vx, &vy, &vz);
    EXPECT_GT(vz, 0) << "the foot swings forward into the ball";
    // Filled with 5 so that the zeros have to come from the call.
    vx = vy = vz = 5;
    seq_contactvelocity(SEQ_STANDING, 1, &vx, &vy, &vz);
    // The three values or'ed together are 0 only if each of them is 0.
    EXPECT_EQ(vx | vy | vz, 0) << "no contact mark";
}

// Hand-made motions beside the generated ones: a 10-tick motion without
// marks whose contact point lies below the ground, and a still one with a
// contact mark.
struct HandMade : SeqTable {
    void SetUp() override
    {
        SeqTable::SetUp();
        std::vector<std::pair<std::string, std::string>> entries;
        // Unpacks the generated archive into names and payloads, because adding motions means
        // writing a new archive with its own directory.
        for (uint32_t i = 0; i < bigfilecount(motions.data()); ++i) {
            char n[260];
            uint32_t off = 0, size = 0;
            bigentryname(motions.data(), int(i), n, sizeof n);
            // With a null name the entry is looked up by its index.
            findbigentry(motions.data(), nullptr, int(i), &off, &size);
            // substr copies the payload, so it stays valid when motions is replaced below.
            entries.emplace_back(n, motions.substr(off, size));
        }
        motest::Motion low = motest::shaped(0, 0);
        // Frames lie two ticks apart, so six frames have five gaps and last 10 ticks.
        for (int f = 0; f < 6; ++f) {
            motest::Words w = low.blank();
            // Positions are in sixteenths of a unit: this puts the contact point 5 units below the
            // ground, and the next line moves it 1 unit forward a frame.
            w[8] = -5 * 16;
            w[9] = int16_t(16 * f);
            low.frames.push_back(w);
        }
        // Takes over the six frames of low, then gets a mark and a contact point that stays at a
        // height of 20 units.
        motest::Motion still = low;
        still.markA = 2;
        for (auto& w : still.frames) {
            w[8] = 20 * 16;
            w[9] = 0;
        }
        entries.emplace_back("TESTLOW", motest::encode(low));
        entries.emplace_back("TESTSTILL", motest::encode(still));
        motions = motest::archive(entries);
        // Two more descriptors before the table's end, and their names.
        const size_t end = table.size() - sizeof(MotionDescriptor);
        std::vector<MotionDescriptor> more = motest::table({"TESTLOW", "TESTSTILL"});
        // Inserted in front of the closing descriptor, which must stay last. Whatever lies earlier
        // in the table keeps its offset, so the entries' name offsets remain right. The count of
        // two leaves out anything motest::table puts after the named ones.
        table.insert(end, reinterpret_cast<const char*>(more.data()), 2 * sizeof(MotionDescriptor));
        // The length is given because the literal has a zero inside: 7 + 1 + 9 + 1 = 18 bytes,
        // both terminators included.
        table.append(std::string("TESTLOW\0TESTSTILL\0", 18));
    }
};

TEST_F(HandMade, BlendTimesStayWithinTheMotion)
{
    struct {
        // The motion lasts 10 ticks. A blend of 5, half of it, stays as it is; 6 and 9 are more
        // than half and come down to 4. Blends of 0, 3 and 4 pass unchanged.
        int blend, chainBlend, wantBlend, wantChain;
    } cases[] = {{9, 9, 4, 4}, {4, 4, 4, 4}, {5, 6, 5, 4}, {0, 3, 0, 3}};
    for (const auto& c : cases) {
        // The table is not restored between cases, so each case writes all the fields it depends
        // on.
        wr32(table, entryat(62) + 8, nameoffset(table, "TESTLOW"));
        wr16(table, entryat(62) + 12, uint32_t(c.blend));
        wr16(table, entryat(62) + 14, uint32_t(c.chainBlend));
        ASSERT_EQ(init(), 1) << printed();
        ASSERT_EQ(seq_duration(62), 10);
        EXPECT_EQ(seq_entry(62)->blendTicks, c.wantBlend) << c.blend;
        EXPECT_EQ(seq_entry(62)->chainBlendTicks, c.wantChain) << c.chainBlend;
        // Binding sets SQ_MARKS from the motion itself, and this motion has no marks.
        EXPECT_EQ(seq_entry(62)->flags & SQ_MARKS, 0u);
    }
}

// A motion's end event chains on to the next sequence once less than the
// entry's chain blend is left of it.  The events come every four ticks and
// at the end: a 10-tick motion with a blend of 4 chains at tick 8 (2 left);
// with a blend of 2 the 2 left at tick 8 are not less, so it plays on to
// its end.
TEST_F(HandMade, AChainStartsOnceLessThanItsBlendIsLeft)
{
    struct {
        int chainBlend, chainsAt;
    } cases[] = {{4, 8}, {2, 10}, {0, 10}};
    for (const auto& c : cases) {
        wr32(table, entryat(62) + 8, nameoffset(table, "TESTLOW"));
        wr16(table, entryat(62) + 2, SEQ_STANDING);
        wr16(table, entryat(62) + 14, uint32_t(c.chainBlend));
        ASSERT_EQ(init(), 1) << printed();
        // Makes sure the clamp has left the blend alone; otherwise the ticks below would be
        // measured against another value.
        ASSERT_EQ(seq_entry(62)->chainBlendTicks, c.chainBlend);
        // The clock is global and the last case has moved it, so every case starts again from 0
        // with a fresh control.
        matchclock = MatchClock{};
        SteeringBlock block{};
        MotionControl control{};
        // The two blocks point at each other and both links are set before the start, the same
        // wiring that Player::SetUp does.
        block.motion = &control;
        control.steer = &block;
        seq_start(&control, 62, nullptr, 0, 0);
        int at = -1;
        // 20 ticks are twice the motion's length, so a sequence that never chains ends the loop
        // with at still -1 instead of hanging.
        for (int t = 1; t <= 20 && at < 0; ++t) {
            matchclock.totalTicks += 1;
            // One whole tick in 16.16 fixed point. The clock moves before the channel is steered,
            // so the steering sees the time of tick t.
            seq_advanceclock(0x10000);
            seq_steer(&control, &block);
            if (control.seq != seq_entry(62))
                at = t;
        }
        EXPECT_EQ(at, c.chainsAt) << "chain blend " << c.chainBlend;
        EXPECT_EQ(control.seq, seq_entry(SEQ_STANDING)) << "chain blend " << c.chainBlend;
    }
    matchclock = MatchClock{};   // the later tests read a clock at 0
}

TEST_F(HandMade, AContactBelowTheGroundHasHeightZero)
{
    wr32(table, entryat(62) + 8, nameoffset(table, "TESTLOW"));
    ASSERT_EQ(init(), 1);
    // The contact point is at -5 units, and a height below the ground is reported as 0. It is not
    // -1, which would mean that the mark does not exist.
    EXPECT_EQ(seq_contactheight(62, 0), 0);
    EXPECT_EQ(seq_contactheight(62, SEQ_END), 0);
    // A run motion of no travel has no stride and no division by zero.
    int32_t d = 1;
    // The time is still the full 10 ticks although nothing travels. d starts at 1 to show that the
    // 0 is written.
    EXPECT_EQ(seq_measure(62, 0, SEQ_END, 0, 0, &d, nullptr), 10);
    EXPECT_EQ(d, 0);
}

TEST_F(HandMade, ContactVelocityWithoutMovementIsZero)
{
    wr32(table, entryat(62) + 8, nameoffset(table, "TESTSTILL"));
    ASSERT_EQ(init(), 1);
    // The motion's mark A at 2 is what makes binding set the flag, so the zeros below come from a
    // contact point at rest and not from a missing mark.
    EXPECT_NE(seq_entry(62)->flags & SQ_MARKS, 0u);
    for (int backward : {1, 0}) {
        int8_t vx = 3, vy = 3, vz = 3;
        seq_contactvelocity(62, backward, &vx, &vy, &vz);
        EXPECT_EQ(vx | vy | vz, 0) << backward;
    }
}

TEST_F(SeqTable, TheCheckerNamesTheFault)
{
    struct Case {
        const char* what;
        void (*spoil)(std::string& t);
        // Compared as a prefix of the reported line. Several texts stop before a measured number,
        // so that small changes to the motions do not break them.
        const char* expect;
    } cases[] = {
        {"a chain going round",
         [](std::string& t) {
             // 62 leads to 63 and 63 back to 62. Both links are valid ids, so binding would accept
             // them; following the whole chain is what shows the loop.
             wr16(t, entryat(62) + 2, 63);
             wr16(t, entryat(63) + 2, 62);
         },
         "sequence 62: its chain never reaches a run cycle"},
        {"a fallback without motion",
         [](std::string& t) {
             setnomotion(t, 63);
             wr16(t, entryat(62) + 4, 63);
         },
         "sequence 62: its fallback 63 has no motion"},
        {"a run cell outside its band", [](std::string& t) { setmotion(t, 357, "WALK1"); },
         "sequence 357: run cell 0,4: stride"},
        {"a kick without mark A", [](std::string& t) { setmotion(t, 271, "CLAP"); },
         "sequence 271: a kick without mark A"},
        {"twists on a kick", [](std::string& t) { wr32(t, entryat(271) + 16, rd32(t, entryat(271) + 16) | SQ_TWISTS); },
         "sequence 271: twists on a motion that is not a locomotion cycle"},
        {"a step that loops", [](std::string& t) { wr32(t, entryat(384) + 16, SQ_LOOP); },
         "sequence 384: a step that is not a one-shot"},
        {"a mirrored entry without its unmirrored partner",
         [](std::string& t) {
             // Every entry playing 62's motion mirrored.
             const uint32_t name = rd32(t, entryat(62) + 8);
             // Mirroring 62 alone could leave another entry that plays the same motion unmirrored
             // and so counts as its partner. Entries are matched by name offset.
             for (int id = 0; id < SEQ_COUNT; ++id)
                 if (rd32(t, entryat(id) + 8) == name)
                     wr32(t, entryat(id) + 16, rd32(t, entryat(id) + 16) | SQ_MIRROR);
         },
         "sequence 62: mirrored, but no entry plays its motion unmirrored"},
        {"the far high dives made middle ones",
         [](std::string& t) {
             for (int id : {171, 172, 153, 154})
                 setmotion(t, id, "KDIVEH2");
         },
         "no keeper save reaches goal-mouth cell 1"},
        {"the far low dives made middle ones",
         [](std::string& t) {
             for (int id : {143, 144, 149, 150})
                 setmotion(t, id, "KDIVEL2");
         },
         "no keeper save reaches goal-mouth cell 15"},
        {"every save a low dive",
         [](std::string& t) {
             // Changes both sequences of each record, so that no save of another kind remains to
             // reach the side.
             for (const seqroles::SaveRecord& r : seqroles::SAVERECORDS)
                 for (int id : {r.a, r.b})
                     setmotion(t, id, "KDIVEL2");
         },
         "no keeper save reaches keypad side 1"},
        {"every save with the hands a low dive",
         [](std::string& t) {
             // Touches the first sequence of the first 31 records and leaves the others as they
             // are, so a complaint about the hands alone can appear.
             for (int i = 0; i < 31; i++)
                 setmotion(t, seqroles::SAVERECORDS[i].a, "KDIVEL2");
         },
         "no save with the hands meets a ball at height"},
        {"a called volley without marks", [](std::string& t) { setmotion(t, 279, "CLAP"); },
         "sequence 279: a kick without mark A"},
        {"a throw-in without marks", [](std::string& t) { setmotion(t, 292, "WAVE"); },
         "sequence 292: a throw without mark A"},
        {"a header met at 142 played standing", [](std::string& t) { setmotion(t, 267, "TRAPCHEST"); },
         "sequence 267: a header whose contact lies"},
        {"a high header played as a volley", [](std::string& t) { setmotion(t, 240, "KVOLLEY"); },
         "sequence 240: a header whose contact lies"},
        {"a glancing header made a jumping one", [](std::string& t) { setmotion(t, 34, "HEADJUMP"); },
         "sequence 34: a header whose contact lies 1"},
        {"the header straight back a keeper's pick-up", [](std::string& t) { setmotion(t, 35, "KPICKUP"); },
         "sequence 35: a header whose contact lies"},
        {"a body challenge met with the head", [](std::string& t) { setmotion(t, 381, "HEADSTD"); },
         "sequence 381: a tackle whose contact lies"},
        {"a tackle that dives far", [](std::string& t) { setmotion(t, 371, "KDIVEL3"); },
         "sequence 371: a tackle that runs"},
        {"a gesture that volleys", [](std::string& t) { setmotion(t, 62, "KVOLLEY1"); },
         "sequence 62: a gesture whose motion meets the ball"},
        {"a gesture that runs off", [](std::string& t) { setmotion(t, 62, "STARTRUN"); },
         "sequence 62: a gesture that travels"},
        {"a gesture that loops", [](std::string& t) { wr32(t, entryat(63) + 16, SQ_LOOP); },
         "sequence 63: a gesture that loops"},
        {"a gesture followed by another", [](std::string& t) { wr16(t, entryat(62) + 2, 63); },
         "sequence 62: a gesture followed by 63, not a run cycle"},
        // The penalty scripts: a wait that drives off carries the taker past
        // the ball; the style's step must bring him up to it.
        {"a penalty wait that drives", [](std::string& t) { setmotion(t, 334, "KDRIVE3"); },
         "sequence 334: a gesture whose motion meets the ball"},
        {"a penalty step on the spot", [](std::string& t) { setmotion(t, 1, "STAND1"); },
         "sequence 1: a penalty step that travels 0 units"},
        {"a penalty step that runs up and shoots", [](std::string& t) { setmotion(t, 1, "PENRUN"); },
         "sequence 1: a penalty step whose motion meets the ball"},
    };
    for (const Case& c : cases) {
        std::string t = generated().table;
        c.spoil(t);
        // The checker works on the raw images and needs no init(), so it can also judge tables
        // that binding would quietly mend.
        const std::vector<std::string> problems = seqcheck_run(motions.data(), motions.size(), t.data(), t.size());
        bool found = false;
        // rfind with position 0 tries only the start of the string, which makes it a prefix test.
        // A spoiled table may raise other problems too, so one match among them is enough.
        for (const std::string& p : problems)
            found = found || p.rfind(c.expect, 0) == 0;
        // Here a failure can come with an empty list, so front() needs the guard.
        EXPECT_TRUE(found) << c.what << ": " << (problems.empty() ? "no problem" : problems.front());
    }
}

TEST(SeqGenerator, TheTableIsTheSameFromRunToRun)
{
    ASSERT_FALSE(generated().table.empty());
    // Generates the table a second time and compares it byte for byte with the kept one.
    const std::vector<uint8_t> again = mkseq_table();
    EXPECT_EQ(std::string(again.begin(), again.end()), generated().table);
    // The low 16 bits of an entry hold its own id, so the last one reads 451.
    EXPECT_EQ(rd32(generated().table, 8 + 20 * (SEQ_COUNT - 1)) & 0xFFFF, 451u);
}

} // namespace

// The motion writer's file output is not used here.
bool mkdata_write(const std::string&, const std::vector<uint8_t>&) { return false; }

namespace {

// ------------------------------------------------------------- playing

// A control on a bare steering block, driven tick by tick as the
// locomotion would: the clock, then the channel.
struct Player : SeqTable {
    SteeringBlock block{};
    MotionControl control{};
    void SetUp() override
    {
        // The images, the arena and the print hook must be ready before init() binds the table.
        SeqTable::SetUp();
        ASSERT_EQ(init(), 1);
        matchclock = MatchClock{};
        block.motion = &control;
        control.steer = &block;
    }
    // The distance from entry 0 is the id, which works because control.seq points into the bound
    // table. -1 means that nothing has been started.
    int playing() const { return control.seq ? int(control.seq - seq_entry(0)) : -1; }
    void tick()
    {
        matchclock.totalTicks += 1;
        seq_advanceclock(0x10000);
        seq_steer(&control, &block);
    }
    // Speed in units a tick.
    void setspeed(double v) { block.speed = Fixed(v * 65536); }
};

TEST_F(Player, SpeedIndexAndColumn)
{
    struct {
        double speed;
        int id;
    } cases[] = {{0.2, 358}, {0.4, 442}, {1.0, 442}, {3.0, 235}, {5.5, 324}, {9.0, 357}};
    for (const auto& c : cases) {
        // The choice depends on the style left by the one before, so each speed is tried from
        // style 0.
        control.style = 0;
        setspeed(c.speed);
        EXPECT_EQ(seq_chooserun(&control), c.id) << c.speed;
    }
    // Standing with 0x100 plays 7 at its own speed.
    control.style = 0;
    control.locoFlags = 0x100;
    setspeed(0);
    EXPECT_EQ(seq_chooserun(&control), 7);
    EXPECT_EQ(control.pendingSpeed, MO_ONE);
    // Turning hard picks the turn table, without a pending speed.
    control.locoFlags = 0;
    // The choice above has changed the style, so it is put back before the turns are tried.
    control.style = 0;
    setspeed(3.0);
    block.turnApplied = -40;
    EXPECT_EQ(seq_chooserun(&control), 400);
    // 0 means that no speed was set, in contrast to MO_ONE, the motion's own speed.
    EXPECT_EQ(control.pendingSpeed, 0);
    block.turnApplied = 40;
    EXPECT_EQ(seq_chooserun(&control), 401);
}

TEST_F(Player, SpeedRisingFromRestRunsThroughTheCycles)
{
    std::vector<int> seen;
    for (int t = 0; t <= 180; ++t) {
        // Rises from 0 to 9 units a tick in steps of 0.05.
        setspeed(t / 20.0);
        const int id = seq_chooserun(&control);
        // 0 means that the choice set no speed, so the range of 0.7 to 1.3 applies to other values
        // only.
        if (control.pendingSpeed) {
            EXPECT_TRUE(control.pendingSpeed >= Fixed(0.7 * 65536) && control.pendingSpeed <= Fixed(1.3 * 65536))
                << t << " " << control.pendingSpeed;
        }
        if (id != playing())
            seq_start(&control, id, nullptr, 0, 0);
        if (seen.empty() || seen.back() != playing())
            seen.push_back(playing());
        tick();
    }
    // A list without repeats also shows that the choice does not flicker between two neighbours
    // around a limit.
    const std::vector<int> want = {358, 442, 235, 324, 357};
    EXPECT_EQ(seen, want);
    EXPECT_NE(control.seqFlags & SEQF_RUNCYCLE, 0);
    EXPECT_NE(control.seqFlags & SEQF_TWISTS, 0);
}

TEST_F(Player, PlayingWhatPlaysReturnsItsId)
{
    // Style 11 stands for a fixed sequence; lower styles seen here belong to the run choice.
    control.style = 11;
    ASSERT_EQ(seq_start(&control, 271, nullptr, 0, 0), 271);
    MotionChannel* ch = control.channel;
    tick();
    EXPECT_EQ(seq_start(&control, 271, nullptr, 0, 0), 271);
    EXPECT_EQ(control.channel, ch) << "nothing restarts";
    // A run-cycle member played during a fixed sequence becomes the run choice.
    setspeed(5.5);
    // 442 is asked for, but the run choice at 5.5 units a tick gives 324, and the id returned is
    // the one that really plays.
    EXPECT_EQ(seq_start(&control, 442, nullptr, 0, 0), 324);
    EXPECT_EQ(control.style, 3);
}

// At file scope because the callback is a plain function without a context argument. Tests set it
// to 0 before they count.
int motionevents = 0;
void countevent() { ++motionevents; }

TEST_F(Player, AKickWithTheBallAtTheFeet)
{
    const MatchImage m{motions.data(), motions.size()}, t{table.data(), table.size()};
    // Binds again, this time with the callback in place of the null that SetUp passed.
    ASSERT_EQ(seq_init(&m, &t, 0, countevent), 1);
    // Static because the global ball and match state still point at it after the test has ended.
    static PlayerRecord kicker{};
    matchball = MatchBall{};
    // The same player owns the ball, dribbles it and has the current tick, so the kick is free to
    // move the ball.
    matchball.owner = matchball.dribbler = matchstate.tickPlayer = &kicker;
    motionevents = 0;
    // 16.16 fixed point: 100 units.
    block.fx = 100 << 16;
    block.fz = 200 << 16;
    control.style = 11;
    const int kick = 271;
    seq_start(&control, kick, nullptr, 0, 0);
    const int a = seq_markA(kick), b = seq_lastframe(kick);
    ASSERT_GE(b, a);
    int setAt = -1, calledAt = -1, back = -1;
    PitchPoint contact{};
    // Stops when a run cycle has taken over; the limit of 80 ticks keeps a kick that never ends
    // from hanging the test.
    for (int t = 1; t < 80 && back < 0; ++t) {
        tick();
        if (setAt < 0 && (control.seqFlags & SEQF_BALLATFEET))
            setAt = t;
        if (calledAt < 0 && motionevents) {
            calledAt = t;
            seq_contactpoint(&control, &contact);
        }
        if (playing() != kick && (control.seqFlags & SEQF_RUNCYCLE))
            back = playing();
    }
    // Where mark B comes with mark A, the ball is at the feet and gone
    // within the same tick.
    if (b > a) {
        EXPECT_EQ(setAt, a);
    }
    // The callback comes on the tick of mark B, and the check below shows that it comes once.
    EXPECT_EQ(calledAt, b);
    EXPECT_EQ(motionevents, 1);
    EXPECT_EQ(control.seqFlags & SEQF_BALLATFEET, 0);
    EXPECT_NEAR(matchball.position.x, 100, 40);
    EXPECT_GT(matchball.position.z, 200);
    EXPECT_EQ(back, SEQ_STANDING);
}

TEST_F(Player, AFallChainEndsStanding)
{
    control.style = 11;
    seq_start(&control, 10, nullptr, 0, 0);
    std::vector<int> seen = {playing()};
    // The limit of 400 ticks ends the loop should the chain never reach standing.
    for (int t = 0; t < 400 && playing() != SEQ_STANDING; ++t) {
        tick();
        if (seen.back() != playing())
            seen.push_back(playing());
    }
    const std::vector<int> want = {10, 38, 39, SEQ_STANDING};
    EXPECT_EQ(seen, want);
}

// Ids no table of the match names: played, each stays where it is, never
// carries or kicks the ball and comes back to standing.
TEST_F(Player, UnnamedIdsAreGesturesOnTheSpot)
{
    const MatchImage m{motions.data(), motions.size()}, t{table.data(), table.size()};
    ASSERT_EQ(seq_init(&m, &t, 0, countevent), 1);
    static PlayerRecord owner{};
    int played = 0;
    for (int id : {15, 62, 63, 104, 113, 130, 350, 450}) {
        matchball = MatchBall{};
        // The player has the ball at his feet in every round, so a gesture that carried or kicked
        // it would show in the flag or the count.
        matchball.owner = matchball.dribbler = matchstate.tickPlayer = &owner;
        motionevents = 0;
        block.fx = 100 << 16;
        block.fz = 200 << 16;
        control.style = 11;
        ASSERT_EQ(seq_play(&control, id, nullptr, 0), id);
        int t = 0;
        for (; t < 300 && playing() == id; ++t)
            tick();
        // A gesture that outlasts the 300 ticks still has its own id here and fails.
        EXPECT_EQ(playing(), SEQ_STANDING) << id;
        EXPECT_EQ(motionevents, 0) << id;
        EXPECT_EQ(control.seqFlags & SEQF_BALLATFEET, 0) << id;
        EXPECT_NEAR(block.fx >> 16, 100, 40) << id;
        EXPECT_NEAR(block.fz >> 16, 200, 40) << id;
        // Adds 1 for each id that played for at least one tick, so an id that gave way at once
        // would leave the sum below 8.
        played += t > 0;
    }
    EXPECT_EQ(played, 8);
}

TEST_F(Player, StepsAndSlides)
{
    control.style = 3;
    EXPECT_EQ(seq_playstep(&control, 1, 0), 1);
    EXPECT_EQ(playing(), 390);
    // A step is a fixed sequence, so starting one moves the style from 3 to 11.
    EXPECT_EQ(control.style, 11);
    control.locoFlags = 1;
    EXPECT_EQ(seq_playstep(&control, 1, 0), 0) << "standing still";
    control.locoFlags = 0x800;
    EXPECT_EQ(seq_playstep(&control, 1, 0), 1);
    EXPECT_EQ(playing(), 124) << "a fixed sequence steps from column 2 of the second table";
    EXPECT_EQ(seq_playstep(&control, 5, 0), 0);
    // Slides.
    EXPECT_EQ(seq_slide(&control, 10, -20, 4), 1);
    // The distance is spread over the ticks in 16.16: 10 units in 4 ticks are 2.5 a tick, which is
    // (10 << 16) / 4 = 10 << 14.
    EXPECT_EQ(control.slideX, 10 << 14);
    EXPECT_EQ(control.slideZ, -(20 << 14));
    EXPECT_EQ(control.slideTicks, 4);
    EXPECT_EQ(seq_slide(&control, 0, 0, 4), 0);
    // A slide of 0 ticks is refused, since the distance is shared out over the ticks.
    EXPECT_EQ(seq_slide(&control, 5, 5, 0), 0);
    seq_start(&control, 442, nullptr, 0, 0);
    EXPECT_EQ(seq_slide(&control, 5, 5, 3), 0) << "a run cycle does not slide";
}

// A straight run cell whose motion travels exactly 5 units a tick.
TEST_F(HandMade, PendingSpeedFollowsTheStride)
{
    motest::Motion run = motest::shaped(0, 0);
    for (int f = 0; f < 6; ++f) {
        motest::Words w = run.blank();
        // 10 units a frame in sixteenths. At two ticks a frame that makes the 5 units a tick that
        // the stride check below expects.
        w[6] = int16_t(16 * 10 * f);
        run.frames.push_back(w);
    }
    std::vector<std::pair<std::string, std::string>> entries;
    for (uint32_t i = 0; i < bigfilecount(motions.data()); ++i) {
        char n[260];
        uint32_t off = 0, size = 0;
        bigentryname(motions.data(), int(i), n, sizeof n);
        findbigentry(motions.data(), nullptr, int(i), &off, &size);
        // Only TESTLOW gets the new motion; the others are copied over in their old order and
        // under their old names.
        entries.emplace_back(strcmp(n, "TESTLOW") ? n : "TESTLOW", strcmp(n, "TESTLOW") ? motions.substr(off, size)
                                                                                       : motest::encode(run));
    }
    // Assigned after the loop, which still reads the old archive.
    motions = motest::archive(entries);
    wr32(table, entryat(324) + 8, nameoffset(table, "TESTLOW"));
    ASSERT_EQ(init(), 1);
    ASSERT_EQ(seq_runstride(0, 3), 5 << 11);
    SteeringBlock block{};
    MotionControl control{};
    control.steer = &block;
    struct {
        double speed;
        double pending;
    } cases[] = {{6.2, 1.3}, {4.5, 0.875}, {5.0, 1.0}, {9.0 - 0.6, 1.3}};
    for (const auto& c : cases) {
        // Starting from style 3 keeps the choice on 324 even at 8.4, so the one stride is tested
        // over a wide range of speeds.
        control.style = 3;
        control.turnCheckAt = uint16_t(matchclock.totalTicks);   // no turn check due, whatever clock an earlier test left
        block.speed = Fixed(c.speed * 65536);
        ASSERT_EQ(seq_chooserun(&control), 324) << c.speed;
        EXPECT_NEAR(control.pendingSpeed / 65536.0, c.pending, 0.001) << c.speed;
    }
}


TEST_F(Player, AFixedSequenceMovesTheBodyByItsRoot)
{
    block.fx = 100 << 16;
    block.fz = 200 << 16;
    control.style = 11;
    const int id = 53;   // a sliding tackle travels
    seq_start(&control, id, nullptr, 0, 0);
    int32_t distance = 0, angle = 0;
    // Measured from the table alone, before any tick, so the body's movement can be compared with
    // it. The heading is 0, so the travel runs along z.
    const int ticks = seq_measure(id, 0, SEQ_CONTACT, 0, 0, &distance, &angle);
    ASSERT_GT(distance, 20);
    for (int t = 0; t < ticks; ++t)
        tick();
    // Allows 3 units for the rounding that adds up over the ticks.
    EXPECT_NEAR((block.fz >> 16) - 200, distance, 3);
    EXPECT_NEAR(block.fx >> 16, 100, 3);
    EXPECT_EQ(control.look, block.motionFacing);
    // Forced slides add to the root motion.
    const Fixed x0 = block.fx;
    // 12 units in 4 ticks are 3 a tick. The six ticks below let the slide run out, and the check
    // accepts 11 for rounding.
    ASSERT_EQ(seq_slide(&control, 12, 0, 4), 1);
    for (int t = 0; t < 6; ++t)
        tick();
    EXPECT_EQ(control.slideTicks, 0);
    EXPECT_GE((block.fx - x0) >> 16, 11);
}

TEST_F(Player, LookAndLeanTurnWithinTheirLimits)
{
    setspeed(3.0);
    seq_start(&control, 235, nullptr, 0, 0);
    ASSERT_NE(control.seqFlags & SEQF_TWISTS, 0);
    control.lookWant = 400;   // far round to the right
    control.leanRest = -14;
    control.lean = -14;
    // With this flag the lean aims 28 above its rest: -14 + 28 = 14, the value checked below.
    control.locoFlags = 0x20;
    seq_advanceclock(0x10000);
    // Called directly instead of through tick(), so that exactly one step of turning is measured.
    seq_syncchannel(&control, &block, 0, 0);
    const int F = fx_anglewrap(MO_facingangle(control.channel));
    EXPECT_EQ(fx_anglewrap(control.look - F), 9) << "the look turns 9 a tick";
    EXPECT_EQ(control.channel->twistA, 9);
    // 41 steps of 9 would be 369, so the limit of 142 is reached after 16 steps and then holds,
    // although 400 is wanted.
    for (int t = 0; t < 40; ++t)
        seq_syncchannel(&control, &block, 0, 0);
    EXPECT_EQ(fx_anglewrap(control.look - fx_anglewrap(MO_facingangle(control.channel))), 142);
    EXPECT_EQ(control.lean, 14) << "rest -14, raised 28";
    // Without twists both twists are cleared.
    control.style = 11;
    // The running twists are still set at this point. A kick has no twists of its own, so the next
    // sync has to clear them.
    seq_start(&control, 271, nullptr, 0, 0);
    seq_syncchannel(&control, &block, 0, 0);
    EXPECT_EQ(control.channel->twistA, 0);
    EXPECT_EQ(control.channel->twistB, 0);
}

} // namespace

namespace {

// ------------------------------------------------------- scene actors

struct Actor : Player {
    void SetUp() override
    {
        Player::SetUp();
        control.seqFlags = SEQF_SCENEACTOR;
        // Slots are global and may still be taken from before. Removing a list that is not there
        // just returns 0, so all 99 first ids can be tried.
        for (int slot = 0; slot < 99; ++slot)
            seq_removelist(SEQ_NONE + 128 * slot);
    }
    // Copies the terminator when it fits. A name as long as the field fills it without one, so a
    // reader has to stop at the field's size.
    static void name(SeqListEntry& e, const char* n) { memcpy(e.name, n, std::min(strlen(n) + 1, sizeof e.name)); }
};

TEST_F(Actor, ListsTakeSlotsFromTheLastUsedAndComeOff)
{
    SeqListEntry a[2]{}, b[1]{};
    name(a[0], "CLAP");
    name(a[1], "NOSUCHMOTION");   // twelve bytes, no end
    name(b[0], "WAVE");
    EXPECT_EQ(seq_addlist(nullptr, 1), -1);
    const int first = seq_addlist(a, 2);
    // A list's ids start at SEQ_NONE + 128 * slot, so an id tells both the slot and the element.
    EXPECT_EQ((first - SEQ_NONE) % 128, 0);
    const int second = seq_addlist(b, 1);
    EXPECT_EQ(second, first + 128) << "the slot after the last used";
    EXPECT_EQ(seq_listcount(), 2);
    // Descriptor indices, not addresses; an unknown name plays the fallback.
    EXPECT_EQ(MO_getdescriptor(int32_t(a[0].desc)), MO_find("CLAP"));
    // The unknown name is not an error: the list is accepted and its element plays LLRUNA3.
    EXPECT_EQ(MO_getdescriptor(int32_t(a[1].desc)), MO_find("LLRUNA3"));
    EXPECT_EQ(seq_removelist(first + 1), 0) << "not a list's first id";
    EXPECT_EQ(seq_listcount(), 2);
    EXPECT_EQ(seq_removelist(first), 1);
    EXPECT_EQ(seq_removelist(first), 0) << "already gone";
    // Slots run from 0 to 98, which makes 99 the first one out of range.
    EXPECT_EQ(seq_removelist(SEQ_NONE + 128 * 99), 0);
    EXPECT_EQ(seq_listcount(), 1);
    // Every slot taken: -1; the search wraps round to a freed slot.
    std::vector<int> got;
    for (int id = seq_addlist(b, 1); id >= 0; id = seq_addlist(b, 1))
        got.push_back(id);
    // 99 slots less the one that the second list still holds.
    EXPECT_EQ(got.size(), 98u);
    // The search starts after the second list and goes round, so the freed slot just before that
    // list is the last to be found.
    EXPECT_EQ(got.back(), first) << "wrapped round";
    EXPECT_EQ(seq_removelist(second), 1);
    // With one slot free the search has to find it wherever it starts.
    EXPECT_EQ(seq_addlist(b, 1), second);
}

TEST_F(Actor, PlaysTableAndListIds)
{
    SeqListEntry list[2]{};
    name(list[0], "CLAP");
    name(list[1], "WAVE");
    list[1].flags = SQ_MIRROR;
    const int first = seq_addlist(list, 2);
    ASSERT_GE(first, SEQ_NONE);
    struct Case {
        int id, heading, startTick, blend, mirror;
        const char* motion;
        int wantHeading, wantBlend;
        uint32_t wantMirror;
    } cases[] = {
        {first, 100, 0, 0, 0, "CLAP", 100, 2, 0},          // list: heading kept, blend 2 below 1
        {first, 100, 3, -4, 1, "CLAP", 100, 2, MOF_MIRROR},
        {first + 1, -50, 0, 5, 0, "WAVE", -50, 5, MOF_MIRROR},
        {first + 1, -50, 0, 5, 1, "WAVE", -50, 5, 0},      // the element's bit and the caller's cancel
        {390, 0, 0, 0, 0, "TURN90B", 64, 2, 0},             // table: offset added, blend 2 for 0
        {390, 0, 0, 0, 1, "TURN90B", -64, 2, MOF_MIRROR},   // mirrored: offset taken off
        {391, 0, 0, -1, 0, "TURN90B", -64, -1, MOF_MIRROR}, // negative: the entry's own blend
    };
    // Standing first, so every play below fades in over it.
    ASSERT_EQ(seq_playonactor(&control, SEQ_STANDING, 0, 0, 0, 0), SEQ_STANDING);
    for (const Case& c : cases) {
        // Sets two flags beforehand to see what a start does with them: SEQF_RECHOOSE survives,
        // SEQF_BALLATFEET is cleared and SEQF_FLAG4 is added.
        control.seqFlags = SEQF_SCENEACTOR | SEQF_RECHOOSE | SEQF_BALLATFEET;
        EXPECT_EQ(seq_playonactor(&control, c.id, c.heading, c.startTick, c.blend, c.mirror), c.id) << c.id;
        ASSERT_NE(control.channel, nullptr);
        EXPECT_EQ(control.channel->desc, MO_find(c.motion)) << c.id;
        EXPECT_EQ(control.channel->flags & MOF_MIRROR, c.wantMirror) << c.id << " " << c.mirror;
        EXPECT_NE(control.channel->flags & MOF_LOOP, 0u);
        // The cast reads the low 16 bits as signed, so a heading kept as 65486 compares as -50.
        EXPECT_EQ(int16_t(control.startHeading), c.wantHeading) << c.id;
        // Channel time counts 1/256 of a tick, so a start at tick 3 is 768.
        EXPECT_EQ(control.channel->time >> 8, c.startTick) << c.id;
        // A cross-fade of the blend ticks at most (the motion left may cut it).
        const int blend = c.wantBlend < 0 ? seq_entry(c.id)->blendTicks : c.wantBlend;
        // The rate is the share of the fade done in a tick: a blend of 2 needs at least half. A
        // fade cut short by the motion's length runs faster, hence not an exact comparison.
        EXPECT_GE(control.channel->blendRate, MO_ONE / blend) << c.id;
        EXPECT_EQ(control.style, 11);
        EXPECT_EQ(control.seqFlags, SEQF_SCENEACTOR | SEQF_FLAG4 | SEQF_RECHOOSE) << c.id;
        // A list element has no entry in the table, so the control points at the standing entry
        // while the channel plays the element's motion.
        EXPECT_EQ(playing(), c.id < SEQ_NONE ? c.id : SEQ_STANDING);
    }
    // Played again, an actor's sequence restarts.
    MotionChannel* ch = control.channel;
    EXPECT_EQ(seq_playonactor(&control, 391, 0, 0, 0, 0), 391);
    // Seen by the new channel. An ordinary seq_start of what already plays keeps the old one.
    EXPECT_NE(control.channel, ch);
    // Ids naming nothing start nothing.
    ch = control.channel;
    // The list has two elements, so first + 2 is past its end, and first + 128 falls in the next
    // slot, which is empty.
    EXPECT_EQ(seq_playonactor(&control, first + 2, 0, 0, 0, 0), -1);
    EXPECT_EQ(seq_playonactor(&control, first + 128, 0, 0, 0, 0), -1);
    EXPECT_EQ(control.channel, ch);
}

TEST_F(Actor, ABindingForgetsTheListsAndTheirMotions)
{
    SeqListEntry list[1]{};
    name(list[0], "CLAP");
    const int first = seq_addlist(list, 1);
    const uint32_t desc = list[0].desc;
    // Binds again while the list is still registered.
    ASSERT_EQ(init(), 1);
    EXPECT_EQ(seq_listcount(), 0);
    // The old id must be refused, because the motions the list was resolved against belong to the
    // earlier binding.
    EXPECT_EQ(seq_playonactor(&control, first, 0, 0, 0, 0), -1);
    EXPECT_EQ(seq_addlist(list, 1), SEQ_NONE) << "from the first slot again";
    // desc is an index and not an address, so the same table gives the same number after a new
    // binding.
    EXPECT_EQ(list[0].desc, desc) << "the same binding";
}

} // namespace
