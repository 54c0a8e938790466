// Sound streams and the packet player: requests played back to back, the
// format change, the prebuffer gate, statuses, the data bodies of every
// layout and the chunks refused unplayed.
#include <gtest/gtest.h>

#include "sndfatal.h"
#include "strmfixture.h"

#include <cstring>

#include "mix/adpcm.h"
#include "mix/mixstream.h"
#include "mix/sndpktplay.h"
#include "mix/sndplatform.h"

namespace {

using Pcm = std::vector<std::vector<int16_t>>;

// The left and right mixer outputs of stereo output frames: the stream's
// channel 0 sits at the left speaker, which is output channel 1.
struct Sides {
    std::vector<int16_t> left, right;
};
Sides sides(const std::vector<int16_t>& out)
{
    Sides s;
    for (size_t i = 0; i + 1 < out.size(); i += 2) {
        s.right.push_back(out[i]);
        s.left.push_back(out[i + 1]);
    }
    return s;
}

// The first frame from which 'want' follows in 'got', or -1.
long findrun(const std::vector<int16_t>& got, const std::vector<int16_t>& want)
{
    for (size_t at = 0; at + want.size() <= got.size(); ++at) {
        if (std::equal(want.begin(), want.end(), got.begin() + long(at)))
            return long(at);
    }
    return -1;
}

std::vector<int16_t> joined(const std::vector<int16_t>& a, const std::vector<int16_t>& b)
{
    std::vector<int16_t> j(a);
    j.insert(j.end(), b.begin(), b.end());
    return j;
}

struct SndStream : StrmFixture {};

} // namespace

TEST_F(SndStream, TwoFilesOfOneFormatPlayBackToBackWithoutAGapOrRestart)
{
    int s = create();
    ASSERT_EQ(s, 0);
    Pcm a = saws(2, 9000), b = saws(2, 7000, 3000);
    int32_t ra = queue(s, sndbuild_stream(pcm16format(2, 22050, 9000), a, 2000));
    int32_t rb = queue(s, sndbuild_stream(pcm16format(2, 22050, 7000), b, 2000));
    ASSERT_GT(ra, 0);
    ASSERT_GT(rb, ra);
    SNDSTRMI_service();   // the header starts the player
    int32_t handle = SNDSTRM_get(s)->playhandle;
    ASSERT_GE(handle, 0);
    std::vector<int16_t> out = play(90);
    EXPECT_EQ(SNDSTRM_get(s)->playhandle, handle);
    Sides got = sides(out);
    // Both bodies in turn, every sample as written (gain 1 on its side).
    std::vector<int16_t> left = joined(a[0], b[0]), right = joined(a[1], b[1]);
    ASSERT_EQ(got.left.size(), 90u * 220);
    EXPECT_EQ(findrun(got.left, left), 0);
    EXPECT_EQ(findrun(got.right, right), 0);
    // Then silence: the player starves and stays.
    EXPECT_EQ(got.left[16000], 0);
    EXPECT_EQ(got.left.back(), 0);
    int32_t st[4];
    ASSERT_EQ(SNDSTRM_requeststatus(rb, st), 0);
    EXPECT_EQ(st[0], SNDSTRMREQ_DONE);
    int32_t status[3];
    ASSERT_EQ(SNDSTRM_status(s, status), 0);
    EXPECT_EQ(status[0], 0);
    EXPECT_EQ(status[1], -1);
    EXPECT_EQ(status[2], 0);
}

