// The motion library: name hash and probing, descriptor binding, archive
// checks, the state pool and the rest pose.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "cmn/bigfile.h"
#include "match/mo.h"
#include "match/mochan.h"
#include "match/moframe.h"
#include "motionwriter.h"

namespace {

using motest::Library;
using motest::Motion;

// A sound two-frame motion with a root vector and a root rotation.
Motion small(motest::Coding coding = motest::Coding::Plain)
{
    // The first ten words are not joint data. With one vector and one rotation selected, words 10
    // to 12 hold the vector and 13 to 16 the rotation, 17 words in all.
    Motion m = motest::shaped(0x1, 0x1);
    m.coding = coding;
    for (int f = 0; f < 2; ++f) {
        motest::Words w = m.blank();
        w[10] = int16_t(10 * f);
        // Vector values carry four fraction bits, so 52 * 16 means 52 units. The 256 in word 16 is
        // a rotation component of one, with eight fraction bits.
        w[11] = 52 * 16;
        w[16] = 256;
        m.frames.push_back(w);
    }
    return m;
}

TEST(MotionHash, NamesHashUpperCasedOverTenCharacters)
{
    struct Case {
        const char* name;
        // Each step multiplies the running hash by 33 and adds the upper-cased character: "AB"
        // gives 65 * 33 + 66 = 2211, and "ab" must give the same. An empty name stays at 0.
        uint32_t hash;
    } cases[] = {
        {"A", 65},
        {"AB", 65 * 33 + 66},
        {"ab", 2211},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MO_hashname(c.name), c.hash) << c.name;
    // The two names differ in case and from the eleventh character on, and neither difference may
    // reach the hash.
    EXPECT_EQ(MO_hashname("ABCDEFGHIJ"), MO_hashname("abcdefghijKLMNO"));
}

TEST(MotionHash, ProbeSequenceCoversTheWholeTable)
{
    // Constructing a Library sets up the global molib that the calls below work on, so it has to
    // come first even though lib itself is not used.
    Library lib;
    ASSERT_EQ(molib.hashSize, 4096u);
    EXPECT_EQ(molib.hashK, 4041u);
    // Both values fit doubling the slot and adding one, with hashK folded in on overflow: 100
    // gives 201, while 3000 doubles to 6000, 6000 xor 4041 is 6329, its low twelve bits are 2233,
    // and one more is 2234.
    EXPECT_EQ(MO_nextslot(3000), 2234u);
    EXPECT_EQ(MO_nextslot(100), 201u);
    // 4096 steps that yield 4096 different slots visit each slot once, so a probe from these
    // starts cannot circle in a part of the table and miss a free slot.
    for (uint32_t start : {0u, 2211u, 4095u}) {
        std::set<uint32_t> seen;
        uint32_t s = start;
        for (uint32_t i = 0; i < 4096; ++i) {
            ASSERT_LT(s, 4096u);
            seen.insert(s);
            s = MO_nextslot(s);
        }
        EXPECT_EQ(seen.size(), 4096u) << "from " << start;
    }
}

TEST(MotionNames, CompareWithoutCaseOverAtMostN)
{
    struct Case {
        const char *a, *b;
        int n, sign;
    } cases[] = {
        {"llruna3", "LLRUNA3", 10, 0},
        {"ABCDEFGHIJX", "abcdefghijY", 10, 0},
        {"abX", "abY", 2, 0},
        {"abd", "ABC", 10, 1},
        {"ab", "abc", 10, -1},
        {"", "", 10, 0},
    };
    for (const Case& c : cases) {
        int r = MO_namecmp(c.a, c.b, c.n);
        // Reducing the result to -1, 0 or 1 lets the table state an order without fixing a
        // magnitude. A name that is a prefix of the other sorts first.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b;
    }
    EXPECT_EQ(MO_namecmp("abd", "abc", 10), 'd' - 'c');
}

TEST(MotionNames, FindIgnoresCaseAndLooksAtTenCharacters)
{
    Library lib({"AAAAAA", "LLRUNA3", "ABCDEFGHIJ", "SHORT"}, std::string());
    ASSERT_EQ(molib.descCount, 4);
    EXPECT_EQ(MO_find("llruna3"), &lib.descs[1]);
    EXPECT_EQ(MO_find("abcdefghijKL"), &lib.descs[2]);
    EXPECT_EQ(MO_find("Short"), &lib.descs[3]);
    // Ten characters is an upper limit, not a prefix match: "SHORTER" differs from "SHORT" at the
    // sixth character, whereas "abcdefghijKL" differs from its match only beyond the tenth.
    EXPECT_EQ(MO_find("SHORTER"), nullptr);
    EXPECT_EQ(MO_find("missing"), nullptr);
    EXPECT_EQ(MO_find(nullptr), nullptr);
    for (int i = 0; i < 4; ++i) {
        // With an empty archive the names are still bound and searchable. Each descriptor knows
        // its position, but has entry -1 and MO_NOTLOADED because no motion stands behind it.
        EXPECT_EQ(lib.descs[size_t(i)].index, i);
        EXPECT_EQ(lib.descs[size_t(i)].entry, -1);
        EXPECT_TRUE(lib.descs[size_t(i)].dflags & MO_NOTLOADED);
        EXPECT_EQ(MO_getdescriptor(i), &lib.descs[size_t(i)]);
    }
}

TEST(MotionNames, AFullTableIsRefusedAndOneShortOfItBindsEveryName)
{
    Library lib;
    std::vector<std::string> names;
    for (int i = 0; i < 4096; ++i)
        names.push_back("M" + std::to_string(i));
    auto full = motest::table(names);
    // 4096 names would fill all 4096 slots. With open addressing, a search for an absent name
    // stops at an empty slot, so at least one has to remain. The refusal also leaves none of the
    // names findable, as the next check on M1 shows.
    EXPECT_EQ(MO_bindnames(full.data(), int32_t(full.size())), -1);
    EXPECT_EQ(MO_find("M1"), nullptr);
    names.pop_back();
    auto most = motest::table(names);
    ASSERT_EQ(MO_bindnames(most.data(), int32_t(most.size())), 4095);
    // A stride of 97 samples the table cheaply and ends at index 4074, so the last name, M4094, is
    // looked up separately below.
    for (int i = 0; i < 4095; i += 97)
        EXPECT_EQ(MO_find(names[size_t(i)].c_str()), &most[size_t(i)]);
    EXPECT_EQ(MO_find("m4094"), &most[4094]);
}

TEST(MotionNames, TableIsReadNoFurtherThanItsLimit)
{
    Library lib;
    auto t = motest::table({"ONE", "TWO", "THREE"});
    EXPECT_EQ(MO_bindnames(t.data(), 2), 2);
    EXPECT_EQ(MO_find("THREE"), nullptr);
    // The limit of 1 must keep the second descriptor untouched. Its clear flag also shows that
    // binding names does not by itself mark a motion as missing.
    MO_markmissing(t.data(), 1);
    EXPECT_TRUE(t[0].dflags & MO_NOTLOADED);
    EXPECT_FALSE(t[1].dflags & MO_NOTLOADED);
}

TEST(MotionPool, ResetFreesEveryStateAndTheClock)
{
    Library lib;
    ASSERT_EQ(molib.stateCount, 69);
    // The clock, the blend switch and one state's flags are disturbed first, so that the checks
    // after the reset cannot pass on values left from initialisation.
    molib.clock = 1234;
    molib.blendOn = 0;
    molib.pool[5].chan.flags = MOF_INUSE;
    MO_resetstates();
    EXPECT_EQ(molib.freeCount, molib.stateCount);
    EXPECT_EQ(molib.clock, 0u);
    EXPECT_EQ(molib.blendOn, 1u);
    int linked = 0;
    // Free states are chained through chan.older, which points at a channel, so MO_stateof
    // converts it back to its state. Walking the chain proves that freeCount agrees with what is
    // really linked.
    for (MotionState* s = molib.freeList; s; s = s->chan.older ? MO_stateof(s->chan.older) : nullptr) {
        EXPECT_EQ(s->chan.flags, 0u);
        ++linked;
    }
    EXPECT_EQ(linked, 69);
}

TEST(MotionPool, FreeReleasesBothBlocksAndInitReservesThemAgain)
{
    Library lib({"AAAAAA"}, std::string());
    void* pool = molib.pool;
    void* hash = molib.hash;
    ASSERT_TRUE(pool && hash);
    MO_free();
    EXPECT_EQ(molib.pool, nullptr);
    EXPECT_EQ(molib.hash, nullptr);
    EXPECT_EQ(molib.hashSize, 0u);
    EXPECT_EQ(molib.stateCount, 0);
    EXPECT_EQ(molib.freeCount, 0);
    // A lookup after MO_free must cope with a null table of size 0 and report the name as not
    // found.
    EXPECT_EQ(MO_find("AAAAAA"), nullptr);
    MO_free();   // twice is harmless
    // The second argument of 0 still yields a hash of 4096 slots, and initialisation works again
    // after a free.
    ASSERT_EQ(MO_init(69, 0), 1);
    EXPECT_EQ(molib.stateCount, 69);
    EXPECT_EQ(molib.hashSize, 4096u);
}

TEST(MotionArchive, BindsByNameAndLeavesTheRestMissing)
{
    std::string rest = motest::encode(small());
    std::string run = motest::encode(small(motest::Coding::Delta));
    // The archive spells "run1" in lower case while the descriptor says RUN1, and UNUSED has no
    // descriptor at all. Neither may disturb the binding.
    std::string arch = motest::archive({{"AAAAAA", rest}, {"run1", run}, {"UNUSED", run}});
    Library lib({"AAAAAA", "RUN1", "NOTHERE"}, arch);
    // This is a success flag for the rest motion, not a count: two motions are bound here and the
    // value is still 1.
    EXPECT_EQ(lib.loaded, 1);
    EXPECT_TRUE(MO_isavailable(&lib.descs[0]));
    EXPECT_TRUE(MO_isavailable(&lib.descs[1]));
    EXPECT_FALSE(MO_isavailable(&lib.descs[2]));
    EXPECT_FALSE(MO_isavailable(nullptr));
    EXPECT_EQ(lib.descs[1].entry, 0);
    EXPECT_EQ(lib.descs[1].dflags & MO_NOTLOADED, 0);
    EXPECT_EQ(lib.descs[2].entry, -1);
    EXPECT_EQ(lib.descs[2].header, 0u);
    // The descriptor keeps an archive offset; the header is found beside it.
    uint32_t off = 0, size = 0;
    findbigentry(lib.bytes.data(), "RUN1", 0, &off, &size);
    EXPECT_EQ(lib.descs[1].header, off);
    EXPECT_EQ(MO_lockheader(&lib.descs[1]), reinterpret_cast<const uint8_t*>(lib.bytes.data()) + off);
    EXPECT_EQ(MO_unlockheader(&lib.descs[1]), 0);
    EXPECT_EQ(MO_lockheader(&lib.descs[2]), nullptr);
    // A descriptor without an archive entry, or an entry without a descriptor, is normal and
    // prints nothing. The rest motion is the exception, as the next test shows.
    EXPECT_EQ(motest::Library::printed(), "");
}

TEST(MotionArchive, RestMotionMissingOrBrokenIsReported)
{
    std::string good = motest::encode(small());
    {
        Library lib({"AAAAAA", "RUN1"}, motest::archive({{"RUN1", good}}));
        EXPECT_EQ(lib.loaded, 0);
        EXPECT_NE(motest::Library::printed().find("moai.viv"), std::string::npos);
        EXPECT_NE(motest::Library::printed().find("AAAAAA"), std::string::npos);
    }
    {
        Library lib({"AAAAAA"}, motest::archive({{"AAAAAA", good.substr(0, 30)}}));
        EXPECT_EQ(lib.loaded, 0);
    }
    {
        Library lib({"AAAAAA"}, std::string("not an archive at all"));
        EXPECT_EQ(lib.loaded, 0);
        EXPECT_NE(motest::Library::printed().find("moai.viv"), std::string::npos);
    }
}

// Each damage leaves the motion missing with one line naming it.
TEST(MotionArchive, DamagedMotionsStayMissing)
{
    const Motion base = small();
    const std::string good = motest::encode(base);
    const uint32_t first = mo_rd16(reinterpret_cast<const uint8_t*>(good.data()), MOH_FIRSTFRAME);
    // Each patch starts from a fresh copy of the sound bytes, so a case carries exactly one
    // damage.
    auto patch16 = [&](size_t at, uint32_t v) {
        std::string s = good;
        motest::set16(s, at, v);
        return s;
    };
    Motion delta = small(motest::Coding::Delta);
    // The step from 0 to 300 exceeds 255, the largest value nine signed bits can hold, so value 10
    // needs ten bits.
    delta.frames[1][10] = 300;   // a 10-bit delta
    const std::string d = motest::encode(delta);
    const uint32_t dfirst = mo_rd16(reinterpret_cast<const uint8_t*>(d.data()), MOH_FIRSTFRAME);
    // A frame's first word is the distance to the next frame, so adding it to the offset of frame
    // 0 gives frame 1.
    const uint32_t dframe1 = dfirst + mo_rd16(reinterpret_cast<const uint8_t*>(d.data()), dfirst);
    Motion adpcm = small(motest::Coding::Adpcm);
    const std::string a = motest::encode(adpcm);
    const uint32_t aframe1 = first + mo_rd16(reinterpret_cast<const uint8_t*>(a.data()), first);
    // The limits come from the layout: the masks ask for 10 + 3 + 4 = 17 values, so 15 is too few;
    // a 1 in the upper half of the vector mask selects joint 16; and a step of 0x7000 lands far
    // outside these few bytes.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"header cut short", good.substr(0, 20)},
        {"widths cut short", good.substr(0, 40)},
        {"no frames", patch16(MOH_FRAMECOUNT, 0)},
        {"first frame outside", patch16(MOH_FIRSTFRAME, uint32_t(good.size()))},
        {"84 values", patch16(MOH_VALUECOUNT, 84)},
        {"too few values", patch16(MOH_VALUECOUNT, 15)},
        {"mask past joint 15", patch16(MOH_VECMASK + 2, 1)},
        {"frame steps out", patch16(first, 0x7000)},
        {"frame too small", patch16(first, 10)},
        {"last frame cut", good.substr(0, good.size() - 2)},
        {"width 17",
         [&] {
             std::string s = d;
             // The width table has one byte per value, so this changes the width of value 10
             // alone.
             s[MOH_WIDTHS + 10] = 17;
             return s;
         }()},
        {"delta frame too small", [&] {
             std::string s = d;
             // The step is shortened to 22 and the data is cut at the same point. The frame
             // therefore still ends exactly within the bytes, and what remains wrong is that it is
             // too small for its packed values.
             motest::set16(s, dframe1, 22);
             return s.substr(0, dframe1 + 22);
         }()},
        {"adpcm frame too small", [&] {
             std::string s = a;
             motest::set16(s, aframe1, 20);
             return s.substr(0, aframe1 + 20);
         }()},
    };
    for (const Case& c : cases) {
        // The rest motion is sound in each round, so loading succeeds and the single printed line
        // can only concern BAD.
        Library lib({"AAAAAA", "BAD"}, motest::archive({{"AAAAAA", good}, {"BAD", c.bytes}}));
        EXPECT_EQ(lib.loaded, 1) << c.what;
        EXPECT_FALSE(MO_isavailable(&lib.descs[1])) << c.what;
        EXPECT_EQ(lib.descs[1].header, 0u) << c.what;
        const std::string& out = motest::Library::printed();
        EXPECT_NE(out.find("moai.viv"), std::string::npos) << c.what;
        EXPECT_NE(out.find("\"BAD\""), std::string::npos) << c.what;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.what << ": " << out;
    }
    // The undamaged forms bind.
    Library lib({"AAAAAA", "D", "A"}, motest::archive({{"AAAAAA", good}, {"D", d}, {"A", a}}));
    // These are the same delta and ADPCM bytes the cases above were cut from, which shows that the
    // damage caused the refusals and not the coding.
    EXPECT_TRUE(MO_isavailable(&lib.descs[1]));
    EXPECT_TRUE(MO_isavailable(&lib.descs[2]));
}

