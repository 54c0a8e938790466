// Sound streams and the packet player: requests played back to back, the
// format change, the prebuffer gate, statuses, the data bodies of every
// layout and the chunks refused unplayed.
#include <gtest/gtest.h>

#include "sndfatal.h"
#include "strmfixture.h"

#include <algorithm>
#include <cstring>

#include "mix/adpcm.h"
#include "mix/sndmem.h"
#include "mix/speech.h"
#include "mix/vocoder.h"
#include "speechbits.h"
#include "mix/mixstream.h"
#include "mix/sndpktplay.h"
#include "mix/sndplatform.h"

namespace {

using Pcm = std::vector<std::vector<int16_t>>;

// The left and right mixer outputs of stereo output frames: the stream's
// channel 0 sits at the left speaker, which is output channel 1.
struct Sides {
    // One entry an output frame in each, so both have the same length and an index is a frame
    // number.
    std::vector<int16_t> left, right;
};
Sides sides(const std::vector<int16_t>& out)
{
    Sides s;
    // Frames are interleaved with output channel 0 first, which is the right side. The bound on i
    // + 1 leaves out a last sample that has no partner.
    for (size_t i = 0; i + 1 < out.size(); i += 2) {
        s.right.push_back(out[i]);
        s.left.push_back(out[i + 1]);
    }
    return s;
}

// The first frame from which 'want' follows in 'got', or -1.
long findrun(const std::vector<int16_t>& got, const std::vector<int16_t>& want)
{
    // The bound is written as a sum because a difference of unsigned sizes would wrap when 'want'
    // is the longer one; the loop then does not run and the result is -1. Most callers expect 0,
    // which means that the sound begins in the very first frame, without a gap.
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
    // 9000 + 7000 frames make 16000, against the 90 x 220 = 19800 played, so both files end inside
    // the output and frame 16000 is the first silent one.
    Pcm a = saws(2, 9000), b = saws(2, 7000, 3000);
    int32_t ra = queue(s, sndbuild_stream(pcm16format(2, 22050, 9000), a, 2000));
    int32_t rb = queue(s, sndbuild_stream(pcm16format(2, 22050, 7000), b, 2000));
    ASSERT_GT(ra, 0);
    ASSERT_GT(rb, ra);
    SNDSTRMI_service();   // the header starts the player
    int32_t handle = SNDSTRM_get(s)->playhandle;
    ASSERT_GE(handle, 0);
    std::vector<int16_t> out = play(90);
    // The same handle as at the start shows that the second header was taken by the running player
    // and did not start a new one.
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
    // Nothing queued, no current request and no time buffered. The finished request itself can
    // still be asked for and says it is done.
    EXPECT_EQ(status[0], 0);
    EXPECT_EQ(status[1], -1);
    EXPECT_EQ(status[2], 0);
}

TEST_F(SndStream, AFileAtAnotherRateWaitsForTheFirstToDrainThenRestarts)
{
    int s = create();
    // 6600 frames are 30 ticks. The second file has 3300 frames at half the rate and so takes
    // another 30, which leaves some of the 80 ticks for the change between them.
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
            // A pending state alone would not prove the wait. It has to be seen while the player
            // still holds frames of the first file, and the handle must not change during it.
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
    // The second file is resampled and its first frame is not known exactly, so its samples cannot
    // be compared one by one. Counting those that are not zero gives its length: near 6600, less
    // the zero crossings.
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
    // The division by 8 rounds down, and the extra element covers the remainder. The memory must
    // outlive the stream, which works inside it.
    memory.assign(size_t(bytes) / 8 + 1, 0);
    int s = SNDSTRM_createext(chunks, nullptr, 1, 16, memory.data(), bytes);
    ASSERT_GE(s, 0);
    // 400 ms of 16-bit mono: 17640 bytes, less than half a second's 22050.
    Bytes file = sndbuild_stream(pcm16format(1), saws(1, 8820), 2205);
    file.resize(file.size() - 8);   // no end chunk: more would follow
    uint32_t request = STREAM_queuemem(chunks, file.data(), uint32_t(file.size()), SNDSTRM_SCEL);
    // Stands in for a read still going on: the gate must then go by the bytes buffered and cannot
    // take the file as complete.
    chunks->stream->state = 1;
    int32_t r = SNDSTRM_queueext(s, 500, request);
    ASSERT_GT(r, 0);
    play(5);
    int32_t st[4];
    SNDSTRM_requeststatus(r, st);
    EXPECT_EQ(st[0], SNDSTRMREQ_WAITING);
    // Not one packet may have been handed over, although four are lying in the ring.
    EXPECT_EQ(SNDSTRM_get(s)->requests[0].packets, 0);
    // The file read through: what there is plays.
    chunks->stream->state = 0;
    play(1);
    SNDSTRM_requeststatus(r, st);
    EXPECT_EQ(st[0], SNDSTRMREQ_PLAYING);
    // 8820 frames in packets of 2205 make four, all let through in one tick once the reading is
    // over.
    EXPECT_EQ(SNDSTRM_get(s)->requests[0].packets, 4);
    // The chunk stream was passed in by the caller, so it is destroyed here, and only after the
    // sound stream that reads from it.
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
    // 13230 frames of 2 bytes are 26460 bytes, more than the 22050 that half a second needs, so
    // the gate opens by amount alone. The file has 13230 / 2205 = 6 packets.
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
    // The pretended read is taken back before the teardown.
    chunks->stream->state = 0;
    SNDSTRM_destroy(s);
    STREAM_destroy(chunks);
}

TEST_F(SndStream, StatusesCountWhatIsQueuedPlayedAndBuffered)
{
    int s = create();
    // One second and half a second of sound, so the times below can be read directly as parts of
    // 1000 and 500 ms.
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
    // Played and remaining time are each rounded down: 1980 frames give 89 ms and the other 20070
    // give 910, which add up to 999 and not 1000.
    EXPECT_EQ(st[2], (22050 - 9 * 220) * 1000 / 22050);
    EXPECT_GT(st[3], 0);
    // The stream's buffered time covers both requests: what is left of the first and what the
    // second has already handed to the player. The parts are rounded separately, hence the
    // tolerance of 1.
    EXPECT_NEAR(status[2], st[3] + (SNDSTRM_get(s)->requests[1].submitted * 1000 / 22050), 1);
    SNDSTRM_requeststatus(rb, st);
    EXPECT_EQ(st[0], SNDSTRMREQ_QUEUED);
    // 121 ticks of 220 are 26620 frames, past the first file's 22050 but short of the 33075 of
    // both, so the second request is the one playing.
    play(110);
    SNDSTRM_requeststatus(ra, st);
    EXPECT_EQ(st[0], SNDSTRMREQ_DONE);
    SNDSTRM_requeststatus(rb, st);
    EXPECT_EQ(st[0], SNDSTRMREQ_PLAYING);
    // One past the last request handed out, so it belongs to nobody.
    EXPECT_EQ(SNDSTRM_requeststatus(rb + 1, st), SND_ERR_INVALID);
}

TEST_F(SndStream, AutovolFadesOverAHundredTicks)
{
    int s = create();
    queue(s, sndbuild_stream(pcm16format(1), saws(1, 44100), 2205));
    play(3);
    int c = SNDCHAN_find(SNDSTRM_get(s)->playhandle);
    ASSERT_GE(c, 0);
    // 1000 ms are 100 ticks here, so the volume falls by 1.27 a tick: 63.5 after 50 ticks, 1.27
    // after 99, which reads as 1 in whole steps, and 0 after 100. The file lasts two seconds, so
    // the channel is still in use at the end.
    ASSERT_EQ(SNDSTRM_autovol(s, 1000, 0), 0);
    play(50);
    EXPECT_NEAR(chan(c).volcurrent / 65536.0, 63.5, 1.0);
    play(49);
    EXPECT_EQ(chan(c).volcurrent >> 16, 1);
    play(1);
    EXPECT_EQ(chan(c).volcurrent >> 16, 0);
    EXPECT_EQ(chan(c).mixvol, 0);
    // The stream's own options follow the fade too, not only the channel.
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
    // One channel of the mixer for each channel of the file.
    EXPECT_EQ(streamchans, 4);
    // Every other channel taken at priority 101 too: nothing is left.
    int32_t h;
    // Starts at 4 because the stream holds four channels. Each of these calls has to find a free
    // one, and after them the table is full.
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
    // The channels are free as soon as the stop returns, before the next tick is mixed.
    EXPECT_EQ(busy(), 0);
    // Without this tick the fade would lie at the head of the next output, and the new sound could
    // not be found at frame 0.
    run(1);   // the stopped voices fade out
    queue(s, sndbuild_stream(pcm16format(2), a, 1000));
    SNDSTRMI_service();
    Sides got = sides(play(30));
    // A stream that has been stopped can be used again without being created anew: the first file
    // is heard from its first sample.
    EXPECT_EQ(findrun(got.left, a[0]), 0);
    EXPECT_EQ(SNDSTRM_stop(7), SND_ERR_INVALID);
}

TEST_F(SndStream, AFullRequestTableAndAFullSlotTableAreRefused)
{
    int s = create(2);
    Bytes f = sndbuild_stream(pcm16format(1), saws(1, 100), 100);
    EXPECT_GT(queue(s, f), 0);
    EXPECT_GT(queue(s, f), 0);
    // The stream was made for two requests and none has been served yet, so the third finds no
    // record.
    EXPECT_EQ(queue(s, f), SND_ERR_FULL);
    EXPECT_EQ(SNDSTRM_queuemem(9, 0, f.data(), 0, uint32_t(f.size())), SND_ERR_INVALID);
    std::vector<std::vector<uint64_t>> mems;
    for (int i = 1; i < SNDSTRM_SLOTS; ++i) {
        // The streams keep pointers into these blocks. Growing the outer vector moves the inner
        // ones but leaves their storage where it is, so the pointers stay good.
        mems.emplace_back(size_t(SNDSTRM_calcmemext(1, 8)) / 8 + 1);
        // All the slots share the chunk stream of the first. The numbers must come in order, which
        // shows that each call takes the next free slot.
        ASSERT_EQ(SNDSTRM_createext(SNDSTRM_get(s)->chunks, nullptr, 1, 8, mems.back().data(),
                                    SNDSTRM_calcmemext(1, 8)),
                  i);
    }
    mems.emplace_back(size_t(SNDSTRM_calcmemext(1, 8)) / 8 + 1);
    EXPECT_EQ(SNDSTRM_createext(SNDSTRM_get(s)->chunks, nullptr, 1, 8, mems.back().data(), SNDSTRM_calcmemext(1, 8)),
              SND_ERR_NOFREE);
    // Starts at 1: slot 0 lent its chunk stream to the others, so they go first.
    for (int i = 1; i < SNDSTRM_SLOTS; ++i)
        SNDSTRM_destroy(i);
}

TEST_F(SndStream, MemorySizesKeepTheirForm)
{
    // Header, a record a request, the player, a record a packet.
    int32_t base = SNDSTRM_calcmemext(1, 8);
    // Changing one argument at a time leaves the cost of one record as the difference, whatever
    // the fixed part is.
    int32_t request = SNDSTRM_calcmemext(2, 8) - base;
    int32_t packet = SNDSTRM_calcmemext(1, 9) - base;
    EXPECT_GE(request, int32_t(sizeof(SNDSTRMREQUEST)));
    EXPECT_EQ(packet, int32_t(sizeof(SNDPKT)));
    // The form that brings its own chunk stream asks for one request more than the sound stream
    // has: 4 for 3.
    EXPECT_EQ(SNDSTRM_calcmem(3, 8), SNDSTRM_calcmemext(3, 8) + STREAM_calcmem(4, 1, 1));
    EXPECT_EQ(SNDPKTPLAY_calcmem(10) - SNDPKTPLAY_calcmem(8), 2 * int32_t(sizeof(SNDPKT)));
}

TEST_F(SndStream, APlayerWithRoomForSevenPacketsIsFatal)
{
    std::vector<uint64_t> m(size_t(SNDPKTPLAY_calcmem(8)) / 8 + 1);
    EXPECT_GE(SNDPKTPLAY_create(nullptr, nullptr, m.data(), SNDPKTPLAY_calcmem(8)), 0);
    // The memory is big enough for eight, so it is the size passed in that is judged and not the
    // buffer behind it.
    EXPECT_SNDFATAL(SNDPKTPLAY_create(nullptr, nullptr, m.data(), SNDPKTPLAY_calcmem(7)),
                    "SNDPKTPLAY_create - SPACE FOR AT LEAST 8 PACKETS IS REQUIRED");
}

TEST_F(SndStream, PacketPlayerCallsBeforeStartAreFatal)
{
    std::vector<uint64_t> m(size_t(SNDPKTPLAY_calcmem(8)) / 8 + 1);
    // Created but never started. Each call below needs the voices that only SNDPKTPLAY_start sets
    // up.
    int p = SNDPKTPLAY_create(nullptr, nullptr, m.data(), SNDPKTPLAY_calcmem(8));
    SNDPKT pkt{};
    EXPECT_SNDFATAL(SNDPKTPLAY_submit(p, &pkt), "DO NOT SUBMIT PACKETS BEFORE STARTING");
    EXPECT_SNDFATAL(SNDPKTPLAY_submitspace(p), "SNDPKTPLAY_submitspace - DO NOT CALL BEFORE SNDPKTPLAY_start");
    EXPECT_SNDFATAL(SNDPKTPLAY_framesoutstanding(p), "SNDPKTPLAY_framesoutstanding - DO NOT CALL BEFORE");
    EXPECT_SNDFATAL(SNDPKTPLAY_stop(p), "SNDPKTPLAY_stop - DO NOT CALL BEFORE SNDPKTPLAY_start");
}

TEST_F(SndStream, ThePacketPlayerReportsEachPacketDoneOnceTheReferenceChannelLeavesIt)
{
    // The callbacks are plain function pointers, so their lambdas cannot capture and have to write
    // to statics. Statics keep their values from one run of the test to the next, hence the
    // clearing.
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
    // An eighth of a turn to either side of the middle, in 16-bit angles.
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
        // Both channels of every packet read the same 300 samples. The packets hold only pointers,
        // so the vector has to stay until the player is stopped.
        k.data[0] = k.data[1] = reinterpret_cast<const uint8_t*>(data.data());
        k.bytes[0] = k.bytes[1] = 600;
        EXPECT_EQ(SNDPKTPLAY_submit(p, &k), i);
    }
    SNDPKT k{};
    // Room for 8 packets takes 7: one place is always left open.
    EXPECT_EQ(SNDPKTPLAY_submit(p, &k), SND_ERR_FULL);
    EXPECT_EQ(SNDPKTPLAY_submitspace(p), 0);
    EXPECT_EQ(SNDPKTPLAY_framesoutstanding(p), 2100);
    run(1);   // 220 frames: packet 0 in the mixer
    EXPECT_TRUE(done.empty());
    // The mixer has used 220 frames, but the packet counts in full until it is left.
    EXPECT_EQ(SNDPKTPLAY_hardwareframesoutstanding(p), 300);
    run(1);   // into packet 1: packet 0 done
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0], 0);
    // 440 frames have been mixed by now. The count reported is one tick behind, as in the status
    // test.
    EXPECT_EQ(consumed, 220);
    run(10);
    // 2640 frames have gone by and all 2100 are reported as used, yet packet 6 has no successor to
    // move on to and stays open. Stopping the player reports it, which makes 7.
    EXPECT_EQ(done.size(), 6u);
    EXPECT_EQ(consumed, 2100);
    EXPECT_EQ(SNDPKTPLAY_framesoutstanding(p), 0);
    SNDPKTPLAY_stop(p);
    EXPECT_EQ(done.size(), 7u);
    EXPECT_EQ(SNDCHAN_find(h), -1);
    SNDPKTPLAY_destroy(p);
}

