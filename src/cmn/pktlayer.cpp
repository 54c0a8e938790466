// The parts both packet layers share.
#include "cmn/pktlayer.h"

#include "cmn/capture.h"
#include "cmn/crc16.h"
#include "cmn/memstd.h"
#include "cmn/netstats.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "platform/clock.h"
#include "platform/debugout.h"
#include "win/abort.h"

#include <algorithm>
#include <cstring>

namespace {

// Holds the connection handling that a packet layer builds on: setting up the state, opening,
// timing out, shutting down, closing, and cutting received bytes into packets. The state lives at
// an aligned address inside the connection's work area and counts as set up only while its magic
// is in place. Opening lists the connection as active and waits until a receive notify has heard a
// good packet. Each good packet reloads a countdown that the tick runs down. A shut-down moves the
// connection to the closed list but keeps its state, which is freed only by the owner's close or a
// failed open.
constexpr uint32_t STATEMAGIC = 0x4B504C53;    // "SLPK"

std::atomic<int32_t> g_timeout{400};
std::atomic<int (*)()> g_waitstep{nullptr};

// Without a running timer, one tick of the test's own clock in place of a
// real pause: nothing real is waited for there.
bool steppedtick()
{
    auto step = g_waitstep.load();
    // The order matters: the step is called only when no timer is running, so it never moves the
    // ticks alongside a real one.
    return step && timerrate.load() == 0 && step();
}

uint8_t* aligned(void* p)
{
    // Rounds up to the next multiple of 8: 0x1003 becomes 0x1008, and 0x1008 stays. The mask works
    // only while PKT_WORKSLACK is a power of two.
    return reinterpret_cast<uint8_t*>(((uintptr_t)p + PKT_WORKSLACK - 1) & ~(uintptr_t)(PKT_WORKSLACK - 1));
}

void closelink(PKTLAYERSTATE* s)
{
    // The flag makes the close happen once, though both a shut-down and the owner's close come
    // through here.
    if (s->linkopen) {
        s->linkopen = 0;
        s->ops->close(s->conn);
    }
}

// Frees the state once no receive notify can be inside it any more.
void freestate(PKTLAYERSTATE* s, void (*release)(PKTLAYERSTATE* s))
{
    // Kept in a local because the state lies inside conn->work and is gone once that block is
    // purged.
    PKTCONN* conn = s->conn;
    // Taking and dropping the lock waits out a notify that is still running. The layer's own parts
    // and the locks may go only after that.
    enterlock(s->notifylock);
    leavelock(s->notifylock);
    release(s);
    removelock(s->notifylock);
    removelock(s->lock);
    s->magic = 0;
    setconnectioncountdown(conn, 0);
    // A work area supplied by the caller stays with the caller. Our own block is detached before
    // it is purged, so pktstate then finds no state.
    if (s->ownmemory) {
        void* block = conn->work;
        conn->work = nullptr;
        purgememadr(block);
    }
}

} // namespace

int32_t packetlayer_timeout(int32_t ticks)
{
    // A new value reaches an open connection only when its next good packet reloads the countdown.
    return g_timeout.exchange(ticks);
}

int32_t pktrecvsize(const LinkOps* ops, int header)
{
    // With a 6-byte header this gives 256 bytes for a datagram link and 512 for a stream.
    return (ops->datagram ? 1 : 2) * (PKT_MAXPAYLOAD + header);
}

int32_t packetlayertimeout()
{
    return g_timeout.load();
}