TEST_F(SndStream, AFileAtAnotherRateWaitsForTheFirstToDrainThenRestarts)
{
    int s = create();
    Pcm a = saws(1, 6600), b = saws(1, 3300, 2000);
    queue(s, sndbuild_stream(pcm16format(1, 22050, 6600), a, 2200));
    queue(s, sndbuild_stream(pcm16format(1, 11025, 3300), b, 1100));
    SNDSTRMI_service();
    int32_t first = SNDSTRM_get(s)->playhandle;
    bool pending = false;   // seen while the first file still plays
    int32_t second = -1;
    std::vector<int16_t> out;
    for (int t = 0; t < 80; ++t) {
        std::vector<int16_t> o = play(1);
        out.insert(out.end(), o.begin(), o.end());
        if (SNDSTRM_get(s)->state == SNDSTRM_PENDING) {
            pending = pending || SNDPKTPLAY_framesoutstanding(SNDSTRM_get(s)->player) > 0;
            EXPECT_EQ(SNDSTRM_get(s)->playhandle, first);
        }
        if (SNDSTRM_get(s)->playhandle != first && second < 0)
            second = t;
    }
    EXPECT_TRUE(pending);
    ASSERT_GE(second, 0);
    EXPECT_EQ(SNDSTRM_get(s)->current.rate, 11025);
    // A mono stream sits in the middle: half on each side.
    std::vector<int16_t> half;
    for (int16_t v : a[0])
        half.push_back(MIX_tosample(float(v) * 0.5f));
    Sides got = sides(out);
    EXPECT_EQ(findrun(got.left, half), 0);
    // The second file plays after, at its own rate: twice its frames.
    size_t loud = 0;
    for (size_t i = a[0].size(); i < got.left.size(); ++i)
        loud += got.left[i] != 0;
    EXPECT_NEAR(double(loud), 2.0 * 3300, 40.0);
}

TEST_F(SndStream, APrebufferHoldsTheFirstPacketUntilEnoughIsBufferedOrReadThrough)
{
    // A caller's chunk stream, made to look as if it were still reading.
    std::vector<uint64_t> ring(size_t(STREAM_calcmem(2, 1, 1) + 131072) / 8);
    STREAMHANDLE chunks = STREAM_create(2, 1, 1, ring.data(), int32_t(ring.size() * 8));
    int32_t bytes = SNDSTRM_calcmemext(1, 16);
    memory.assign(size_t(bytes) / 8 + 1, 0);
    int s = SNDSTRM_createext(chunks, nullptr, 1, 16, memory.data(), bytes);
    ASSERT_GE(s, 0);
    // 400 ms of 16-bit mono: 17640 bytes, less than half a second's 22050.
    Bytes file = sndbuild_stream(pcm16format(1), saws(1, 8820), 2205);
    file.resize(file.size() - 8);   // no end chunk: more would follow
    uint32_t request = STREAM_queuemem(chunks, file.data(), uint32_t(file.size()), SNDSTRM_SCEL);
    chunks->stream->state = 1;
    int32_t r = SNDSTRM_queueext(s, 500, request);
    ASSERT_GT(r, 0);
    play(5);
    int32_t st[4];
    SNDSTRM_requeststatus(r, st);
    EXPECT_EQ(st[0], SNDSTRMREQ_WAITING);
    EXPECT_EQ(SNDSTRM_get(s)->requests[0].packets, 0);
    // The file read through: what there is plays.
    chunks->stream->state = 0;
    play(1);
    SNDSTRM_requeststatus(r, st);
    EXPECT_EQ(st[0], SNDSTRMREQ_PLAYING);
    EXPECT_EQ(SNDSTRM_get(s)->requests[0].packets, 4);
    SNDSTRM_destroy(s);
    STREAM_destroy(chunks);
}

TEST_F(SndStream, HalfASecondBufferedOpensThePrebufferWhileStillReading)
{
    std::vector<uint64_t> ring(size_t(STREAM_calcmem(2, 1, 1) + 131072) / 8);
    STREAMHANDLE chunks = STREAM_create(2, 1, 1, ring.data(), int32_t(ring.size() * 8));
    int32_t bytes = SNDSTRM_calcmemext(1, 16);
    memory.assign(size_t(bytes) / 8 + 1, 0);
    int s = SNDSTRM_createext(chunks, nullptr, 1, 16, memory.data(), bytes);
    Bytes file = sndbuild_stream(pcm16format(1), saws(1, 13230), 2205);   // 600 ms
    file.resize(file.size() - 8);
    uint32_t request = STREAM_queuemem(chunks, file.data(), uint32_t(file.size()), SNDSTRM_SCEL);
    chunks->stream->state = 1;
    int32_t r = SNDSTRM_queueext(s, 500, request);
    play(2);
    EXPECT_EQ(SNDSTRM_get(s)->requests[0].packets, 6);
    int32_t st[4];
    SNDSTRM_requeststatus(r, st);
    EXPECT_EQ(st[0], SNDSTRMREQ_PLAYING);
    chunks->stream->state = 0;
    SNDSTRM_destroy(s);
    STREAM_destroy(chunks);
}