namespace {

int16_t le16(const uint8_t* p)
{
    // Low byte first. The cast to 16 bits turns values from 0x8000 up into negative ones.
    return int16_t(uint16_t(p[0] | p[1] << 8));
}

// What the mixer makes of one channel of a stream written with 'f': each
// packet decoded as the writer encoded it, at the side's gain.
std::vector<int16_t> expected(const SndStreamFormat& f, const std::vector<int16_t>& pcm, size_t packet, float gain)
{
    // Version 0 headers tell the coding by compression and bits; later ones name it by 'rep',
    // where a negative value counts as ADPCM as well.
    bool adpcm = f.platver == 0 ? f.compression == 7 : f.rep < 0 || f.rep == 10;
    bool eight = f.platver == 0 ? f.bits == 8 : f.rep == 9;
    std::vector<int16_t> out;
    // Lives across the packets, as the writer's does: each packet begins with the history left by
    // the one before it.
    AdpcmEncState enc;
    for (size_t at = 0; at < pcm.size(); at += packet) {
        size_t n = std::min(packet, pcm.size() - at);
        if (adpcm) {
            std::vector<uint8_t> b = adpcmenc_packet(pcm.data() + at, n, &enc);
            // The first four bytes are the two history samples; the blocks follow, 15 bytes for 28
            // samples. A packet of 1250 samples needs 45 blocks, which is 679 bytes.
            ADPCMSTATE st{float(le16(&b[0])), float(le16(&b[2]))};
            std::vector<float> x((b.size() - 4) / 15 * 28);
            for (size_t k = 0; k * 28 < x.size(); ++k)
                ADPCM_decodeblock(&b[4 + 15 * k], &x[28 * k], &st);
            // Stops at n: 45 blocks decode to 1260 samples, and the last 10 are padding that must
            // not be heard.
            for (size_t i = 0; i < n; ++i)
                out.push_back(MIX_tosample(x[i] * gain));
        } else {
            for (size_t i = 0; i < n; ++i) {
                // Only the high byte survives in 8 bits and comes back scaled by 256: 0x1234
                // (4660) is heard as 0x1200 (4608).
                float v = eight ? float(int8_t(pcm[at + i] >> 8) * 256) : float(pcm[at + i]);
                out.push_back(MIX_tosample(v * gain));
            }
        }
    }
    return out;
}

// One row of the table below. Version 0 rows are told apart by compression and bits, version 1
// rows by 'rep'.
struct Layout {
    const char* name;
    int platver, channels, compression, bits, rep;
};

} // namespace