int pktopencheck(PKTCONN* conn, const LinkOps* ops, int32_t* payload, int32_t* windowbits, int header)
{
    if (*payload < 6)
        *payload = 6;
    if (*payload > PKT_MAXPAYLOAD) {
        ABORTPOS();
        fatalabort("openpacketconnaction - MAXIMUM SUPPORTED PACKET SIZE IS %d.\n", (int)PKT_MAXPAYLOAD);
        return 0;
    }
    if (ops->maxpacket && *payload + header > ops->maxpacket) {
        ABORTPOS();
        fatalabort("openpacketconnection - PACKETSIZE IS GREATER THAN TRANSPORT LAYER`S MAXIMUM\n");
        return 0;
    }
    // A null conn only asks for the work area's size, so the checks on a connection's condition
    // are skipped for it.
    if (conn && connectioncountdown(conn)) {
        ABORTPOS();
        fatalabort("openpacketconnection - CALLED WITH AN ACTIVE PKTCONN.\n");
        return 0;
    }
    if (conn && packetlayertimeout() == 0) {
        ABORTPOS();
        fatalabort("packetlayer_timeout - MUST BE NONZERO\n");
        return 0;
    }
    if (*windowbits < 2)
        *windowbits = 2;
    // Sequence numbers travel in 7 bits. The reliable layer's window is 2^(bits-1) - 1 packets, so
    // 7 bits give 63 and the lower limit of 2 gives 1.
    if (*windowbits > 7)
        *windowbits = 7;
    *payload = std::min(std::max(*payload, (int32_t)ops->minpayload), PKT_MAXPAYLOAD);
    return 1;
}

void* pktworkarea(PKTCONN* conn, int32_t size, uint8_t* ownmemory)
{
    *ownmemory = 0;
    if (!conn->work) {
        ABORTPOS();
        conn->work = reservememadr("PKTBUF", size, (uint32_t)defaultmemclass.load());
        if (!conn->work)
            return nullptr;
        *ownmemory = 1;
    }
    uint8_t* base = aligned(conn->work);
    // Aligning can use up to 7 bytes at the front, so clearing the full size could run past the
    // end. The area must therefore hold at least 'size' bytes, whoever supplied it.
    memset(base, 0, (size_t)size - PKT_WORKSLACK);
    return base;
}

void pktinitstate(PKTLAYERSTATE* s, PKTCONN* conn, const PacketLayer* layer, const LinkOps* ops,
                  int32_t maxpayload, uint16_t number, uint8_t* recvarea, int header, uint8_t ownmemory)
{
    conn->layer = layer;
    s->ownmemory = ownmemory;
    if (!conn->keepalive)
        conn->keepalive = 2;
    if (!conn->nakreload)
        conn->nakreload = 4;
    if (!conn->resend)
        conn->resend = 6;
    s->conn = conn;
    s->ops = ops;
    s->maxpayload = maxpayload;
    s->number = number;
    s->lock = createlock();
    s->notifylock = createlock();
    s->recvarea = recvarea;
    s->recvsize = pktrecvsize(ops, header);
    s->keepalive = conn->keepalive;
    // Set last, since pktstate answers null until the magic is there and the fields above must be
    // filled by then.
    s->magic = STATEMAGIC;
}

int pktsendcheck(const PKTLAYERSTATE* s, int32_t length)
{
    if (length > s->maxpayload) {
        ABORTPOS();
        fatalabort("sendpacket - TOO MUCH DATA TO FIT INTO ONE PACKET.\n");
        return 0;
    }
    return length > 0;
}

PKTLAYERSTATE* pktstate(PKTCONN* conn)
{
    if (!conn || !conn->work)
        return nullptr;
    auto* s = reinterpret_cast<PKTLAYERSTATE*>(aligned(conn->work));
    // The work area may hold a freed state or one set up for another PKTCONN; the magic rules out
    // the first and the back pointer the second.
    return s->magic == STATEMAGIC && s->conn == conn ? s : nullptr;
}