TEST(MotionRest, RestPoseIsFrameZeroOfTheRestMotion)
{
    // Two vectors and one rotation make 10 + 6 + 4 = 20 words, which moves the rotation to words
    // 16 to 19.
    Motion rest = motest::shaped(0x3, 0x1);
    motest::Words w = rest.blank();
    w[10] = 0, w[11] = 52 * 16, w[12] = 0;    // joint 0 vector
    w[13] = 8 * 16, w[14] = 0, w[15] = 0;     // joint 1 vector
    w[16] = 0, w[17] = 0, w[18] = 0, w[19] = 256;
    rest.frames = {w, w};
    Library lib({"AAAAAA"}, motest::archive({{"AAAAAA", motest::encode(rest)}}));
    ASSERT_EQ(lib.loaded, 1);
    Pose p;
    // Filling the pose with 0x55 exposes any field that MO_restpose leaves unwritten.
    memset(&p, 0x55, sizeof p);
    EXPECT_EQ(MO_restpose(&p), 1);
    // The stored 832 has four fraction bits and the pose has sixteen, so it is scaled by 4096 to
    // 52 << 16. The rotation's 256 becomes MO_ONE in the same way.
    EXPECT_EQ(p.joint[0].offset[1], 52 << 16);
    EXPECT_EQ(p.joint[1].offset[0], 8 << 16);
    EXPECT_EQ(p.joint[0].rot[3], MO_ONE);
    // Joints the rest motion leaves out hold no offset and no rotation.
    EXPECT_EQ(p.joint[5].offset[0], 0);
    EXPECT_EQ(p.joint[5].rot[3], MO_ONE);
    EXPECT_EQ(memcmp(&p, &molib.restPose, sizeof p), 0);
}

TEST(MotionRest, WithoutTheRestMotionThePoseIsTheIdentity)
{
    Library lib({"AAAAAA"}, std::string());
    Pose p;
    memset(&p, 0x55, sizeof p);
    // The return value 0 reports that no rest motion is loaded, yet the pose is still filled in
    // completely, so a caller can use it either way.
    EXPECT_EQ(MO_restpose(&p), 0);
    Pose id;
    MO_identitypose(&id);
    EXPECT_EQ(memcmp(&p, &id, sizeof p), 0);
}

} // namespace
