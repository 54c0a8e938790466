/*
 * Drives the chunk stream from memory and from files and checks what comes out at its taps.
 * Helpers build chunks as bytes: a four-letter id, a size, then the payload. The fixture maps
 * drive Q: to a temporary folder and places a stream in its own memory. Tests queue requests, take
 * chunks with STREAM_get and give their room back with STREAM_release. File requests progress in
 * the background, so tests poll for a state, while memory requests are checked straight after
 * queuing.
 */
#include "cmn/stream.h"

#include "cmn/memstd.h"
#include "testutil.h"
#include "win/abort.h"
#include "win/file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using testutil::writefile;

// The first letter lands in the low byte, so "SC\0\0" gives 0x4353 and a mask of 0xFFFF compares
// the first two letters. The uint8_t casts keep a letter above 127 from spreading its sign over
// the higher bytes.
uint32_t fourcc(const char* s)
{
    return (uint32_t)(uint8_t)s[0] | (uint32_t)(uint8_t)s[1] << 8 | (uint32_t)(uint8_t)s[2] << 16 |
           (uint32_t)(uint8_t)s[3] << 24;
}

std::string le32(uint32_t v)
{
    std::string s(4, 0);
    memcpy(s.data(), &v, 4);
    return s;
}

// A chunk with its size field given as is.
std::string rawchunk(uint32_t id, uint32_t size, const std::string& payload)
{
    return le32(id) + le32(size) + payload;
}

// A chunk whose payload is n bytes of one letter.
std::string chunk(const char* id, size_t n, char fill = 'p')
{
    // The size field counts the 8 header bytes too: 10 payload bytes give 18.
    return rawchunk(fourcc(id), (uint32_t)(n + 8), std::string(n, fill));
}

std::string idof(const void* c)
{
    return std::string(static_cast<const char*>(c), 4);
}

uint32_t sizeof_(const void* c)
{
    uint32_t v;
    memcpy(&v, static_cast<const char*>(c) + 4, 4);
    return v;
}

std::string lastfatal;
// Installed as aborthook, it keeps the message, and the failing call then returns to the test.
int capturefatal(const char* m)
{
    lastfatal = m;
    return 0;
}