TEST_F(SndStream, EveryDataLayoutPlaysItsChannelsAsWritten)
{
    static const Layout layouts[] = {
        {"v0 16-bit stereo", 0, 2, 0, 16, -1},  {"v0 8-bit stereo", 0, 2, 0, 8, -1},
        {"v0 ADPCM mono", 0, 1, 7, 16, -1},     {"v0 ADPCM stereo", 0, 2, 7, 16, -1},
        {"v1 16-bit stereo", 1, 2, 0, 16, 8},   {"v1 8-bit mono", 1, 1, 0, 8, 9},
        {"v1 ADPCM stereo", 1, 2, 0, 16, 10},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        int s = create();
        SndStreamFormat f;
        f.platver = l.platver;
        f.channels = l.channels;
        f.compression = l.compression;
        f.bits = l.bits;
        f.rep = l.rep;
        // Packets that end inside an ADPCM block: the next packet's state
        // still starts where the encoder left it.
        Pcm pcm = saws(l.channels, 5000, 12000);
        queue(s, sndbuild_stream(f, pcm, 1250));
        SNDSTRMI_service();
        Sides got = sides(play(30));
        float gain = l.channels == 1 ? 0.5f : 1.0f;
        EXPECT_EQ(findrun(got.left, expected(f, pcm[0], 1250, gain)), 0);
        // A mono file has only channel 0, so both sides are compared with the same samples at half
        // gain.
        EXPECT_EQ(findrun(got.right, expected(f, pcm[l.channels - 1], 1250, gain)), 0);
        SNDSTRM_destroy(s);
    }
}