int pktopenwait(PKTLAYERSTATE* s, LINKNOTIFY notify, void (*release)(PKTLAYERSTATE* s))
{
    PKTCONN* conn = s->conn;
    // The link's open runs before the connection is listed or active, so a failure here has only
    // the state to free.
    if (!s->ops->open(conn, notify)) {
        pkttrace(s, 2, "connect failed");
        freestate(s, release);
        return 0;
    }
    s->linkopen = 1;
    enterlock(s->lock);
    s->active = 1;
    leavelock(s->lock);
    // Large enough that the tick's countdown does not end the open; the loop below decides when to
    // give up.
    setconnectioncountdown(conn, PKT_OPENING);
    qbottom(activeconnections(), conn);
    pkttrace(s, 1, "OpenPktConn");
    int result = 0;
    for (;;) {
        if (s->heard.load()) {
            result = 1;
            break;
        }
        enterlock(s->lock);
        bool active = s->active;
        leavelock(s->lock);
        // The tick can shut the connection down while this waits, for instance when the link no
        // longer polls alive.
        if (!active) {
            pkttrace(s, 2, "conn inactive");
            break;
        }
        int broke = pktwait(1);
        // Looked at again so that a packet heard during the wait wins over a break or the wait
        // hook's abort.
        if (s->heard.load()) {
            result = 1;
            break;
        }
        if (broke || pkthook(conn->waithook, conn)) {
            pkttrace(s, 2, "conn aborted");
            break;
        }
    }
    if (!result) {
        qremove(activeconnections(), conn);
        enterlock(s->lock);
        s->active = 0;
        leavelock(s->lock);
        closelink(s);
        pkttrace(s, 2, "OpenPktConn Failed");
        // A shut-down during the wait may already have moved the connection to the closed list, so
        // it is taken off both lists before the state goes.
        qremove(closedconnections(), conn);
        freestate(s, release);
        return 0;
    }
    setconnectioncountdown(conn, packetlayertimeout());
    // Set only now, so a connection that fails while opening is shut down without a call to its
    // lost hook.
    s->opened = 1;
    pkttrace(s, 1, "OpenPktConn Success");
    return 1;
}

int pktactivity(PKTLAYERSTATE* s)
{
    PKTCONN* conn = s->conn;
    std::atomic_ref<int32_t> countdown(conn->countdown);
    int32_t c = countdown.load();
    // Counts down by one but not below zero, even if a receive notify reloads the value in
    // between. Afterwards c holds the value before the step, so 1 means the countdown has just run
    // out.
    while (c > 0 && !countdown.compare_exchange_weak(c, c - 1)) {
    }
    if (c == 1) {
        pkttrace(s, 2, "conntimeout");
        // The time-out hook's answer becomes the new countdown: a non-zero one keeps the
        // connection going, while zero or no hook leads to the shut-down below.
        countdown.store(conn->timeouthook ? conn->timeouthook(conn) : 0);
    }
    if (s->closing.load()) {
        pkttrace(s, 2, "closeconnmsg");
        pktshutdown(s);
        return 0;
    }
    if (countdown.load() != 0 && s->ops->poll(conn))
        return 1;
    pkttrace(s, 2, "failedconn");
    pktshutdown(s);
    return 0;
}

void pktshutdown(PKTLAYERSTATE* s)
{
    PKTCONN* conn = s->conn;
    // Leaving the active list is the ticket for shutting down: of several callers only the one
    // that finds the connection there goes on, so the lost hook runs at most once.
    if (!qremove(activeconnections(), conn)) {
        pkttrace(s, 2, "dup shutdown");
        return;
    }
    pkttrace(s, 2, "disconnect");
    enterlock(s->lock);
    s->active = 0;
    leavelock(s->lock);
    setconnectioncountdown(conn, 0);
    closelink(s);
    if (s->opened)
        pkthook(conn->losthook, conn);
    qbottom(closedconnections(), conn);
    pkttrace(s, 1, "connclosed");
}