struct Stream : ::testing::Test {
    testutil::TempDir dir;
    // Must stand after dir: members are built in this order, and this one needs the path.
    testutil::ScopedEnv drive{"KESTO_DRIVE_Q", dir.path.c_str()};
    // Holds the stream itself, so it must not be reassigned before STREAM_destroy.
    std::vector<uint64_t> memory;
    STREAMHANDLE h = nullptr;
    void SetUp() override
    {
        initmemdefault();
        FILE_init(0, 0, 0);
        lastfatal.clear();
    }
    // The stream goes first, before the file system and the allocator are taken down. A test that
    // destroys its stream itself must set h to null, or it is destroyed twice.
    void TearDown() override
    {
        if (h)
            STREAM_destroy(h);
        aborthook = nullptr;
        abortreset();
        FILE_restore();
        restoremem();
    }
    STREAMHANDLE make(int requests, int filters, int taps, uint32_t ring = STREAM_MINRING)
    {
        int32_t size = STREAM_calcmem(requests, filters, taps) + (int32_t)ring;
        // Rounds up to whole 8-byte words, which also align the buffer: 100 bytes would take 13
        // words.
        memory.assign(size / 8 + 1, 0);
        h = STREAM_create(requests, filters, taps, memory.data(), size);
        return h;
    }
    // Polls for about five seconds, 5000 tries 1 ms apart. The predicate runs once more after the
    // loop, so one that drains chunks must bear a call after it has succeeded.
    template <typename P>
    bool waitfor(P pred)
    {
        for (int i = 0; i < 5000 && !pred(); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return pred();
    }
    // Takes and releases every chunk waiting on a tap; their ids in order.
    std::vector<std::string> drain(STREAMHANDLE tap)
    {
        std::vector<std::string> ids;
        while (void* c = STREAM_get(tap)) {
            // The id is read before the release, which overwrites the chunk's first eight bytes.
            ids.push_back(idof(c));
            STREAM_release(tap, c);
        }
        return ids;
    }
};

using Ids = std::vector<std::string>;

TEST_F(Stream, FiltersRouteChunksToTheirTapsFromMemoryAndFromFile)
{
    make(2, 2, 2);
    // SCDl and SChl share their first two letters with the filter and go to tap 2; MADk and BNKl
    // do not match and come out at h.
    STREAM_setfilter(h, 1, 0xFFFF, fourcc("SC\0\0"), 2);
    STREAMHANDLE tap2 = STREAM_taphandle(h, 2);
    EXPECT_EQ(STREAM_tapnum(tap2), 2);
    std::string data = chunk("SCDl", 10, 'a') + chunk("MADk", 3, 'b') + chunk("SChl", 0) + chunk("BNKl", 5, 'c');
    uint32_t id = STREAM_queuemem(h, data.data(), (uint32_t)data.size(), fourcc("BNKl"));
    ASSERT_GE(id, 256u);
    EXPECT_EQ(STREAM_state(h), 0);
    // MADk takes 8 + 3 bytes and BNKl 8 + 5. Tap 2's chunks are not counted here, while the buffer
    // usage covers both taps: 18 + 11 + 8 + 13 = 50.
    EXPECT_EQ(STREAM_gettable(h), 11u + 13u);
    EXPECT_EQ(STREAM_bufferusage(h), (uint32_t)data.size());
    EXPECT_EQ(STREAM_taprequestid(tap2), id);
    void* c = STREAM_get(h);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(idof(c), "MADk");
    EXPECT_EQ(sizeof_(c), 11u);   // the tap number is gone from the size field
    EXPECT_EQ(std::string(static_cast<char*>(c) + 8, 3), "bbb");
    STREAM_release(h, c);
    EXPECT_EQ(drain(h), Ids{"BNKl"});
    EXPECT_EQ(STREAM_isendofstream(h), 1);
    EXPECT_EQ(STREAM_isendofstream(tap2), 0);   // still has chunks waiting
    EXPECT_EQ(drain(tap2), (Ids{"SCDl", "SChl"}));
    EXPECT_EQ(STREAM_bufferusage(h), 0u);

    writefile(dir / "movie.dat", data + data);
    STREAM_queuefile(h, "Q:\\movie.dat", (uint32_t)data.size(), fourcc("????"));
    ASSERT_TRUE(waitfor([&] { return STREAM_state(h) == 0; }));
    EXPECT_EQ(drain(h), (Ids{"MADk", "BNKl"}));
    EXPECT_EQ(drain(tap2), (Ids{"SCDl", "SChl"}));
}

TEST_F(Stream, AFullRingOf24576BytesStallsAndResumesOnRelease)
{
    make(2, 1, 1, 24576);
    EXPECT_EQ(STREAM_buffersize(h), 24576u);
    std::string data;
    // 30 chunks of 3000 bytes cannot fit in 24576: eight take 24000 and a ninth has no room.
    for (int i = 0; i < 30; i++)
        data += chunk("DATA", 3000 - 8, char('A' + i % 26));
    writefile(dir / "long.dat", data);
    STREAM_queuefile(h, "Q:\\long.dat", 0, 0);
    ASSERT_TRUE(waitfor([&] { return STREAM_state(h) == 2; }));
    std::vector<void*> held;
    while (void* c = STREAM_get(h))
        held.push_back(c);
    ASSERT_FALSE(held.empty());
    EXPECT_LT(held.size(), 9u);
    EXPECT_EQ(STREAM_state(h), 2);   // taking is not releasing
    std::string seen;
    for (void* c : held) {
        seen += static_cast<char*>(c)[8];
        STREAM_release(h, c);
    }
    // Released: reading goes on, the rest arrives in order, wrapping.
    ASSERT_TRUE(waitfor([&] {
        // Releasing inside the predicate is what makes room; waiting alone would leave the stream
        // stalled.
        while (void* c = STREAM_get(h)) {
            seen += static_cast<char*>(c)[8];
            EXPECT_EQ(sizeof_(c), 3000u);
            STREAM_release(h, c);
        }
        return STREAM_isendofstream(h) == 1;
    }));
    std::string want;
    for (int i = 0; i < 30; i++)
        want += char('A' + i % 26);
    EXPECT_EQ(seen, want);
}

TEST_F(Stream, AMemoryRequestOfSizeZeroEndsAtItsEndChunk)
{
    make(4, 1, 1);
    std::string data = chunk("AAAA", 4) + chunk("BBBB", 100) + chunk("ENDx", 0) + chunk("CCCC", 7);
    // Size 0 sets no limit, so the walk through memory relies on finding ENDx. That chunk is still
    // delivered, and CCCC behind it is not.
    uint32_t id = STREAM_queuemem(h, data.data(), 0, fourcc("ENDx"));
    // State 3 is a request read to its end, even while its chunks wait on the tap.
    EXPECT_EQ(STREAM_requeststate(h, id), 3);
    EXPECT_EQ(drain(h), (Ids{"AAAA", "BBBB", "ENDx"}));
    EXPECT_EQ(STREAM_isendofstream(h), 1);
}

TEST_F(Stream, AnEndChunkThatIsDroppedDoesNotEndTheRequest)
{
    make(2, 2, 1);
    // Needs a stream with two filters, since the last one must stay null. The dropped ENDx does
    // not count as the end chunk, so the data size ends the request instead.
    STREAM_setfilter(h, 1, 0xFFFFFFFF, fourcc("ENDx"), STREAM_DROPTAP);
    std::string data = chunk("AAAA", 4) + chunk("ENDx", 0) + chunk("CCCC", 7);
    STREAM_queuemem(h, data.data(), (uint32_t)data.size(), fourcc("ENDx"));
    EXPECT_EQ(drain(h), (Ids{"AAAA", "CCCC"}));
}

TEST_F(Stream, ABadChunkStopsTheStreamWithAMessageInsteadOfLooping)
{
    struct Case {
        std::string bad;
        const char* message;
    };
    // A size below the 8-byte header would step into the chunk's own header or, with 0, not move
    // at all. 20000 is refused although the ring is larger, and 0x01000000 is the first size that
    // needs more than 24 bits.
    const Case cases[] = {
        {rawchunk(fourcc("TINY"), 4, ""), "chunk of 4 bytes"},
        {rawchunk(fourcc("ZERO"), 0, ""), "chunk of 0 bytes"},
        {rawchunk(fourcc("HUGE"), 20000, std::string(20000 - 8, 'h')), "chunk of 20000 bytes"},
        {rawchunk(fourcc("OVER"), 0x01000000, ""), "chunk too large"},
        {rawchunk(0xFFFFFFFF, 16, std::string(8, 'w')), "reserved chunk id"},
    };
    for (const Case& c : cases) {
        make(2, 1, 1);
        aborthook = capturefatal;
        lastfatal.clear();
        // GOOD stands before the bad chunk and must still arrive. LOST stands behind it, where its
        // position would follow from the bad size.
        std::string data = chunk("GOOD", 8) + c.bad + chunk("LOST", 8);
        writefile(dir / "bad.dat", data);
        STREAM_queuemem(h, data.data(), (uint32_t)data.size(), 0);
        EXPECT_NE(lastfatal.find(c.message), std::string::npos) << lastfatal;
        EXPECT_EQ(drain(h), Ids{"GOOD"}) << c.message;
        EXPECT_EQ(STREAM_state(h), 0);
        lastfatal.clear();
        abortreset();
        // The same stream takes the same bytes from the file: a bad chunk ends its request, but
        // the stream can be used again.
        STREAM_queuefile(h, "Q:\\bad.dat", 0, 0);
        EXPECT_TRUE(waitfor([&] { return STREAM_state(h) == 0; })) << c.message;
        EXPECT_EQ(drain(h), Ids{"GOOD"}) << c.message;
        EXPECT_NE(lastfatal.find(c.message), std::string::npos) << lastfatal;
        // Must come before the next round's make, which overwrites the memory the stream lives in.
        STREAM_destroy(h);
        h = nullptr;
        abortreset();
    }
}

TEST_F(Stream, CancellingARequestDropsItsChunksAndKeepsTheOthers)
{
    make(4, 1, 1);
    std::string one = chunk("ONE1", 4) + chunk("ONE2", 4);
    std::string two = chunk("TWO1", 4) + chunk("TWO2", 4);
    uint32_t a = STREAM_queuemem(h, one.data(), (uint32_t)one.size(), fourcc("ONE2"));
    uint32_t b = STREAM_queuemem(h, two.data(), (uint32_t)two.size(), fourcc("TWO2"));
    // Four chunks of 12 bytes. Cancelling a gives back its 24 at once, without a get or a release.
    EXPECT_EQ(STREAM_bufferusage(h), 48u);
    STREAM_cancelrequest(h, a);
    EXPECT_EQ(STREAM_requeststate(h, a), 4);
    EXPECT_EQ(STREAM_bufferusage(h), 24u);
    EXPECT_EQ(STREAM_taprequestid(h), b);
    EXPECT_EQ(drain(h), (Ids{"TWO1", "TWO2"}));
    STREAM_cancelrequest(h, 0x12345600);   // unknown: nothing
    EXPECT_EQ(STREAM_requeststate(h, 0x12345600), 0);
}

TEST_F(Stream, KillDropsEverythingAndTheStreamTakesNewRequests)
{
    make(4, 1, 1);
    std::string data = chunk("AAAA", 4) + chunk("BBBB", 4);
    STREAM_queuemem(h, data.data(), (uint32_t)data.size(), 0);
    // Taken but not released. The kill takes back its room too, so the pointer must not be used
    // afterwards.
    void* held = STREAM_get(h);
    ASSERT_NE(held, nullptr);
    STREAM_kill(h);
    EXPECT_EQ(STREAM_gettable(h), 0u);
    EXPECT_EQ(STREAM_bufferusage(h), 0u);
    EXPECT_EQ(STREAM_get(h), nullptr);
    STREAM_queuemem(h, data.data(), (uint32_t)data.size(), 0);
    EXPECT_EQ(drain(h), (Ids{"AAAA", "BBBB"}));
}

TEST_F(Stream, MisuseIsReportedWithTheCallsName)
{
    aborthook = capturefatal;
    std::vector<uint64_t> small(1000);
    // 8000 bytes are less than the smallest ring alone. The next two calls pass the same small
    // buffer, yet the bad count of requests or taps is what gets reported.
    EXPECT_EQ(STREAM_create(2, 1, 1, small.data(), 8000), nullptr);
    EXPECT_EQ(lastfatal.rfind("STREAM_create - stream buffer too small\n", 0), 0u);
    EXPECT_EQ(STREAM_create(1, 1, 1, small.data(), 8000), nullptr);
    EXPECT_EQ(lastfatal.rfind("STREAM_create - a minimum of two requests is required\n", 0), 0u);
    EXPECT_EQ(STREAM_create(2, 2, 3, small.data(), 8000), nullptr);
    EXPECT_EQ(lastfatal.rfind("STREAM_create - invalid number of taps\n", 0), 0u);
    abortreset();
    STRMTAP bogus{};
    EXPECT_EQ(STREAM_get(&bogus), nullptr);
    EXPECT_EQ(lastfatal.rfind("STREAM_get - invalid stream handle\n", 0), 0u);
    abortreset();
    make(2, 2, 1);
    // With two filters, number 2 is the last one, so it cannot be set.
    STREAM_setfilter(h, 2, 1, 1, 1);
    EXPECT_EQ(lastfatal.rfind("STREAM_setfilter - last filter must be null\n", 0), 0u);
    abortreset();
    std::string data = chunk("AAAA", 4);
    STREAM_queuemem(h, data.data(), (uint32_t)data.size(), 0);
    void* c = STREAM_get(h);
    STREAM_release(h, c);
    STREAM_release(h, c);
    EXPECT_EQ(lastfatal.rfind("STREAM_release - chunk has already been released\n", 0), 0u);
    abortreset();
    // The queued bytes are not the chunk: the stream hands out its own copy in the ring.
    STREAM_release(h, data.data());
    EXPECT_EQ(lastfatal.rfind("STREAM_release - chunk does not belong to specified stream\n", 0), 0u);
}

TEST_F(Stream, ARingOfExactly24576BytesIsTheSmallestAccepted)
{
    aborthook = capturefatal;
    int32_t table = STREAM_calcmem(2, 1, 1);
    memory.assign((table + 24576) / 8 + 1, 0);
    EXPECT_EQ(STREAM_create(2, 1, 1, memory.data(), table + 24575), nullptr);
    EXPECT_EQ(lastfatal.rfind("STREAM_create - stream buffer too small\n", 0), 0u);
    abortreset();
    lastfatal.clear();
    h = STREAM_create(2, 1, 1, memory.data(), table + 24576);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(lastfatal, "");
    EXPECT_EQ(STREAM_buffersize(h), 24576u);
}

// The released marker is written over the chunk's first eight bytes: a
// pointer closer than that to the ring's end is not a chunk of the ring.
TEST_F(Stream, AReleaseInTheLastEightBytesOfTheRingIsRefused)
{
    aborthook = capturefatal;
    int32_t size = STREAM_calcmem(2, 1, 1) + (int32_t)STREAM_MINRING;
    // The 16 extra words leave room to read 64 bytes behind the ring, and the pattern makes a
    // stray write show.
    memory.assign(size / 8 + 16, 0x5A5A5A5A5A5A5A5Aull);
    h = STREAM_create(2, 1, 1, memory.data(), size);
    ASSERT_NE(h, nullptr);
    uint8_t* ringend = reinterpret_cast<uint8_t*>(memory.data()) + size;
    std::vector<uint8_t> tail(ringend - 8, ringend + 64);
    // At 7 bytes back an 8-byte marker would run 1 byte past the ring; at 0 it would lie wholly
    // outside.
    for (int back : {7, 4, 1, 0}) {
        lastfatal.clear();
        abortreset();
        STREAM_release(h, ringend - back);
        EXPECT_EQ(lastfatal.rfind("STREAM_release - chunk does not belong to specified stream\n", 0), 0u) << back;
        EXPECT_EQ(std::vector<uint8_t>(ringend - 8, ringend + 64), tail) << back;
    }
}

} // namespace