TEST_F(SndStream, ValueChunksAreRecordedWithTheirRequest)
{
    int s = create();
    SndStreamWriter w(pcm16format(1));
    Pcm pcm = saws(1, 100);
    Bytes f = w.header();
    // The value sits between the header and the data, inside the request, and is stored in that
    // request's record.
    for (const Bytes& c : {SndStreamWriter::value(0xC0FFEE), w.packet(pcm, 0, 100), SndStreamWriter::end()})
        f.insert(f.end(), c.begin(), c.end());
    queue(s, f);
    SNDSTRMI_service();
    SNDSTRMI_service();
    EXPECT_EQ(SNDSTRM_get(s)->requests[0].value, 0xC0FFEEu);
    // Reading has moved on past the end chunk of request 0, and the value can still be read from
    // its record.
    EXPECT_EQ(SNDSTRM_get(s)->reading, 1);
}

TEST_F(SndStream, ChunksThatDoNotFitAreReleasedUnplayedAndTheRestPlays)
{
    int s = create();
    SndStreamWriter w(pcm16format(2));
    Pcm pcm = saws(2, 3000);
    Bytes early = w.packet(pcm, 0, 100);                  // before any header
    Bytes good1 = w.packet(pcm, 0, 1000);
    Bytes longer = w.packet(pcm, 1000, 1000);
    // The frame count follows the 8-byte chunk head, low byte first: 0x03E9 is 1001, while the
    // body holds 1000.
    longer[8] = 0xE9;                                      // claims 1001 frames... of 1000
    longer[9] = 0x03;
    Bytes good2 = w.packet(pcm, 2000, 1000);
    Bytes shortchunk = sndbuild_chunk("SCDl", {1, 0});     // no room for a frame count
    Bytes f = early;
    for (const Bytes& c : {w.header(), good1, longer, shortchunk, good2, SndStreamWriter::end()})
        f.insert(f.end(), c.begin(), c.end());
    // The refusals are only printed, so the output must be caught from before the first service
    // until the last chunk has been read.
    testing::internal::CaptureStdout();
    queue(s, f);
    SNDSTRMI_service();
    Sides got = sides(play(20));
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("SNDSTRMI_parsedata - STREAM 0: DATA BEFORE ANY HEADER"), std::string::npos) << log;
    EXPECT_NE(log.find("SNDSTRMI_parsedata - STREAM 0: ITS FRAME COUNT IS MORE THAN ITS DATA HOLDS"),
              std::string::npos);
    EXPECT_NE(log.find("SNDSTRMI_parsedata - STREAM 0: ITS FRAME COUNT DOES NOT FIT IT"), std::string::npos);
    // Frames 0 to 999 and then 2000 to 2999, directly joined: a refused chunk leaves no silence in
    // its place.
    std::vector<int16_t> want(pcm[0].begin(), pcm[0].begin() + 1000);
    want.insert(want.end(), pcm[0].begin() + 2000, pcm[0].end());
    EXPECT_EQ(findrun(got.left, want), 0);
    EXPECT_EQ(SNDSTRM_get(s)->queued, 0);   // the request still ends
}

