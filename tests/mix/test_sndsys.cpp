/*
 * Checks the sound system's start, shutdown, options, client lists, random numbers and fatal
 * exits. Much of the state under test lives in the global sndsys, so what one test leaves there
 * can reach the next. Tests that leave the system running therefore use SndSystem, whose TearDown
 * shuts it down. Fatal paths are checked by macros that match the message text, with the source
 * line number left open as a pattern.
 */
#include <gtest/gtest.h>

#include "sndfatal.h"
#include "sndstate.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "mix/mixer.h"
#include "mix/snddrv.h"
#include "mix/sndmem.h"
#include "mix/sndsys.h"
#include "testutil.h"

#include <unistd.h>

namespace {

// Log shared by the three clients: each appends its number, so the first norder entries give the
// call sequence. Nothing checks the bound, so a test must zero norder before a run and allow at
// most 8 calls until the next reset.
int order[8], norder;
void c0() { order[norder++] = 0; }
void c1() { order[norder++] = 1; }
void c2() { order[norder++] = 2; }

// Shuts the system down before the base class's teardown, even when an ASSERT ended the body
// early. A test that already called SNDSYS_restore is unharmed, as a second call just returns
// SND_ERR_NOTINIT.
struct SndSystem : SndClientsClear {
    void TearDown() override
    {
        SNDSYS_restore();
        SndClientsClear::TearDown();
    }
};
using SndClients = SndClientsClear;

} // namespace

TEST(SndRandom, FollowsTheSixWordSequence)
{
    // The exact values below belong to the first calls after a reset; an extra draw put between
    // them would shift the ones that follow.
    SNDrandreset();
    EXPECT_EQ(SNDrand(), 1436176877u);
    EXPECT_EQ(SNDrand(), 659466229u);
    EXPECT_EQ(SNDrand(), 3894933472u);
    EXPECT_EQ(SNDrandrange(100), 34);
    // A limit of 10 gives -10 to 9: both signs, with the upper end left out.
    for (int i = 0; i < 2000; ++i) {
        int32_t r = SNDrandrange(10);
        ASSERT_GE(r, -10);
        ASSERT_LT(r, 10);
    }
    EXPECT_EQ(SNDrandrange(-5), 0);
}

TEST_F(SndClients, RunInOrderAndRemovalKeepsTheOrder)
{
    SNDSYS_add100hzclient(c0);
    SNDSYS_add100hzclient(c1);
    SNDSYS_add100hzclient(c2);
    SNDSYS_remove100hzclient(c1);
    norder = 0;
    SNDSYS_service100hz();
    ASSERT_EQ(norder, 2);
    EXPECT_EQ(order[0], 0);
    EXPECT_EQ(order[1], 2);
    EXPECT_EQ(sndsys.ticks, 1u);
    // c0 and c2 are still in the 100 Hz list, where c0 runs first. Seeing 1 and then 0 shows that
    // the server runner walks a separate list, in order of adding.
    iSNDserveraddclient(c1);
    iSNDserveraddclient(c0);
    norder = 0;
    EXPECT_EQ(iSNDserverrunner(0, 0), 0);
    EXPECT_EQ(order[0], 1);
    EXPECT_EQ(order[1], 0);
}

TEST_F(SndClients, FullListAndUnknownClientAreFatal)
{
    // One function fills all SND_CLIENTS places, so duplicates take a place each and c1 is the
    // first client without room.
    for (int i = 0; i < SND_CLIENTS; ++i)
        SNDSYS_add100hzclient(c0);
    EXPECT_SNDFATAL(SNDSYS_add100hzclient(c1),
                "SNDSYS_add100hzclient - OUT OF LIST SPACE.\nFILE sndsys.cpp LINE [0-9]+");
    EXPECT_SNDFATAL(SNDSYS_remove100hzclient(c2),
                "SNDSYS_remove100hzclient - COULDN'T FIND SERVER");
    EXPECT_SNDFATAL(iSNDserverremoveclient(c2),
                "iSNDserverremoveclient - COULDN'T FIND SERVER");
}

