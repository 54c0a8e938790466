// The in-memory test link.  Each direction is a pipe of chunks (one a
// write); a stream read runs across chunks, a datagram read takes one.
#include "testlink.h"

#include "cmn/crc16.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

// One write in transit. Streams move at forward as bytes are read; datagrams leave whole and keep
// it at 0. due counts only when timed is set.
struct Chunk {
    std::vector<uint8_t> bytes;
    size_t at = 0;          // streams: bytes already read
    uint32_t due = 0;       // the tick it may be read
    bool timed = false;     // datagrams, and writes over a line with latency
};

// One direction of the link. Code that needs both an end's lock and a pipe's takes the end's
// first, and linkread lets go of one before taking the other; keep that order or two threads can
// deadlock.
struct Pipe {
    std::mutex lock;
    std::deque<Chunk> chunks;
};

} // namespace

// One side of the link. notify, conn and failopen are atomic because they are read or set without
// the lock.
struct TestLinkEnd {
    TestLink* link;
    Pipe* in;
    Pipe* out;
    std::mutex lock;        // faults, random state, counters
    TestLinkFaults faults;
    uint32_t random = 1;
    TestLinkCounts counts{};
    // Numbers the writes for the lose mask; refused writes do not advance it.
    uint32_t written = 0;   // writes since the faults were set
    std::atomic<LINKNOTIFY> notify{nullptr};
    std::atomic<PKTCONN*> conn{nullptr};
    std::atomic<int> failopen{0};
};

// The ends point into pipes and back at the link, so the object must stay where it was allocated.
struct TestLink {
    bool datagram;
    LinkOps ops;
    Pipe pipes[2];
    TestLinkEnd ends[2];
    std::atomic<int> cut{0};
};