TEST_F(SndStream, StatusesCountWhatIsQueuedPlayedAndBuffered)
{
    int s = create();
    Pcm a = saws(1, 22050), b = saws(1, 11025);
    int32_t ra = queue(s, sndbuild_stream(pcm16format(1, 22050, 22050), a, 2205));
    int32_t rb = queue(s, sndbuild_stream(pcm16format(1, 22050, 11025), b, 2205));
    int32_t st[4], status[3];
    SNDSTRM_requeststatus(ra, st);
    EXPECT_EQ(st[0], SNDSTRMREQ_WAITING);
    play(11);
    SNDSTRM_status(s, status);
    EXPECT_EQ(status[0], 2);
    EXPECT_EQ(status[1], ra);
    ASSERT_EQ(SNDSTRM_requeststatus(ra, st), 0);
    EXPECT_EQ(st[0], SNDSTRMREQ_PLAYING);
    // Ten ticks of 220 frames played, reported one call late: 9 x 220.
    EXPECT_EQ(st[1], 9 * 220 * 1000 / 22050);
    EXPECT_EQ(st[2], (22050 - 9 * 220) * 1000 / 22050);
    EXPECT_GT(st[3], 0);
    EXPECT_NEAR(status[2], st[3] + (SNDSTRM_get(s)->requests[1].submitted * 1000 / 22050), 1);
    SNDSTRM_requeststatus(rb, st);
    EXPECT_EQ(st[0], SNDSTRMREQ_QUEUED);
    play(110);
    SNDSTRM_requeststatus(ra, st);
    EXPECT_EQ(st[0], SNDSTRMREQ_DONE);
    SNDSTRM_requeststatus(rb, st);
    EXPECT_EQ(st[0], SNDSTRMREQ_PLAYING);
    EXPECT_EQ(SNDSTRM_requeststatus(rb + 1, st), SND_ERR_INVALID);
}

TEST_F(SndStream, AutovolFadesOverAHundredTicks)
{
    int s = create();
    queue(s, sndbuild_stream(pcm16format(1), saws(1, 44100), 2205));
    play(3);
    int c = SNDCHAN_find(SNDSTRM_get(s)->playhandle);
    ASSERT_GE(c, 0);
    ASSERT_EQ(SNDSTRM_autovol(s, 1000, 0), 0);
    play(50);
    EXPECT_NEAR(chan(c).volcurrent / 65536.0, 63.5, 1.0);
    play(49);
    EXPECT_EQ(chan(c).volcurrent >> 16, 1);
    play(1);
    EXPECT_EQ(chan(c).volcurrent >> 16, 0);
    EXPECT_EQ(chan(c).mixvol, 0);
    EXPECT_EQ(SNDSTRM_get(s)->opts.vol, 0);
}

TEST_F(SndStream, StreamChannelsTakePriority101AndAreNeverStolen)
{
    int s = create();
    queue(s, sndbuild_stream(pcm16format(4), saws(4, 4410), 2205));
    play(2);
    int c = SNDCHAN_find(SNDSTRM_get(s)->playhandle);
    ASSERT_GE(c, 0);
    int streamchans = 0;
    for (int i = 0; i < SNDCHAN_count(); ++i)
        streamchans += chan(i).state != SNDCHAN_FREE && chan(i).priority == SNDPKTPLAY_PRIORITY;
    EXPECT_EQ(streamchans, 4);
    // Every other channel taken at priority 101 too: nothing is left.
    int32_t h;
    for (int i = 4; i < SNDCHAN_count(); ++i)
        ASSERT_GE(iSNDallocchan(~0u, 1, 101, &h), 0);
    EXPECT_EQ(iSNDallocchan(~0u, 1, 0, &h), SND_ERR_NOFREE);
}