TEST(SndAbort, GoesToTheFatalCallbackAndReleasesTheLock)
{
    // EXPECT_EXIT runs the block in a child process and checks its exit code and stderr, which is
    // why the callback prints there. The lock is entered twice, so an abort that undid only one
    // level would leave the other thread blocked and join would not return.
    EXPECT_EXIT(
        {
            ASSERT_EQ(SNDinit(-1), 0);
            sndsys.opts.fatalcallback = [](const char* t) {
                // Another thread can take the lock: the abort let it go.
                std::thread other([] {
                    // This needs a second thread, because the owner of the lock can enter it again
                    // anyway.
                    plat::critsec_enter(&sndsys.lock);
                    plat::critsec_leave(&sndsys.lock);
                });
                other.join();
                fprintf(stderr, "callback:%s", t);
            };
            SNDSYS_enter("x");
            SNDSYS_enter("x");
            SNDFATAL("BOOM %d\n", 5);
        },
        testing::ExitedWithCode(3), "callback:BOOM 5\nFILE test_sndsys.cpp LINE [0-9]+");
}

TEST(SndAbort, PrintsTheBannerWithoutACallback)
{
    // The match sees only stderr, so dup2 sends the child's stdout there and a banner printed on
    // either stream is caught.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            SNDFATAL("BAD %s\n", "THING");
        },
        testing::ExitedWithCode(3), "\\*\\*\\* SND LIBRARY ABORTED \\*\\*\\* BAD THING\nFILE test_sndsys.cpp");
}

TEST_F(SndSystem, InitWithMinusOneGivesStereo22kAnd24Voices)
{
    ASSERT_EQ(SNDinit(-1), 0);
    EXPECT_TRUE(sndsys.initialised);
    EXPECT_EQ(sndsys.opts.channels, 2);
    EXPECT_EQ(sndsys.opts.rate, 22050);
    EXPECT_EQ(sndsys.opts.voices, 24);
    EXPECT_EQ(sndsys.opts.banks, 16);
    EXPECT_EQ(sndsys.opts.use3d, 0);
    EXPECT_EQ(sndsys.opts.speakers[1][0], 0x2000);
    EXPECT_EQ(sndsys.opts.speakers[1][1], 0xE000);
    EXPECT_EQ(sndsys.mastervolume, 127);
    EXPECT_TRUE(SNDDRV_serviceactive());
    EXPECT_EQ(SNDSYS_calcmem(), 15884);
    int peak = SNDSYS_restore();
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 100);
    EXPECT_FALSE(SNDDRV_serviceactive());
    EXPECT_EQ(SNDSYS_restore(), SND_ERR_NOTINIT);
    // A second start after a shutdown binds the driver again.
    ASSERT_EQ(SNDinit(SNDMODE_MONO | SNDMODE_STEREO | SNDMODE_44K | SNDMODE_11K), 0);
    // MONO and STEREO were both set and mono won; of 44K and 11K the higher rate won.
    EXPECT_EQ(sndsys.opts.channels, 1);
    EXPECT_EQ(sndsys.opts.rate, 44100);
}

TEST_F(SndSystem, ModeWordChoosesTheHighestRate)
{
    struct { int32_t mode; int rate; int channels; } cases[] = {
        {SNDMODE_STEREO | SNDMODE_11K, 11025, 2},
        {SNDMODE_STEREO | SNDMODE_16K | SNDMODE_11K, 16000, 2},
        {SNDMODE_MONO | SNDMODE_32K | SNDMODE_22K, 32000, 1},
    };
    for (auto c : cases) {
        ASSERT_EQ(SNDinit(c.mode), 0);
        EXPECT_EQ(sndsys.opts.rate, c.rate);
        EXPECT_EQ(sndsys.opts.channels, c.channels);
        SNDSYS_restore();
    }
}

TEST(SndInitMode, BadModesAreFatal)
{
    // Each word breaks one rule: the first has a rate but no MONO or STEREO, the second has no
    // rate, and the third is complete until the 3D flag is added.
    struct { int32_t mode; const char* text; } cases[] = {
        {SNDMODE_22K, "mode BIT/CHANNEL FORMAT IS INVALID OR MISSING"},
        {SNDMODE_STEREO, "mode RATE FLAG IS MISSING"},
        {SNDMODE_STEREO | SNDMODE_22K | SNDMODE_3D, "mode 3D FLAG IS INVALID"},
    };
    for (auto c : cases)
        EXPECT_SNDFATAL(SNDinit(c.mode), c.text) << c.mode;
}

