// The chant players: the bank list and its deal to the sides, the choice of
// a bank, the two players, the load deadline and the bank size, and a
// chant's life from load to release.
#include "audfixture.h"
#include "audio/audchant.h"
#include "crowdfiles.h"
#include "database/fcdbview.h"
#include "database/matchside.h"
#include "match/rnd.h"
#include "mix/sndseq.h"
#include "win/file.h"

#include <chrono>
#include <thread>

namespace {

using namespace crowdfiles;

// Runs the chant host against small bank files and follows its players through their queues: free,
// loading, playing and free again. Bank names decide the deal to the two sides or the generic
// list, with the random seed settling the rest. Loading happens on another thread, so tests move
// on by step(), which gives that thread real time, services the chants and advances the library
// tick. Tests that only ask which bank was picked take the player back out of the loading queue
// before any load starts.
class ChantHostTest : public AudTest {
protected:
    TeamView views[2] = {};

    void SetUp() override
    {
        AudTest::SetUp();
        FILE_init(0, 0, 0);   // chants load on the file system's thread
        ASSERT_EQ(AUD_init(), 1);
        audchant = ChantHost{};
        rnd_seed(3);
        teams(7, 9);
        put("chant.vzm", str(sequence(0, 40, 126)));
    }
    void TearDown() override
    {
        // Goes in the reverse order of SetUp, so the chants are released before the sound and the
        // file system they use.
        AUD_chantfree();
        AudTest::TearDown();
        FILE_restore();
    }
    void teams(uint16_t first, uint16_t second)
    {
        views[0].id = first;
        views[1].id = second;
        matchteamsetup[0].view = &views[0];
        matchteamsetup[1].view = &views[1];
    }
    void put(const std::string& name, const std::string& bytes)
    {
        testutil::writefile(dir / ("data/audio/chants/" + name), bytes);
    }
    void banks(std::initializer_list<const char*> names)
    {
        for (const char* n : names)
            put(n, str(bank(1, true)));
    }
    static std::vector<std::string> side(int s)
    {
        // The cast holds only while the queue link is the first member of ChantBankEntry.
        std::vector<std::string> v;
        for (QLINK* l = audchant.sides[s].head; l; l = l->next)
            v.push_back(reinterpret_cast<ChantBankEntry*>(l)->name);
        return v;
    }
    // The bank the last request chose; the player goes back.
    static std::string chosen()
    {
        // Takes the newest request first, so after two requests the first call names the second
        // one's bank.
        auto* p = static_cast<ChantPlayer*>(qpoplast(&audchant.loading));
        if (!p)
            return "";
        qbottom(&audchant.free, p);
        return p->entry->name;
    }
    static ChantPlayer* first() { return reinterpret_cast<ChantPlayer*>(audchant.playing.head); }
    // Steps until the first playing chant is in 'state' (at most 2 s).
    static ChantPlayer* until(uint32_t state)
    {
        // Gives up after 200 steps and returns null, so callers check the result before they use
        // the player.
        for (int i = 0; i < 200 && !(first() && first()->state == state); ++i)
            step();
        return first() && first()->state == state ? first() : nullptr;
    }
    static void step(bool sound = true)
    {
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        AUD_chantservice();
        advanceticks();
        if (sound)
            sndtestdrv::run(1);
    }
};

// Six of the files count: two generic, two cl banks, and one club bank for each of teams 7 and 9.
// Left out are other.bnk, the bank of team 8, which is not playing, the oversized one and the text
// file. Names are kept in lower case without their extension. Chance decides which side gets which
// cl bank.
TEST_F(ChantHostTest, TheBanksAreDealtToTheirSidesAndOversizedOnesLeftOut)
{
    banks({"cgener01.bnk", "CGENER02.BNK", "cl000000.bnk", "cl000001.bnk", "c00007ab.bnk", "c00009ab.bnk",
           "other.bnk", "c00008ab.bnk"});
    put("c00007zz.bnk", str(bank(1, true, CHANT_BANKBUF)));
    put("notes.txt", "cgener09");
    ASSERT_EQ(AUD_chantinit(), 1);
    EXPECT_EQ(audchant.entryCount, 6u);
    std::vector<std::string> generic = side(CHANTSIDE_GENERIC);
    std::sort(generic.begin(), generic.end());
    EXPECT_EQ(generic, (std::vector<std::string>{"cgener01", "cgener02"}));
    std::vector<std::string> a = side(0), b = side(1);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_TRUE(std::count(a.begin(), a.end(), "c00007ab"));
    EXPECT_TRUE(std::count(b.begin(), b.end(), "c00009ab"));
    EXPECT_EQ(std::count(a.begin(), a.end(), "cl000001") + std::count(b.begin(), b.end(), "cl000001"), 1);
    EXPECT_EQ(audchant.genericCursor, 2u);
}

TEST_F(ChantHostTest, EqualTeamIdsGiveTheClubsChantToOneSideOnly)
{
    banks({"cgener01.bnk", "c00007ab.bnk", "c00007cd.bnk"});
    teams(7, 7);
    // The side that gets the banks depends on the random numbers, so several seeds are tried; both
    // banks must land together each time.
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        rnd_seed(seed);
        ASSERT_EQ(AUD_chantinit(), 1);
        size_t a = side(0).size(), b = side(1).size();
        EXPECT_EQ(a + b, 2u);
        EXPECT_TRUE(a == 0 || b == 0) << "both club banks on one side";
        AUD_chantfree();
    }
}