TEST_F(SndStream, StopForgetsTheRequestsAndAFreshQueuePlaysAgain)
{
    int s = create();
    Pcm a = saws(2, 4000);
    queue(s, sndbuild_stream(pcm16format(2), a, 1000));
    play(3);
    ASSERT_EQ(SNDSTRM_stop(s), 0);
    EXPECT_EQ(SNDSTRM_get(s)->queued, 0);
    EXPECT_EQ(SNDSTRM_get(s)->state, SNDSTRM_IDLE);
    EXPECT_EQ(SNDSTRM_get(s)->playhandle, -1);
    EXPECT_EQ(busy(), 0);
    run(1);   // the stopped voices fade out
    queue(s, sndbuild_stream(pcm16format(2), a, 1000));
    SNDSTRMI_service();
    Sides got = sides(play(30));
    EXPECT_EQ(findrun(got.left, a[0]), 0);
    EXPECT_EQ(SNDSTRM_stop(7), SND_ERR_INVALID);
}

TEST_F(SndStream, AFullRequestTableAndAFullSlotTableAreRefused)
{
    int s = create(2);
    Bytes f = sndbuild_stream(pcm16format(1), saws(1, 100), 100);
    EXPECT_GT(queue(s, f), 0);
    EXPECT_GT(queue(s, f), 0);
    EXPECT_EQ(queue(s, f), SND_ERR_FULL);
    EXPECT_EQ(SNDSTRM_queuemem(9, 0, f.data(), 0, uint32_t(f.size())), SND_ERR_INVALID);
    std::vector<std::vector<uint64_t>> mems;
    for (int i = 1; i < SNDSTRM_SLOTS; ++i) {
        mems.emplace_back(size_t(SNDSTRM_calcmemext(1, 8)) / 8 + 1);
        ASSERT_EQ(SNDSTRM_createext(SNDSTRM_get(s)->chunks, nullptr, 1, 8, mems.back().data(),
                                    SNDSTRM_calcmemext(1, 8)),
                  i);
    }
    mems.emplace_back(size_t(SNDSTRM_calcmemext(1, 8)) / 8 + 1);
    EXPECT_EQ(SNDSTRM_createext(SNDSTRM_get(s)->chunks, nullptr, 1, 8, mems.back().data(), SNDSTRM_calcmemext(1, 8)),
              SND_ERR_NOFREE);
    for (int i = 1; i < SNDSTRM_SLOTS; ++i)
        SNDSTRM_destroy(i);
}

TEST_F(SndStream, MemorySizesKeepTheirForm)
{
    // Header, a record a request, the player, a record a packet.
    int32_t base = SNDSTRM_calcmemext(1, 8);
    int32_t request = SNDSTRM_calcmemext(2, 8) - base;
    int32_t packet = SNDSTRM_calcmemext(1, 9) - base;
    EXPECT_GE(request, int32_t(sizeof(SNDSTRMREQUEST)));
    EXPECT_EQ(packet, int32_t(sizeof(SNDPKT)));
    EXPECT_EQ(SNDSTRM_calcmem(3, 8), SNDSTRM_calcmemext(3, 8) + STREAM_calcmem(4, 1, 1));
    EXPECT_EQ(SNDPKTPLAY_calcmem(10) - SNDPKTPLAY_calcmem(8), 2 * int32_t(sizeof(SNDPKT)));
}

TEST_F(SndStream, APlayerWithRoomForSevenPacketsIsFatal)
{
    std::vector<uint64_t> m(size_t(SNDPKTPLAY_calcmem(8)) / 8 + 1);
    EXPECT_GE(SNDPKTPLAY_create(nullptr, nullptr, m.data(), SNDPKTPLAY_calcmem(8)), 0);
    EXPECT_SNDFATAL(SNDPKTPLAY_create(nullptr, nullptr, m.data(), SNDPKTPLAY_calcmem(7)),
                    "SNDPKTPLAY_create - SPACE FOR AT LEAST 8 PACKETS IS REQUIRED");
}