TEST(SndOptions, ClampedToTheDriverAndCapabilitiesNotCopiedIn)
{
    SNDOPTS o;
    // Starting from the current options keeps the fields not set below as they were. Requests past
    // the driver's limits are cut, not refused: 50000 Hz becomes 44100 and 40 voices become 32.
    ASSERT_EQ(SNDSYS_getopts(&o), 0);
    EXPECT_EQ(o.minrate, 11025);
    EXPECT_EQ(o.maxrate, 44100);
    EXPECT_EQ(o.maxchannels, 2);
    o.channels = 4;
    o.rate = 50000;
    o.voices = 40;
    o.use3d = 1;
    o.hwoption = 1;
    o.maxrate = 60000;   // a capability: ignored
    SNDSYS_setopts(&o);
    EXPECT_EQ(sndsys.opts.channels, 2);
    EXPECT_EQ(sndsys.opts.rate, 44100);
    EXPECT_EQ(sndsys.opts.voices, 32);
    EXPECT_EQ(sndsys.opts.use3d, 0);
    EXPECT_EQ(sndsys.opts.hwoption, 0);
    EXPECT_EQ(sndsys.opts.maxrate, 44100);
}

TEST_F(SndSystem, SettingOptionsWhileRunningIsFatal)
{
    ASSERT_EQ(SNDinit(-1), 0);
    SNDOPTS o;
    SNDSYS_getopts(&o);
    EXPECT_SNDFATAL(SNDSYS_setopts(&o),
                "SNDSYS_setopts - RESETTING OPTIONS WHILE AUDIO INITED NOT YET SUPPORTED");
}

TEST_F(SndSystem, LockedSurfaceMakesCallsFatalOutsideTheService)
{
    ASSERT_EQ(SNDinit(-1), 0);
    sndsys.opts.issurfacelocked = [] { return 1; };
    EXPECT_SNDFATAL(SNDSYS_enter("SNDplay"),
                "SNDplay - DO NOT MAKE CALLS TO THE AUDIO LIBRARY WHILE DIRECTDRAW SURFACES ARE LOCKED");
    // Raised by hand to imitate the service. It must be lowered again, or later calls would still
    // count as made from inside it.
    ++sndsys.inservice;
    SNDSYS_enter("SNDplay");   // allowed inside the 100 Hz service
    SNDSYS_leave();
    --sndsys.inservice;
    sndsys.opts.issurfacelocked = [] { return 0; };
}

TEST_F(SndSystem, RestoreRunsTheModuleHooksInOrder)
{
    ASSERT_EQ(SNDinit(-1), 0);
    // Static storage can be used by lambdas that capture nothing. It also keeps its text if the
    // test is repeated, hence the clear.
    static std::string seen;
    seen.clear();
    sndsys.hooks.crowd = [] { seen += "c"; };
    sndsys.hooks.streams = [] { seen += "s"; };
    sndsys.hooks.sequences = [] { seen += "q"; };
    sndsys.hooks.stopchannel = [](int) { seen += "."; };
    sndsys.hooks.banks = [](int b) { seen += b == -1 ? "B" : "?"; };
    SNDSYS_restore();
    // Crowd, streams and sequences come first, then one dot for each of the 24 default voices,
    // then a single banks call with -1.
    EXPECT_EQ(seen, "csq" + std::string(24, '.') + "B");
    sndsys.hooks = {};
}

TEST_F(SndSystem, CreateOnACallerHeapTakesTheDefaultsWhenNoVoicesWereSet)
{
    // Static because the heap must outlive the body: TearDown shuts the system down only after the
    // body has returned.
    alignas(16) static uint8_t heap[120000];
    SNDOPTS o;
    ASSERT_EQ(SNDSYS_getopts(&o), 0);
    o.voices = 0;
    o.issurfacelocked = [] { return 0; };
    SNDSYS_setopts(&o);
    ASSERT_EQ(SNDSYS_create(heap, sizeof heap), 0);
    EXPECT_EQ(sndsys.opts.voices, 24);
    EXPECT_EQ(sndmem.heap, heap);
    EXPECT_GE(static_cast<uint8_t*>(sndsys.channels), heap);
    // On a stopped system a null heap is fatal; here the running system is noticed first.
    EXPECT_EQ(SNDSYS_create(nullptr, 0), 0);   // already running: nothing to do
}

TEST(SndCreate, NeedsTheSurfaceTestAndAHeap)
{
    SNDOPTS o;
    ASSERT_EQ(SNDSYS_getopts(&o), 0);
    o.issurfacelocked = nullptr;
    SNDSYS_setopts(&o);
    static uint8_t heap[64];
    // The heap pointer is good here, so the missing callback alone stops the call; the second case
    // swaps the two.
    EXPECT_SNDFATAL(SNDSYS_create(heap, sizeof heap), "SNDSYS_setopts - issurfacelocked NOT SET");
    o.issurfacelocked = [] { return 0; };
    SNDSYS_setopts(&o);
    EXPECT_SNDFATAL(SNDSYS_create(nullptr, 100), "SNDSYS_create - HEAP POINTER WAS NULL");
}