TEST_F(ChantHostTest, TheSameSeedDealsTheSameWay)
{
    banks({"cgener01.bnk", "cgener02.bnk", "cgener03.bnk", "cgener04.bnk", "c00007ab.bnk", "c00007cd.bnk",
           "c00007ef.bnk", "cl000000.bnk"});
    std::vector<std::vector<std::string>> deals[2];
    for (auto& d : deals) {
        // Seeding again before each deal is what makes the two comparable, as dealing uses up
        // random numbers.
        rnd_seed(42);
        ASSERT_EQ(AUD_chantinit(), 1);
        d = {side(0), side(1), side(2)};
        AUD_chantfree();
    }
    EXPECT_EQ(deals[0], deals[1]);
}

TEST_F(ChantHostTest, TwoPlayersAtMostAndASideWithoutClubBanksCyclesTheGenericOnesFromTheEnd)
{
    banks({"cgener01.bnk", "cgener02.bnk", "cgener03.bnk", "c00007ab.bnk"});
    ASSERT_EQ(AUD_chantinit(), 1);
    std::vector<std::string> generic = side(CHANTSIDE_GENERIC);
    EXPECT_EQ(AUD_chantstart(1, 60, 60, 60, 100), 1);
    EXPECT_EQ(AUD_chantstart(1, 60, 60, 60, 100), 1);
    EXPECT_EQ(AUD_chantstart(1, 60, 60, 60, 100), 0) << "both players busy";
    // The cycle runs backwards, so the requests took generic[2] and then generic[1], and chosen()
    // names the later one first. The next four go on with 0, then wrap to 2, 1 and 0, which leaves
    // generic[2] next in turn for the last request below. Side 1 and the generic side share this
    // one cycle.
    EXPECT_EQ(chosen(), generic[1]);
    EXPECT_EQ(chosen(), generic[2]);
    std::vector<std::string> order;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(AUD_chantstart(2, 60, 60, 60, 100), 1);
        order.push_back(chosen());
    }
    EXPECT_EQ(order, (std::vector<std::string>{generic[0], generic[2], generic[1], generic[0]}));
    // The first team's list: its own chant or, by chance, the generic cycle.
    ASSERT_EQ(AUD_chantstart(0, 60, 60, 60, 100), 1);
    std::string own = chosen();
    EXPECT_TRUE(own == "c00007ab" || own == "cl000000" || own == "cl000001" || own == generic[2]) << own;
}

TEST_F(ChantHostTest, ALoadThatMissesItsDeadlineOrOutgrowsTheBufferIsDropped)
{
    banks({"cgener01.bnk"});
    ASSERT_EQ(AUD_chantinit(), 1);
    ASSERT_EQ(AUD_chantstart(2, 60, 60, 60, 100), 1);
    AUD_chantservice();   // the load starts
    // Runs one tick past the deadline, after which servicing must give the player back whether or
    // not the file has arrived.
    for (uint32_t i = 0; i <= CHANT_DEADLINE; ++i)
        advanceticks();
    AUD_chantservice();
    AUD_chantservice();
    EXPECT_EQ(qlength(&audchant.free), 2);
    EXPECT_EQ(audchant.playing.count, 0u);
    // The file grew past a bank buffer after it was listed.
    put("cgener01.bnk", str(bank(1, true, CHANT_BANKBUF)));
    // The request is accepted, since the size in the list is the old one; the new size comes to
    // light only during the load.
    ASSERT_EQ(AUD_chantstart(2, 60, 60, 60, 100), 1);
    for (int i = 0; i < 150 && qlength(&audchant.free) < 2; ++i)
        step();
    EXPECT_EQ(qlength(&audchant.free), 2);
    EXPECT_EQ(audchant.playing.count, 0u);
}