int pktclose(PKTLAYERSTATE* s, int (*sendclose)(PKTLAYERSTATE* s), void (*release)(PKTLAYERSTATE* s))
{
    PKTCONN* conn = s->conn;
    pkttrace(s, 1, "ClosePktConn");
    // Unlisting first turns a later pktshutdown into a duplicate that does nothing, so the owner's
    // own close does not call the lost hook.
    bool listed = qremove(activeconnections(), conn);
    enterlock(s->lock);
    bool active = s->active;
    s->active = 0;
    leavelock(s->lock);
    if (active && !listed)
        plat::debugoutput("closepacketconnection - DID NOT FIND ACTIVE PKTCONN IN CONN LIST.\n");
    if (active && listed) {
        setconnectioncountdown(conn, 0);
        // Makes up to three tries, a tick apart, and stops early once a close packet went out or
        // the link polls dead.
        for (int i = 0; i < 3 && s->ops->poll(conn); i++) {
            if (sendclose(s))
                break;
            pktwait(1);
        }
        // The link stays open three ticks longer before closelink takes it down.
        pktwait(3);
    }
    closelink(s);
    qremove(closedconnections(), conn);
    freestate(s, release);
    return 1;
}

int pktwait(uint32_t ticks)
{
    const uint32_t start = getticks();
    bool mainthread = isthreadcurrent(nullptr);
    // Without a running timer the ticks move only when something steps
    // them (a test); once nothing does any more, even after a few moved,
    // the ticks left pass on the game's clock from the last that moved.
    uint32_t last = start;
    uint32_t lastms = plat::tickcount();
    for (;;) {
        const uint32_t now = getticks();
        // The unsigned difference survives a wrap of the counter: from 0xFFFFFFFE to 1 is 3 ticks.
        if (now - start >= ticks)
            break;
        if (now != last) {
            last = now;
            lastms = plat::tickcount();
        } else if (timerrate.load() == 0 && plat::tickcount() - lastms >= (ticks - (now - start)) * 10) {
            // Each tick still owed counts as 10 ms. With 3 asked for and 1 moved, the wait ends 20
            // ms after that last move.
            break;
        }
        if (mainthread) {
            if (int r = runsystemtasks(0))
                return r;
        }
        if (steppedtick())
            continue;
        if (mainthread)
            plat::gameidle();
        else
            sleepticks(1);
    }
    return 0;
}

void pktsetwaitstep(int (*step)())
{
    g_waitstep = step;
}

void pktseal(uint8_t* packet, int32_t length, int at)
{
    // The check covers its own two bytes as zero, so they must be cleared before the sum and
    // filled in after it.
    packet[at] = 0;
    packet[at + 1] = 0;
    uint16_t check = crc16(packet, length);
    packet[at] = (uint8_t)(check >> 8);
    packet[at + 1] = (uint8_t)check;
}

bool pktsealed(const uint8_t* packet, int32_t length, int at)
{
    uint8_t copy[PKT_MAXPAYLOAD + 6];
    if (length > (int32_t)sizeof copy)
        return false;
    // The bytes are cleared in a copy, leaving the received packet and its check as they came.
    memcpy(copy, packet, (size_t)length);
    copy[at] = 0;
    copy[at + 1] = 0;
    return crc16(copy, length) == (uint16_t)(packet[at] << 8 | packet[at + 1]);
}