TEST_F(SndStream, HeadersThatDoNotFitAreRefused)
{
    struct Case {
        const char* name;
        Bytes body;
        const char* why;
    };
    SndTags fivechannels;
    // One more channel than a stream may have; the refusal names the number.
    fivechannels.value(0x82, 5, 1);
    fivechannels.end();
    SndTags past;
    past.value(0x84, 22050);
    past.b.push_back(0x85);
    past.b.push_back(4);   // a length running past the chunk
    SndTags stretch;
    stretch.raw(0x98, {0, 100, 0x10, 0x27, 0, 0, 1, 2});   // 10000 frames: 50 offsets, 2 given
    stretch.end();
    // Puts the patch mark and its version in front of the tags, so that each case fails on its
    // tags and not on the mark.
    auto pt = [](const SndTags& t) {
        Bytes b = {'P', 'T', 0, 0};
        b.insert(b.end(), t.b.begin(), t.b.end());
        return b;
    };
    const Case cases[] = {
        {"not a patch header", {'X', 'X', 0, 0, 0xFF}, "NOT A PATCH HEADER"},
        {"five channels", pt(fivechannels), "5 CHANNELS"},
        {"tags past the chunk", pt(past), "TAGS RUN PAST IT"},
        {"short stretch data", pt(stretch), "TIME-STRETCH DATA OF CHANNEL 0 IS SHORT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SNDSTRMHEADER h;
        char why[96];
        // Each body is tried twice: directly, for the reason given, and then as a chunk in a
        // stream, to see that the refusal reaches the log and starts nothing.
        EXPECT_EQ(SNDSTRM_readheader(c.body.data(), int32_t(c.body.size()), &h, why), SNDSTRMHDR_REFUSED);
        EXPECT_NE(std::string(why).find(c.why), std::string::npos) << why;
        int s = create();
        Bytes f = sndbuild_chunk("SCHl", c.body);
        Bytes e = SndStreamWriter::end();
        f.insert(f.end(), e.begin(), e.end());
        testing::internal::CaptureStdout();
        queue(s, f);
        play(2);
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("SNDSTRMI_parseheader - STREAM 0: "), std::string::npos);
        // The format is still the empty one of a new stream: nothing from the refused header was
        // taken over.
        EXPECT_EQ(SNDSTRM_get(s)->current.rate, 0);
        EXPECT_EQ(SNDSTRM_get(s)->playhandle, -1);
        SNDSTRM_destroy(s);
    }
}