namespace {

TEST_F(Stream, GreedyTurnsOffWhenEnoughIsBufferedAndOnAgainWhenItDrains)
{
    make(4, 1, 1);
    STRM* s = h->stream;
    EXPECT_EQ(s->normalpriority, 150);
    EXPECT_EQ(s->greedypriority, 50);
    EXPECT_EQ(s->greedy, 0);   // level 0: never greedy
    STREAM_setgreedylevel(h, 100);
    EXPECT_EQ(s->greedy, 1);
    // Each chunk takes 68 bytes, so both make 136, above the level of 100.
    std::string data = chunk("AAAA", 60) + chunk("BBBB", 60);
    STREAM_queuemem(h, data.data(), (uint32_t)data.size(), 0);
    EXPECT_EQ(STREAM_bufferusage(h), 136u);
    EXPECT_EQ(s->greedy, 0);
    void* c = STREAM_get(h);
    STREAM_release(h, c);
    EXPECT_EQ(s->greedy, 1);   // 68 left, below the level
    STREAM_setgreedylevel(h, 10);
    EXPECT_EQ(s->greedy, 0);
    // Sets the flag whatever the level says: 68 bytes are still buffered, above the level of 10.
    STREAM_setgreedystate(h, 1);
    EXPECT_EQ(s->greedy, 1);
}

TEST_F(Stream, RequestsOnOneFileFollowEachOtherAndANewNameReopens)
{
    make(4, 1, 1);
    std::string a = chunk("A001", 5000) + chunk("A002", 9000) + chunk("A003", 100);
    std::string b = chunk("B001", 10);
    writefile(dir / "a.dat", a);
    writefile(dir / "b.dat", b);
    // Ends with A002. The next request starts at 5008 + 9008 = 14016, the first byte of A003, so
    // together they give the file once.
    uint32_t r1 = STREAM_queuefile(h, "Q:\\a.dat", 0, fourcc("A002"));
    uint32_t r2 = STREAM_queuefile(h, "Q:\\a.dat", 5008 + 9008, 0);
    uint32_t r3 = STREAM_queuefile(h, "Q:\\b.dat", 0, 0);
    EXPECT_NE(r1, r2);
    Ids seen;
    // The stream does not count as ended while chunks wait on the tap, so the predicate must drain
    // them.
    ASSERT_TRUE(waitfor([&] {
        for (auto& id : drain(h))
            seen.push_back(id);
        return STREAM_isendofstream(h) == 1;
    }));
    EXPECT_EQ(seen, (Ids{"A001", "A002", "A003", "B001"}));
    EXPECT_STREQ(h->stream->filename, "Q:\\b.dat");
    EXPECT_EQ(STREAM_requeststate(h, r3), 3);
}

// The file system shut down (a fatal stop's exit handlers) while the
// stream's open waited behind another operation: dropped without its
// callback, it no longer holds up destroying the stream.
TEST_F(Stream, DestroyingDoesNotWaitForAnOperationTheFileSystemDropped)
{
    writefile(dir / "movie.dat", chunk("BNKl", 5));
    // Opening a pipe keeps the device's thread until a writer comes.
    const std::string pipe = dir.path + "/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_NE(FILE_queueopen("Q:\\pipe", FILE_READONLY, 0, 0), 0u);
    // Gives the device's thread time to enter the blocking open, so that the stream's open queues
    // behind it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    make(2, 1, 1);
    STREAM_queuefile(h, "Q:\\movie.dat", 13, fourcc("????"));
    // Runs in its own thread because the blocked open ends only when the pipe gets its writer
    // below. The pause lets the shutdown drop the queued open first.
    std::thread shutdown(FILE_restore);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int writer = open(pipe.c_str(), O_WRONLY);
    shutdown.join();
    close(writer);
    std::atomic<int> destroyed{0};
    std::thread destroy([&] {
        STREAM_destroy(h);
        destroyed = 1;
    });
    if (!waitfor([&] { return destroyed.load() == 1; })) {
        fprintf(stderr, "STREAM_destroy still waits for the dropped operation\n");
        // A stuck thread cannot be joined, and destroying a joinable std::thread would terminate
        // the process; _Exit leaves at once, without exit handlers.
        std::_Exit(1);
    }
    destroy.join();
    h = nullptr;
}

} // namespace