TEST_F(ChantHostTest, AChantFadesInHoldsFadesOutAndIsReleased)
{
    banks({"cgener01.bnk"});
    ASSERT_EQ(AUD_chantinit(), 1);
    // The arguments after the side are fade-in, fade-out, hold and level. Times convert at 100
    // library ticks to 60, so 30 becomes 50 and 60 becomes 100. The check below expects one less
    // because step() advances a tick after the service that started the chant.
    ASSERT_EQ(AUD_chantstart(2, 30, 30, 60, 100), 1);
    ASSERT_NE(until(CHANT_PLAYING), nullptr);
    // Kept aside because the player is released before the sequence's status is read at the end.
    int32_t play = first()->play;
    EXPECT_EQ(first()->phaseEnd - getticks(), 50u + 100u - 1u) << "fade-in and hold in library ticks";
    int loudest = 0;
    for (int i = 0; i < 600 && audchant.playing.count; ++i) {
        step();
        loudest = std::max(loudest, SNDseqgetvol(play));
    }
    EXPECT_EQ(loudest, AUD_scalevolume(AUDCAT_CHANTS, 100));
    EXPECT_EQ(audchant.playing.count, 0u);
    EXPECT_EQ(qlength(&audchant.free), 2);
    EXPECT_LT(SNDseqstatus(play), 1);
}

TEST_F(ChantHostTest, AFadingChantStillRampingIsStoppedBeforeItsBankGoes)
{
    banks({"cgener01.bnk"});
    ASSERT_EQ(AUD_chantinit(), 1);
    ASSERT_EQ(AUD_chantstart(2, 6, 600, 6, 100), 1);
    ASSERT_NE(until(CHANT_FADING), nullptr);
    int32_t play = first()->play;
    ASSERT_EQ(SNDseqstatus(play), SNDSEQ_FADING);
    // Its time runs out while the sequence is still ramping down.
    while (audchant.playing.count)
        step(false);
    EXPECT_LT(SNDseqstatus(play), 1) << "stopped, not left sounding on a removed bank";
    sndtestdrv::run(1);
    for (int v = 0; v < SNDSEQ_VOICES; ++v)
        EXPECT_LT(SNDSEQ_voice(v)->handle, 0);
}

TEST_F(ChantHostTest, DuckingKeepsAFadeInsPaceAndBringsBackAFadingChantThatIsStillLoud)
{
    banks({"cgener01.bnk"});
    ASSERT_EQ(AUD_chantinit(), 1);
    ASSERT_EQ(AUD_chantstart(2, 120, 60, 600, 100), 1);   // 200 library ticks of fade-in
    ChantPlayer* p = until(CHANT_PLAYING);
    ASSERT_NE(p, nullptr);
    audsetup.masterTarget = 50;   // the commentary ducks the chants
    int ducked = AUD_scalevolume(AUDCAT_CHANTS, 100);
    // Asks for 20 ticks, but a chant still fading in keeps the longer time its fade-in has left.
    // That is why it is below the ducked level of 63 after 40 steps and reaches it only later.
    AUD_chantretarget(20);
    for (int i = 0; i < 40; ++i)
        step();
    EXPECT_LT(SNDseqgetvol(p->play), ducked) << "still fading in over what its fade-in has left";
    for (int i = 0; i < 200; ++i)
        step();
    EXPECT_EQ(SNDseqgetvol(p->play), ducked);
    // Fading out slowly and still louder than the ducked level: back in play.
    audsetup.masterTarget = 100;
    // Brings the chant back to full volume first, so that one step into the slow fade it is still
    // far above the ducked level.
    AUD_chantvolume();
    AUD_chantfade(600);
    step();
    ASSERT_EQ(p->state, CHANT_FADING);
    audsetup.masterTarget = 50;
    AUD_chantretarget(30);
    EXPECT_EQ(p->state, CHANT_PLAYING);
    for (int i = 0; i < 30; ++i)
        step();
    EXPECT_NEAR(SNDseqgetvol(p->play), ducked, 1);
    // Then it fades out over what its fade-out had left.
    for (int i = 0; i < 5; ++i)
        step();
    EXPECT_EQ(p->state, CHANT_FADING);
}

} // namespace