namespace {

// A xorshift step, for callers holding the end's lock. Zero would map to itself for ever, so the
// state is kept nonzero. From state 1 the next value is 270369.
uint32_t nextrandom(TestLinkEnd* e)
{
    uint32_t x = e->random;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return e->random = x ? x : 1;
}

// A fault set to 0 draws no random number, so it leaves the sequence of the others alone. A draw
// of 270369 leaves 69, which is a hit at 70 percent and a miss at 69.
bool chance(TestLinkEnd* e, int percent)
{
    return percent > 0 && (int)(nextrandom(e) % 100) < percent;
}

TestLinkEnd* endof(PKTCONN* conn)
{
    return reinterpret_cast<TestLinkEnd*>(conn->linkword[1]);
}

bool isdue(const Chunk& c)
{
    // The signed difference survives the tick counter's wrap: at tick 0xFFFFFFFE a chunk due at 5
    // gives -7, so it still waits.
    return !c.timed || (int32_t)(getticks() - c.due) >= 0;
}

// A stream's bytes come in order: none after one not yet due.
int32_t waiting(TestLinkEnd* e)
{
    std::lock_guard<std::mutex> l(e->in->lock);
    int32_t n = 0;
    for (const Chunk& c : e->in->chunks) {
        // Datagrams are counted one by one, so a late one does not hide those behind it that are
        // due.
        if (e->link->datagram)
            n += isdue(c) ? 1 : 0;
        else if (!isdue(c))
            break;
        else
            n += (int32_t)(c.bytes.size() - c.at);
    }
    return n;
}

int linkopen(PKTCONN* conn, LINKNOTIFY notify)
{
    TestLinkEnd* e = endof(conn);
    std::lock_guard<std::mutex> l(e->lock);
    // Attempts are counted, so an open refused by failopen shows up too.
    e->counts.opens++;
    if (e->failopen.load())
        return 0;
    // conn is set before notify, and testlink_notify loads them in the opposite order, so whoever
    // sees the new notify also finds its connection.
    e->conn = conn;
    e->notify = notify;
    return 1;
}

// Clears notify first, so later polls answer 0. Unread chunks stay in the pipes and would meet the
// next open.
int linkclose(PKTCONN* conn)
{
    TestLinkEnd* e = endof(conn);
    std::lock_guard<std::mutex> l(e->lock);
    e->counts.closes++;
    e->notify = nullptr;
    e->conn = nullptr;
    return 1;
}

int linkpoll(PKTCONN* conn)
{
    TestLinkEnd* e = endof(conn);
    if (e->link->cut.load() || !e->notify.load())
        return 0;
    // No lock is held here, since the notify may read the link and linkread takes these same
    // mutexes.
    if (waiting(e) > 0)
        testlink_notify(e);
    return 1;
}

int32_t linktxspace(PKTCONN* conn)
{
    TestLinkEnd* e = endof(conn);
    std::lock_guard<std::mutex> l(e->lock);
    // The pipes have no limit of their own; 65536 is just a constant amount of room.
    return e->faults.full ? 0 : 1 << 16;
}

int32_t linkrxcount(PKTCONN* conn)
{
    return waiting(endof(conn));
}

int32_t linkread(PKTCONN* conn, void* buffer, int32_t n)
{
    TestLinkEnd* e = endof(conn);
    auto* out = static_cast<uint8_t*>(buffer);
    if (!e->link->datagram) {
        {
            // split is taken from the reading end's faults, unlike those applied in deliver. A
            // shortened read still asks for 1 to n bytes, so it cannot look like an empty line.
            std::lock_guard<std::mutex> l(e->lock);
            if (chance(e, e->faults.split) && n > 1)
                n = 1 + (int32_t)(nextrandom(e) % (uint32_t)n);
        }
        std::lock_guard<std::mutex> l(e->in->lock);
        int32_t got = 0;
        auto& chunks = e->in->chunks;
        // With chunks of 3 and 5 bytes, a read of 4 takes the first whole and one byte of the
        // second, whose at becomes 1.
        while (got < n && !chunks.empty() && isdue(chunks.front())) {
            Chunk& c = chunks.front();
            size_t take = std::min((size_t)(n - got), c.bytes.size() - c.at);
            memcpy(out + got, c.bytes.data() + c.at, take);
            got += (int32_t)take;
            c.at += take;
            if (c.at == c.bytes.size())
                chunks.pop_front();
        }
        return got;
    }
    std::lock_guard<std::mutex> l(e->in->lock);
    auto& chunks = e->in->chunks;
    // Takes the first datagram that is due, not the first in the queue, so different delays alone
    // can change the order of arrival.
    for (auto it = chunks.begin(); it != chunks.end();) {
        if (!isdue(*it)) {
            ++it;
            continue;
        }
        Chunk c = std::move(*it);
        it = chunks.erase(it);
        if ((int32_t)c.bytes.size() > n)
            continue;   // longer than the reader's area: dropped whole
        memcpy(out, c.bytes.data(), c.bytes.size());
        return (int32_t)c.bytes.size();
    }
    return 0;
}

// The noisy line's byte faults.
void noisyline(TestLinkEnd* e, std::vector<uint8_t>& bytes)
{
    const TestLinkFaults& f = e->faults;
    if (!f.bytedrop && !f.bytecorrupt)
        return;
    std::vector<uint8_t> kept;
    for (uint8_t b : bytes) {
        if (f.bytedrop && (int)(nextrandom(e) % 1000) < f.bytedrop)
            continue;
        // The remainder binds tighter than the shift, so this flips exactly one of bits 0 to 7.
        if (f.bytecorrupt && (int)(nextrandom(e) % 1000) < f.bytecorrupt)
            b ^= (uint8_t)(1u << nextrandom(e) % 8);
        kept.push_back(b);
    }
    bytes.swap(kept);
}

// Puts a write into the pipe as the faults say.
void deliver(TestLinkEnd* e, std::vector<uint8_t> bytes)
{
    bool datagram = e->link->datagram;
    const TestLinkFaults& f = e->faults;
    const uint32_t n = e->written++;
    // lose = 5 has bits 0 and 2 set and loses the first and third writes. The n < 32 test keeps
    // the shift within the mask's width; later writes are left to drop.
    if ((n < 32 && (f.lose >> n & 1)) || chance(e, f.drop)) {
        e->counts.dropped++;
        return;
    }
    noisyline(e, bytes);
    // A write whose bytes were all lost to noise vanishes here without counting as dropped.
    if (bytes.empty())
        return;
    if (chance(e, f.corrupt) && !bytes.empty()) {
        // The mask is 1 to 255, so the chosen byte really changes.
        bytes[nextrandom(e) % bytes.size()] ^= (uint8_t)(1 + nextrandom(e) % 255);
        e->counts.corrupted++;
    }
    if (chance(e, f.junk)) {
        int n = 1 + (int)(nextrandom(e) % 8);
        // Junk joins the same chunk, so in a datagram it becomes part of the datagram and shifts
        // the packet's start.
        for (int i = 0; i < n; i++)
            bytes.insert(bytes.begin(), (uint8_t)nextrandom(e));
    }
    int copies = 1;
    if (chance(e, f.duplicate)) {
        copies = 2;
        e->counts.duplicated++;
    }
    std::lock_guard<std::mutex> l(e->out->lock);
    auto& chunks = e->out->chunks;
    // Each copy draws its own delay and reorder, so duplicates may arrive apart.
    for (int i = 0; i < copies; i++) {
        Chunk c;
        c.bytes = bytes;
        // With latency 3 and delay 4 a datagram falls due 3 to 7 ticks from now; a stream gets the
        // latency alone.
        c.due = getticks() + (uint32_t)f.latency +
                (datagram && f.delay > 0 ? nextrandom(e) % (uint32_t)(f.delay + 1) : 0);
        c.timed = datagram || f.latency > 0;
        // Goes just ahead of the newest unread chunk: A B becomes A C B. With an empty pipe there
        // is nothing to overtake.
        if (datagram && !chunks.empty() && chance(e, f.reorder))
            chunks.insert(chunks.end() - 1, std::move(c));
        else
            chunks.push_back(std::move(c));
    }
}

int32_t linkwrite(PKTCONN* conn, const void* buffer, int32_t n)
{
    TestLinkEnd* e = endof(conn);
    std::lock_guard<std::mutex> l(e->lock);
    if (e->faults.refuse || e->faults.full || n <= 0) {
        e->counts.refused++;
        return 0;
    }
    // Counted before the faults act, and n is returned even for a lost write, so the sender sees
    // no sign of the loss.
    e->counts.writes++;
    e->counts.bytes += n;
    const auto* p = static_cast<const uint8_t*>(buffer);
    deliver(e, std::vector<uint8_t>(p, p + n));
    if (e->faults.echo) {
        // A modem in command mode: what it is sent comes straight back.
        std::lock_guard<std::mutex> li(e->in->lock);
        // The echo copies the caller's bytes, untouched by the faults, and can be read at once
        // whatever the latency.
        Chunk c;
        c.bytes.assign(p, p + n);
        c.due = getticks();
        c.timed = e->link->datagram;
        e->in->chunks.push_back(std::move(c));
    }
    return n;
}

int stepper(int32_t, int32_t)
{
    testlink_tick();
    return 0;
}

// The pair being opened by testlink_openpair (one at a time).
struct PairOpen {
    PKTCONN* b;
    const PacketLayer* layer;
    const LinkOps* ops;
    int32_t payload, windowbits;
    PKTHOOK await, bwait;
    // 0 is a failed open, 1 a successful one.
    int opened = -1;        // b's open: -1 not yet tried
    int waits = 0;
};
// A wait hook is handed only the connection, so the rest of the pair's state reaches pairwait
// through this pointer.
PairOpen* g_pair;

// Stands in as a's wait hook. The first call opens b from inside a's open; later calls count the
// waits and pass the question to a's own hook.
int pairwait(PKTCONN* a)
{
    PairOpen* p = g_pair;
    if (p->opened < 0) {
        p->b->waithook = p->bwait;
        p->opened = openconnection(p->b, p->layer, p->ops, p->payload, p->windowbits) ? 1 : 0;
    }
    // Nonzero gives up a's open: at once when b failed, otherwise on the 1001st wait.
    if (!p->opened || ++p->waits > 1000)
        return 1;
    return p->await ? p->await(a) : 0;
}

} // namespace