namespace {

// Reloads the activity countdown unless the connection is inactive (0).
void heardpacket(PKTLAYERSTATE* s)
{
    std::atomic_ref<int32_t> countdown(s->conn->countdown);
    int32_t c = countdown.load();
    // A failed exchange loads the current value into c, so a countdown set to zero meanwhile by a
    // shut-down is seen and not revived.
    while (c != 0 && !countdown.compare_exchange_weak(c, packetlayertimeout())) {
    }
    s->heard++;
}

struct Frame {
    int32_t used;               // bytes consumed; 0: more are needed
    const uint8_t* packet;      // a good packet, or null
    int32_t payload;
    bool refused;               // a packet's start was found and refused
};

Frame frame(PKTLAYERSTATE* s, const uint8_t* p, int32_t n, int header, int closelength, int badskip)
{
    int32_t i = 0;
    if (s->ops->datagram) {
        // Reading p[0] needs n to be at least 1, which the caller's loop ensures.
        if (p[0] != PKT_SYNC) {
            s->garbage++;
            return {1, nullptr, 0, false};
        }
    } else {
        while (i < n && p[i] != PKT_SYNC)
            i++;
        s->garbage += (uint32_t)i;
    }
    // Here and below, the bytes before the sync are consumed while the unfinished packet stays.
    // With the sync already in front, i is 0 and the caller stops.
    if (n - i < header)
        return {i, nullptr, 0, false};
    const uint8_t* pkt = p + i;
    int32_t length = pkt[1];
    if (length == closelength) {
        length = 0;
    } else if (length > s->maxpayload) {
        // A length byte equal to the sync may itself start the real packet, so only the first byte
        // is dropped then.
        int32_t skip = pkt[1] == PKT_SYNC ? 1 : 2;
        s->garbage += (uint32_t)skip;
        return {i + skip, nullptr, 0, true};
    }
    if (n - i < header + length)
        return {i, nullptr, 0, false};
    // The two check bytes close the header: at offset 4 when it is 6 bytes long.
    if (!pktsealed(pkt, header + length, header - 2)) {
        // Only badskip bytes go, not the claimed packet: the length may be the damaged part, and a
        // good packet may start within it.
        s->garbage += (uint32_t)badskip;
        return {i + badskip, nullptr, 0, true};
    }
    return {i + header + length, pkt, length, false};
}

} // namespace

int pktreadonce(PKTLAYERSTATE* s, int header, int closelength, int badskip,
                int (*onpacket)(PKTLAYERSTATE* s, const uint8_t* packet, int32_t payload))
{
    if (s->ops->rxcount(s->conn) <= 0)
        return -1;
    if (s->ops->datagram)
        s->recvfill = 0;
    int32_t got = s->ops->read(s->conn, s->recvarea + s->recvfill, s->recvsize - s->recvfill);
    if (got <= 0)
        return -1;
    s->recvfill += std::min(got, s->recvsize - s->recvfill);
    const uint32_t garbage = s->garbage.load();
    uint32_t refused = 0;
    int result = 0;
    int32_t at = 0;
    // onpacket can set 'closing', and whatever follows that packet is then left unparsed.
    while (at < s->recvfill && !s->closing) {
        Frame f = frame(s, s->recvarea + at, s->recvfill - at, header, closelength, badskip);
        if (!f.used)
            break;
        at += f.used;
        refused += f.refused;
        if (f.packet) {
            const int r = onpacket(s, f.packet, f.payload);
            if (r >= 0) {
                heardpacket(s);
                result += r;
            }
        }
    }
    if (s->ops->datagram) {
        s->garbage += (uint32_t)(s->recvfill - at);     // a cut-off packet
        s->recvfill = 0;
        // A datagram is one packet: damaged anywhere, it counts once.
        refused = refused || s->garbage.load() != garbage ? 1 : 0;
    } else {
        // Moves an unfinished packet to the front, where the next read adds to it. It is shorter
        // than one full packet, so an area for two has room for the rest.
        memmove(s->recvarea, s->recvarea + at, (size_t)(s->recvfill - at));
        s->recvfill -= at;
    }
    netstats_drop(NETDROP_FRAME, refused);
    // The counter can span several reads, so only what this read added is reported.
    netstats_garbage(s->garbage.load() - garbage);
    return result;
}

void pkttrace(const PKTLAYERSTATE* s, int level, const char* text, const void* data, int32_t length,
              const uint32_t* label)
{
    tracecapture(pkttracelevel, level, text, label, data, length, level <= 2, s->number);
}

int pkthook(PKTHOOK hook, PKTCONN* conn)
{
    return hook ? hook(conn) : 0;
}

PKTCOUNTS packetconncounts(PKTCONN* conn)
{
    PKTLAYERSTATE* s = pktstate(conn);
    // A connection that is not set up answers with all counters zero.
    if (!s)
        return PKTCOUNTS{};
    return PKTCOUNTS{s->heard.load(), s->garbagetotal.load(), s->delivered.load()};
}