TEST_F(SndStream, FormatsTheLibraryCannotPlayStopItWithTheirOwnTexts)
{
    auto file = [](const SndStreamFormat& f) { return sndbuild_stream(f, saws(1, 10), 10); };
    SndStreamFormat v2;
    v2.platver = 2;
    SndStreamFormat bits12;
    bits12.bits = 12;
    SndStreamFormat rep7;
    rep7.platver = 1;
    rep7.rep = 7;
    // In each format one field is wrong, and each is caught by a different routine.
    for (auto [f, text] : {std::pair{v2, "SNDSTRM_queue - PATCH PLATFORM VERSION OF 2 NOT SUPPORTED"},
                           std::pair{bits12, "iSNDgetsamplerep - UNKNOWN BITS PER SAMPLE"},
                           std::pair{rep7, "SNDPLATFORM_calcdatarate - UNRECOGNIZED SAMPLE REPRESENTATION 7"}}) {
        int s = create();
        queue(s, file(f));
        // Queueing accepts the file, as the header is not looked at until the service parses it.
        // The first text names SNDSTRM_queue all the same.
        EXPECT_SNDFATAL(SNDSTRMI_service(), text);
        SNDSTRM_destroy(s);
    }
}

TEST_F(SndStream, DataRatesFollowTheTable)
{
    // Bytes a second: 22050 frames x 2 channels x 2 bytes = 88200.
    EXPECT_EQ(SNDPLATFORM_calcdatarate(SNDREP_PCM16, 22050, 2), 88200);
    EXPECT_EQ(SNDPLATFORM_calcdatarate(SNDREP_PCM16SPLIT, 11025, 1), 22050);
    EXPECT_EQ(SNDPLATFORM_calcdatarate(SNDREP_PCM8, 22050, 1), 22050);
    // The product comes before the shift: 44100 x 136 / 256, rounded down, is 23428.
    EXPECT_EQ(SNDPLATFORM_calcdatarate(SNDREP_ADPCM, 22050, 2), 44100 * 136 >> 8);
    EXPECT_EQ(SNDPLATFORM_calcdatarate(SNDREP_SPEECH, 22050, 1), 22050 * 51 >> 8);
    EXPECT_EQ(SNDPLATFORM_calcdatarate(SNDREP_VOCODER, 8000, 1), 650);
    EXPECT_SNDFATAL(SNDPLATFORM_calcdatarate(6, 22050, 1),
                    "SNDPLATFORM_calcdatarate - UNRECOGNIZED SAMPLE REPRESENTATION 6");
}