TestLink* testlink_create(bool datagram, uint16_t maxpacket, uint8_t minpayload)
{
    auto* link = new TestLink;
    link->datagram = datagram;
    link->ops = LinkOps{linkopen, linkclose, linkpoll, linktxspace, linkrxcount, linkread, linkwrite,
                        maxpacket, minpayload, (uint8_t)(datagram ? 1 : 0)};
    for (int i = 0; i < 2; i++) {
        TestLinkEnd& e = link->ends[i];
        e.link = link;
        e.in = &link->pipes[i];
        // Crossed over: what end 0 writes goes into pipes[1], which end 1 reads.
        e.out = &link->pipes[1 - i];
        // Gives the ends different nonzero sequences until testlink_faults seeds them again.
        e.random = 0x9E3779B9u * (uint32_t)(i + 1);
    }
    return link;
}

void testlink_destroy(TestLink* link)
{
    delete link;
}

const LinkOps* testlink_ops(TestLink* link)
{
    return &link->ops;
}

TestLinkEnd* testlink_end(TestLink* link, int side)
{
    return &link->ends[side ? 1 : 0];
}

void testlink_attach(PKTCONN* conn, TestLinkEnd* end)
{
    conn->linkword[1] = reinterpret_cast<intptr_t>(end);
}

// Restarts the random sequence and the numbering for lose, so the same seed and the same calls
// repeat a run. The counters carry on.
void testlink_faults(TestLinkEnd* end, const TestLinkFaults& faults)
{
    std::lock_guard<std::mutex> l(end->lock);
    end->faults = faults;
    end->written = 0;
    end->random = faults.seed ? faults.seed : 1;
}