TEST_F(SndStream, PacketPlayerCallsBeforeStartAreFatal)
{
    std::vector<uint64_t> m(size_t(SNDPKTPLAY_calcmem(8)) / 8 + 1);
    int p = SNDPKTPLAY_create(nullptr, nullptr, m.data(), SNDPKTPLAY_calcmem(8));
    SNDPKT pkt{};
    EXPECT_SNDFATAL(SNDPKTPLAY_submit(p, &pkt), "DO NOT SUBMIT PACKETS BEFORE STARTING");
    EXPECT_SNDFATAL(SNDPKTPLAY_submitspace(p), "SNDPKTPLAY_submitspace - DO NOT CALL BEFORE SNDPKTPLAY_start");
    EXPECT_SNDFATAL(SNDPKTPLAY_framesoutstanding(p), "SNDPKTPLAY_framesoutstanding - DO NOT CALL BEFORE");
    EXPECT_SNDFATAL(SNDPKTPLAY_stop(p), "SNDPKTPLAY_stop - DO NOT CALL BEFORE SNDPKTPLAY_start");
}

TEST_F(SndStream, ThePacketPlayerReportsEachPacketDoneOnceTheReferenceChannelLeavesIt)
{
    static std::vector<int32_t> done;
    static int64_t consumed;
    done.clear();
    consumed = 0;
    std::vector<uint64_t> m(size_t(SNDPKTPLAY_calcmem(8)) / 8 + 1);
    int p = SNDPKTPLAY_create([](int, const SNDPKT* k) { done.push_back(k->id); },
                              [](int, int32_t f) { consumed += f; }, m.data(), SNDPKTPLAY_calcmem(8));
    SNDSTRMFORMAT fmt{22050, 2, SNDREP_PCM16};
    SNDSTRMPARAMS par{};
    par.mask = ~0u;
    par.vol = 127;
    par.pan = 64;
    par.angles[0] = 0xE000;
    par.angles[1] = 0x2000;
    PLAYOPTS o;
    SNDplaysetdef(&o);
    int32_t h = SNDPKTPLAY_start(p, &fmt, &par, &o);
    ASSERT_GE(h, 0);
    const SNDPKTPLAYER* pl = SNDPKTPLAY_get(p);
    EXPECT_EQ(pl->voices[pl->reference], std::max(pl->voices[0], pl->voices[1]));
    std::vector<int16_t> data(2 * 300, 1000);
    for (int i = 0; i < 7; ++i) {
        SNDPKT k{};
        k.frames = 300;
        k.data[0] = k.data[1] = reinterpret_cast<const uint8_t*>(data.data());
        k.bytes[0] = k.bytes[1] = 600;
        EXPECT_EQ(SNDPKTPLAY_submit(p, &k), i);
    }
    SNDPKT k{};
    EXPECT_EQ(SNDPKTPLAY_submit(p, &k), SND_ERR_FULL);
    EXPECT_EQ(SNDPKTPLAY_submitspace(p), 0);
    EXPECT_EQ(SNDPKTPLAY_framesoutstanding(p), 2100);
    run(1);   // 220 frames: packet 0 in the mixer
    EXPECT_TRUE(done.empty());
    EXPECT_EQ(SNDPKTPLAY_hardwareframesoutstanding(p), 300);
    run(1);   // into packet 1: packet 0 done
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0], 0);
    EXPECT_EQ(consumed, 220);
    run(10);
    EXPECT_EQ(done.size(), 6u);
    EXPECT_EQ(consumed, 2100);
    EXPECT_EQ(SNDPKTPLAY_framesoutstanding(p), 0);
    SNDPKTPLAY_stop(p);
    EXPECT_EQ(done.size(), 7u);
    EXPECT_EQ(SNDCHAN_find(h), -1);
    SNDPKTPLAY_destroy(p);
}