namespace {

// A version 1 "SCDl" of one channel.
Bytes monodata(int32_t frames, const std::vector<uint8_t>& data)
{
    // The frame count fills the first four of these eight bytes and the other four stay zero; the
    // coded data follows.
    Bytes body(8, 0);
    memcpy(body.data(), &frames, 4);
    body.insert(body.end(), data.begin(), data.end());
    return sndbuild_chunk("SCDl", body);
}

Bytes monoheader(int rep, int rate)
{
    SndStreamFormat f;
    // Set because only the later header version carries 'rep'.
    f.platver = 1;
    f.rep = rep;
    f.rate = rate;
    return SndStreamWriter(f).header();
}

} // namespace

TEST_F(SndStream, SpeechPacketsWithAFirstByteOfZeroKeepThePreviousHeader)
{
    speechtest::BitWriter a, b;
    speechtest::packetheader(a, 4, 15, 20);
    speechtest::singlepulseframe(a, 1);
    // The first byte is zero, so the decoder has to go on with what it kept from packet a. That
    // only works if both calls below share one state, as the stream's voice must do for its own
    // packets.
    b.put(0, 8);   // no header
    speechtest::singlepulseframe(b, 0);
    SPEECHSTATE st{};
    std::vector<float> x(2 * SPEECH_FRAME);
    ASSERT_EQ(SPEECH_packet(&st, a.bytes.data(), int32_t(a.bytes.size()), x.data(), 1), SPEECH_FRAME);
    ASSERT_EQ(SPEECH_packet(&st, b.bytes.data(), int32_t(b.bytes.size()), x.data() + SPEECH_FRAME, 1), SPEECH_FRAME);
    std::vector<int16_t> want;
    for (float v : x)
        want.push_back(MIX_tosample(v * 0.5f));
    Bytes f = monoheader(SNDREP_SPEECH, 22050);
    for (const Bytes& c : {monodata(SPEECH_FRAME, a.bytes), monodata(SPEECH_FRAME, b.bytes), SndStreamWriter::end()})
        f.insert(f.end(), c.begin(), c.end());
    int s = create();
    queue(s, f);
    SNDSTRMI_service();
    Sides got = sides(play(6));
    EXPECT_EQ(findrun(got.left, want), 0);
    // Guards the comparison above: if the second frame were silent, the silence after the sound
    // would match it even when the packet had never been decoded.
    EXPECT_NE(want[SPEECH_FRAME + 1], 0);
}