void testlink_cut(TestLink* link, int cut)
{
    // Only linkpoll looks at this; writes still enter the pipes and reads still empty them.
    link->cut = cut;
}

void testlink_failopen(TestLinkEnd* end, int fail)
{
    end->failopen = fail;
}

void testlink_inject(TestLinkEnd* to, const void* data, int32_t n)
{
    const auto* p = static_cast<const uint8_t*>(data);
    Chunk c;
    c.bytes.assign(p, p + n);
    c.due = getticks();
    c.timed = to->link->datagram;
    std::lock_guard<std::mutex> l(to->in->lock);
    to->in->chunks.push_back(std::move(c));
}

std::vector<std::vector<uint8_t>> testlink_take(TestLinkEnd* from)
{
    std::lock_guard<std::mutex> l(from->out->lock);
    std::vector<std::vector<uint8_t>> writes;
    // Includes chunks not yet due; a partly read stream chunk gives just its unread tail.
    for (Chunk& c : from->out->chunks)
        writes.emplace_back(c.bytes.begin() + (long)c.at, c.bytes.end());
    from->out->chunks.clear();
    return writes;
}

int32_t testlink_waiting(TestLinkEnd* end)
{
    return waiting(end);
}

int testlink_notify(TestLinkEnd* end)
{
    LINKNOTIFY notify = end->notify.load();
    PKTCONN* conn = end->conn.load();
    if (!notify || !conn)
        return 0;
    notify(conn);
    return 1;
}

TestLinkCounts testlink_counts(TestLinkEnd* end)
{
    std::lock_guard<std::mutex> l(end->lock);
    return end->counts;
}

// Needs at + 1 inside the packet. A check of 0x1234 is stored as 0x12, then 0x34.
std::vector<uint8_t> testlink_seal(std::vector<uint8_t> packet, size_t at)
{
    packet[at] = packet[at + 1] = 0;
    uint16_t check = crc16(packet.data(), (int32_t)packet.size());
    packet[at] = (uint8_t)(check >> 8);
    packet[at + 1] = (uint8_t)check;
    return packet;
}

void testlink_tick()
{
    // The tick moves first, so chunks due at the new tick can be read in this same pass.
    advanceticks();
    processconnections();
}

void testlink_stepper(int on)
{
    if (on) {
        addsystemtask(stepper, 0, 0);
        // Due at a tick no pass has claimed yet: the stepper is the only
        // thing that moves the ticks, so it must not wait for the next.
        advanceticks();
    } else
        removesystemtask(stepper);
}

int testlink_openpair(PKTCONN* a, PKTCONN* b, const PacketLayer* layer, int32_t payload, int32_t windowbits)
{
    TestLinkEnd* e = endof(a);
    PairOpen pair{b, layer, &e->link->ops, payload, windowbits, a->waithook, b->waithook};
    g_pair = &pair;
    a->waithook = pairwait;
    int opened = openconnection(a, layer, &e->link->ops, payload, windowbits) ? 1 : 0;
    // a gets its own hook back and g_pair is cleared before returning, because pair lives on this
    // stack frame.
    a->waithook = pair.await;
    g_pair = nullptr;
    // a may open without waiting once, in which case pairwait did not run and b is opened here.
    if (pair.opened < 0 && opened)
        pair.opened = openconnection(b, layer, &e->link->ops, payload, windowbits) ? 1 : 0;
    return opened && pair.opened == 1;
}
