// Serial ports.  The port thread waits on every port's descriptor (for
// reading while the receive ring has room, for writing while the transmit
// ring holds bytes) and on a wake descriptor that the callers set when
// they freed ring space, queued bytes or asked for a close.
//
// A device without a line of its own (a pseudo-terminal) takes bytes as
// fast as they come and queues kilobytes in the kernel: seconds at 57600
// bit/s, so the packet layer's resend timers would fire on packets still
// queued.  There the port thread writes no faster than the set line
// carries them, a few milliseconds ahead, as a UART would.
#include "win/serial.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "cmn/memstd.h"
#include "cmn/ticks.h"
#include "platform/clock.h"
#include "platform/serialdev.h"
#include "win/abort.h"
#include "win/exitfunc.h"
#include "win/threads.h"

namespace {

enum : int32_t { CMD_NONE = 0, CMD_WAKE = 1, CMD_PURGERX = 2, CMD_PURGETX = 3, CMD_CLOSE = 4 };

// One direction's ring.
struct RING {
    int32_t index;      // where the oldest byte is
    int32_t count;      // bytes held
    int32_t last;       // bytes of the last transfer
    uint8_t data[SERIAL_RING];
};

struct SERIALPORT {
    int32_t command;
    int fd;
    int32_t dead;       // the device failed or hung up: no more transfers
    RING rx;
    RING tx;
    // Pacing: the bytes a second the set line carries (0: the device paces
    // itself) and when (microseconds) it is done with what was written.
    uint32_t pace;
    uint64_t linefree;
};

SERIALPORT* ports[SERIAL_PORTS];
int nopen;
int waker = -1;
LOCK portlock;
std::atomic<int> threadrunning{0};
THREAD portthread;
std::once_flag lockonce;

// How far ahead of the line a paced port writes to the device.
constexpr uint64_t PACEAHEAD_US = 10000;

constexpr uint32_t RATES[16] = {300,  600,   1200,  1800,  2000,  2400,  3600,   4800,
                                7200, 9600,  14400, 19200, 28800, 57600, 115200, 230400};

LOCK lock()
{
    std::call_once(lockonce, [] { portlock = createlock(); });
    return portlock;
}

struct Guard {
    Guard() { enterlock(lock()); }
    ~Guard() { leavelock(portlock); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
};

SERIALPORT* port_(int port)
{
    return port >= 0 && port < SERIAL_PORTS ? ports[port] : nullptr;
}

void wake()
{
    if (waker >= 0)
        plat::waker_set(waker);
}

// Contiguous free space after the ring's end of data.
int32_t freespan(const RING& r, int32_t* at)
{
    int32_t end = (r.index + r.count) % SERIAL_RING;
    *at = end;
    int32_t room = SERIAL_RING - r.count;
    return end + room > SERIAL_RING ? SERIAL_RING - end : room;
}

// Copies n held bytes from the ring's start; takes them when asked.
void ringget(RING& r, uint8_t* out, int32_t n, bool take)
{
    int32_t first = SERIAL_RING - r.index < n ? SERIAL_RING - r.index : n;
    std::memcpy(out, r.data + r.index, (size_t)first);
    std::memcpy(out + first, r.data, (size_t)(n - first));
    if (take) {
        r.index = (r.index + n) % SERIAL_RING;
        r.count -= n;
    }
}

void ringput(RING& r, const uint8_t* in, int32_t n)
{
    int32_t end = (r.index + r.count) % SERIAL_RING;
    int32_t first = SERIAL_RING - end < n ? SERIAL_RING - end : n;
    std::memcpy(r.data + end, in, (size_t)first);
    std::memcpy(r.data, in + first, (size_t)(n - first));
    r.count += n;
}

// The bytes a paced port may write now (all for an unpaced one).
int32_t paceallows(const SERIALPORT* p, uint64_t now)
{
    if (!p->pace)
        return SERIAL_RING;
    const uint64_t free = p->linefree > now ? p->linefree : now;
    const uint64_t ahead = now + PACEAHEAD_US - free;
    return free >= now + PACEAHEAD_US ? 0 : (int32_t)(ahead * p->pace / 1000000);
}

// Milliseconds until a paced port may write a byte again.
int pacewait(const SERIALPORT* p, uint64_t now)
{
    const uint64_t due = p->linefree + 1000000 / p->pace - PACEAHEAD_US;
    return due > now ? (int)((due - now + 999) / 1000) : 1;
}

// Reads into the receive ring and writes from the transmit ring until the
// device has nothing more or cannot take more (port lock held).
void transfer(SERIALPORT* p, uint64_t now)
{
    while (!p->dead && p->rx.count < SERIAL_RING) {
        int32_t at;
        int32_t span = freespan(p->rx, &at);
        long got = plat::serialdev_read(p->fd, p->rx.data + at, (size_t)span);
        if (got < 0)
            p->dead = 1;
        if (got <= 0)
            break;
        p->rx.last = (int32_t)got;
        p->rx.count += (int32_t)got;
    }
    int32_t allowed = paceallows(p, now);
    while (!p->dead && p->tx.count > 0 && allowed > 0) {
        int32_t span = SERIAL_RING - p->tx.index < p->tx.count ? SERIAL_RING - p->tx.index : p->tx.count;
        span = span < allowed ? span : allowed;
        long put = plat::serialdev_write(p->fd, p->tx.data + p->tx.index, (size_t)span);
        if (put < 0)
            p->dead = 1;
        if (put <= 0)
            break;
        p->tx.last = (int32_t)put;
        p->tx.index = (p->tx.index + (int32_t)put) % SERIAL_RING;
        p->tx.count -= (int32_t)put;
        allowed -= (int32_t)put;
        if (p->pace)
            p->linefree = (p->linefree > now ? p->linefree : now) + (uint64_t)put * 1000000 / p->pace;
    }
}

// One pass over the ports: commands, then transfers.  Fills the wait list
// and the time to wait (-1: until a device or the waker is ready).
int portpass(int* fds, int* want, int* timeout)
{
    Guard g;
    int n = 0;
    const uint64_t now = plat::realclock().nowus();
    *timeout = -1;
    for (int i = 0; i < SERIAL_PORTS; ++i) {
        SERIALPORT* p = ports[i];
        if (!p)
            continue;
        if (p->command == CMD_CLOSE) {
            plat::serialdev_purge(p->fd, true, true);
            plat::serialdev_close(p->fd);
            ports[i] = nullptr;
            --nopen;
            purgememadr(p);
            continue;
        }
        p->command = CMD_NONE;
        transfer(p, now);
        if (p->dead)
            continue;
        bool write = p->tx.count > 0;
        if (write && paceallows(p, now) <= 0) {
            // Paced: wake when the line has room again.
            write = false;
            const int wait = pacewait(p, now);
            *timeout = *timeout < 0 || wait < *timeout ? wait : *timeout;
        }
        fds[n] = p->fd;
        want[n] = (p->rx.count < SERIAL_RING ? 1 : 0) | (write ? 2 : 0);
        ++n;
    }
    if (nopen > 0)
        return n;
    // The last port went: the thread ends here, under the lock, so a new
    // first port starts a fresh one.
    plat::waker_destroy(waker);
    waker = -1;
    threadrunning = 0;
    return -1;
}

void portthreadmain(void*)
{
    int fds[SERIAL_PORTS], want[SERIAL_PORTS], ready[SERIAL_PORTS];
    for (;;) {
        int timeout;
        int n = portpass(fds, want, &timeout);
        if (n < 0)
            break;
        plat::serialdev_wait(waker, n, fds, want, ready, timeout);
    }
}

void closeall()
{
    for (int i = 0; i < SERIAL_PORTS; ++i)
        serialclose(i);
}

// Waits, yielding the processor, until the condition holds.
template <typename F>
void yieldwait(F done)
{
    while (!done())
        threadsleep(1);
}

} // namespace

uint32_t serialrate(int32_t speed)
{
    return speed >= 0 && speed < 16 ? RATES[speed] : (uint32_t)speed;
}

int serialregister(int port, int fd)
{
    Guard g;
    if (port < 0) {
        for (port = SERIAL_PORTS - 1; port >= 0 && ports[port]; --port) {
        }
        if (port < 0)
            return -1;
    } else if (port >= SERIAL_PORTS || ports[port]) {
        return -1;
    }
    auto* p = (SERIALPORT*)reservememadr("serialbuf", (int32_t)sizeof(SERIALPORT), (uint32_t)defaultmemclass.load());
    if (!p)
        return -1;
    std::memset(p, 0, sizeof *p);
    p->fd = fd;
    if (threadrunning == 0) {
        static bool exitadded = false;
        if (!exitadded)
            addexitfunc(closeall);
        exitadded = true;
        waker = plat::waker_create();
        threadrunning = 1;
        if (waker < 0 || !createparamthread(portthreadmain, nullptr, 0, 2, &portthread)) {
            plat::waker_destroy(waker);
            waker = -1;
            threadrunning = 0;
            purgememadr(p);
            return -1;
        }
    }
    ports[port] = p;
    ++nopen;
    p->command = CMD_WAKE;
    wake();
    return port;
}

int serialopen(int port)
{
    if (port < 0 || port >= SERIAL_PORTS) {
        ABORTPOS();
        fatalabort("serialopen - INVALID PORT %d\n", port);
        return 0;
    }
    if (serialisopen(port))
        return 1;
    int fd = plat::serialdev_open(plat::serialdev_path(port));
    if (fd < 0)
        return 0;
    if (serialregister(port, fd) < 0) {
        plat::serialdev_close(fd);
        return 0;
    }
    return 1;
}

void serialset(int port, int32_t speed, int32_t parity, int32_t stop, int32_t data)
{
    Guard g;
    SERIALPORT* p = port_(port);
    if (!p) {
        ABORTPOS();
        fatalabort("serialset - WIN95 VERSION OF SERIALSET()\nMUST BE CALLED WITH AN OPEN PORT.\n");
        return;
    }
    const int parityon = parity == 1 || parity == 3, stopbits = stop == 1 ? 2 : 1;
    plat::serialdev_setline(p->fd, serialrate(speed), parityon ? (parity == 1 ? 1 : 2) : 0, stopbits, data + 5);
    // A device without a line is paced here: a start bit, the data bits,
    // parity and stop bits a byte.
    const uint32_t bits = 1u + (uint32_t)(data + 5) + (uint32_t)parityon + (uint32_t)stopbits;
    p->pace = plat::serialdev_haslines(p->fd) ? 0 : serialrate(speed) / bits;
}

int serialisopen(int port)
{
    Guard g;
    return port_(port) != nullptr;
}

void serialclose(int port)
{
    {
        Guard g;
        SERIALPORT* p = port_(port);
        if (!p)
            return;
        p->command = CMD_CLOSE;
        wake();
    }
    yieldwait([port] {
        Guard g;
        return ports[port] == nullptr;
    });
    // The last port: the thread ends on its own; wait so a new open
    // starts a fresh one.
    yieldwait([] {
        Guard g;
        return nopen > 0 || threadrunning.load() == 0;
    });
}

void serialpurgerx(int port)
{
    Guard g;
    if (SERIALPORT* p = port_(port)) {
        plat::serialdev_purge(p->fd, true, false);
        p->rx.index = p->rx.count = 0;
        p->command = CMD_PURGERX;
        wake();
    }
}

void serialpurgetx(int port)
{
    Guard g;
    if (SERIALPORT* p = port_(port)) {
        plat::serialdev_purge(p->fd, false, true);
        p->tx.index = p->tx.count = 0;
        p->command = CMD_PURGETX;
        wake();
    }
}

void serialraisedtr(int port)
{
    Guard g;
    if (SERIALPORT* p = port_(port))
        plat::serialdev_setdtr(p->fd, true);
}

void serialdropdtr(int port)
{
    Guard g;
    if (SERIALPORT* p = port_(port))
        plat::serialdev_setdtr(p->fd, false);
}

int serialcarrier(int port)
{
    Guard g;
    SERIALPORT* p = port_(port);
    return p && !p->dead && plat::serialdev_carrier(p->fd) ? 1 : 0;
}

int32_t serialrxcount(int port)
{
    Guard g;
    SERIALPORT* p = port_(port);
    return p ? p->rx.count : 0;
}

int32_t serialtxspace(int port)
{
    Guard g;
    SERIALPORT* p = port_(port);
    return p ? SERIAL_RING - p->tx.count : 0;
}

int32_t serialpeek(int port, int32_t n, void* buffer)
{
    Guard g;
    SERIALPORT* p = port_(port);
    if (!p || n <= 0)
        return 0;
    n = n < p->rx.count ? n : p->rx.count;
    ringget(p->rx, (uint8_t*)buffer, n, false);
    return n;
}

int32_t serialread(int port, int32_t n, void* buffer)
{
    Guard g;
    SERIALPORT* p = port_(port);
    if (!p || n <= 0)
        return 0;
    n = n < p->rx.count ? n : p->rx.count;
    ringget(p->rx, (uint8_t*)buffer, n, true);
    wake();
    return n;
}

int32_t serialreadavail(int port, int32_t n, void* buffer)
{
    Guard g;
    SERIALPORT* p = port_(port);
    if (!p || n <= 0 || p->rx.count < n)
        return 0;
    ringget(p->rx, (uint8_t*)buffer, n, true);
    wake();
    return n;
}

int32_t serialreadwait(int port, int32_t n, void* buffer)
{
    if (n <= 0 || n > SERIAL_RING)
        return 0;
    bool open = true;
    yieldwait([&] {
        Guard g;
        SERIALPORT* p = port_(port);
        open = p && !p->dead;
        return !p || p->rx.count >= n || p->dead;
    });
    return open ? serialreadavail(port, n, buffer) : 0;
}

int32_t waitserialin(int port, int32_t n, void* buffer, uint32_t ticks)
{
    if (n > SERIAL_RING) {
        ABORTPOS();
        fatalabort("waitserialin - SORRY, READING MORE THAN %d BYTES AT ONCE IS NOT SUPPORTED", SERIAL_RING);
        return 0;
    }
    uint32_t start = getsystemticks();
    while (serialrxcount(port) < n && getsystemticks() - start < ticks)
        threadsleep(1);
    return serialread(port, n, buffer);
}

void serialpump(int port)
{
    Guard g;
    SERIALPORT* p = port_(port);
    if (!p || p->command == CMD_CLOSE)
        return;
    transfer(p, plat::realclock().nowus());
    // The port thread waits on the device afresh for what is left.
    wake();
}

int32_t serialwrite(int port, int32_t n, const void* buffer)
{
    Guard g;
    SERIALPORT* p = port_(port);
    if (!p || n <= 0 || n > SERIAL_RING - p->tx.count)
        return 0;
    ringput(p->tx, (const uint8_t*)buffer, n);
    wake();
    return n;
}

uint32_t serialdevicerate(int port)
{
    Guard g;
    SERIALPORT* p = port_(port);
    return p ? plat::serialdev_rate(p->fd) : 0;
}

int serialportsopen()
{
    Guard g;
    return nopen;
}

int serialthreadrunning()
{
    return threadrunning.load();
}