TEST_F(SndStream, VocoderPacketsDecodeFrameAfterFrame)
{
    const uint8_t frames[3][VOCODER_BYTES] = {
        {0x00, 0x20, 200, 40, 250, 10, 0, 5, 0, 0, 0, 0, 0},   // voiced, pitch 32
        {0x00, 0x28, 180, 30, 240, 10, 0, 5, 0, 0, 0, 0, 0},   // voiced, pitch 40
        {0x00, 0x00, 120, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},       // noise
    };
    // One state for all three frames, taken in order. Two of them travel in one packet and the
    // third in the next, so the stream must carry its state both within a packet and across the
    // boundary.
    VOCODERSTATE st{};
    std::vector<int16_t> want;
    for (const auto& fr : frames) {
        float x[VOCODER_FRAME];
        VOCODER_frame(&st, fr, x);
        for (float v : x)
            want.push_back(MIX_tosample(v * 0.5f));
    }
    // At the mixing rate, so nothing is resampled.
    Bytes f = monoheader(SNDREP_VOCODER, 22050);
    std::vector<uint8_t> two(&frames[0][0], &frames[0][0] + 2 * VOCODER_BYTES), one(frames[2], frames[2] + VOCODER_BYTES);
    for (const Bytes& c : {monodata(2 * VOCODER_FRAME, two), monodata(VOCODER_FRAME, one), SndStreamWriter::end()})
        f.insert(f.end(), c.begin(), c.end());
    int s = create();
    queue(s, f);
    SNDSTRMI_service();
    Sides got = sides(play(4));
    EXPECT_EQ(findrun(got.left, want), 0);
}

TEST_F(SndStream, AStretchedStreamVoiceWaitsUntilItsPlayerHoldsAWholeStep)
{
    // Period 100, splices in the middle, 1000 frames; played at twice the
    // length a 220-frame block needs 300 source frames.
    std::vector<uint8_t> ts = {0, 50, 0xE8, 0x03, 0, 0};
    // 0x03E8 is 1000 frames; at a period of 100 that makes ten offsets of one byte each.
    ts.resize(ts.size() + 10, 0);
    std::vector<uint64_t> m(size_t(SNDPKTPLAY_calcmem(8)) / 8 + 1);
    int p = SNDPKTPLAY_create(nullptr, nullptr, m.data(), SNDPKTPLAY_calcmem(8));
    SNDSTRMFORMAT fmt{22050, 1, SNDREP_PCM16};
    SNDSTRMPARAMS par{};
    par.mask = ~0u;
    par.vol = 127;
    par.pan = 64;
    par.tsdata[0] = static_cast<uint8_t*>(SNDMEMI_alloc(int32_t(ts.size())));
    memcpy(par.tsdata[0], ts.data(), ts.size());
    par.tssize[0] = uint32_t(ts.size());
    PLAYOPTS o;
    SNDplaysetdef(&o);
    // Twice the normal length, so the source is used up more slowly than the output is made.
    o.stretch = 8192;
    ASSERT_GE(SNDPKTPLAY_start(p, &fmt, &par, &o), 0);
    // All samples are equal, so overlapping two pieces of the sound cannot change the value and
    // the output can be checked exactly.
    std::vector<int16_t> data(1000, 4000);
    SNDPKT k{};
    // 250 frames are short of the 300 a block needs, so the voice must stay silent and leave the
    // packet untouched.
    k.frames = 250;
    k.data[0] = reinterpret_cast<const uint8_t*>(data.data());
    k.bytes[0] = 500;
    SNDPKTPLAY_submit(p, &k);
    std::vector<int16_t> out = run(3);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 0; }));
    EXPECT_EQ(SNDPKTPLAY_hardwareframesoutstanding(p), 0);   // nothing taken yet
    k.frames = 750;
    // Carries on where the first packet ended, which makes the 1000 frames complete.
    k.data[0] = reinterpret_cast<const uint8_t*>(data.data() + 250);
    k.bytes[0] = 1500;
    SNDPKTPLAY_submit(p, &k);
    out = run(1);
    EXPECT_EQ(out[0], 2000);
    // The last frame of the tick, so the whole block was filled; 4000 at the half gain of a mono
    // voice is 2000.
    EXPECT_EQ(out[2 * 219], 2000);
    SNDPKTPLAY_destroy(p);
}
