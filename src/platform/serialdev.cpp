// Terminal devices through the kernel's termios2 calls (they carry any
// rate as a number), so this file uses the kernel's terminal records and
// never the C library's <termios.h>, whose records differ.
#include "platform/serialdev.h"

#include <asm/termbits.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace plat {

// Ports count from 0 here, but the variable's name counts from 1: port 0 asks for KESTO_COM1 and
// falls back to /dev/ttyS0. The path goes to serialdev_open, whose descriptor the other calls
// take; serialdev_wait watches many of them together with a waker. Settings are changed by reading
// the kernel's record, altering it and writing it back, so whatever is not named stays as the
// device had it.
std::string serialdev_path(int port)
{
    char name[32];
    std::snprintf(name, sizeof name, "KESTO_COM%d", port + 1);
    if (const char* v = std::getenv(name); v && *v)
        return v;
    std::snprintf(name, sizeof name, "/dev/ttyS%d", port);
    return name;
}

namespace {

// Raw: no line editing, echo, signals, translation or flow control; reads
// return what is there.
void makeraw(termios2& t)
{
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // CREAD lets the receiver run; CLOCAL makes the terminal ignore the carrier line, so losing it
    // does not hang up the device. The character size is left to the callers.
    t.c_cflag |= CREAD | CLOCAL;
    // With both at 0 a read returns at once, with 0 bytes when nothing waits; serialdev_read
    // counts on this.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
}

bool getattr(int fd, termios2& t)
{
    return ioctl(fd, TCGETS2, &t) == 0;
}

// Takes effect at once, without waiting for output still queued.
bool setattr(int fd, const termios2& t)
{
    return ioctl(fd, TCSETS2, &t) == 0;
}

} // namespace

int serialdev_open(const std::string& path)
{
    // Non-blocking also keeps the open itself from waiting for a carrier.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    termios2 t;
    // Both calls fail on something that is not a terminal, so a path to an ordinary file is
    // refused here.
    if (ioctl(fd, TIOCEXCL) != 0 || !getattr(fd, t)) {
        ::close(fd);
        return -1;
    }
    makeraw(t);
    t.c_cflag = (t.c_cflag & ~CSIZE) | CS8;
    if (!setattr(fd, t)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void serialdev_close(int fd)
{
    if (fd >= 0) {
        // The exclusive mark belongs to the terminal, not to this descriptor. While another
        // descriptor holds the device open, such as the 'keep' of pty_openpair, it would outlast
        // the close and block the next open.
        ioctl(fd, TIOCNXCL);
        ::close(fd);
    }
}

bool serialdev_setline(int fd, uint32_t rate, int parity, int stopbits, int databits)
{
    termios2 t;
    if (!getattr(fd, t) || rate == 0)
        return false;
    makeraw(t);
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    // Out-of-range sizes go to the nearest end: 9 becomes 8 and picks sizes[3], CS8.
    int size = databits < 5 ? 5 : databits > 8 ? 8 : databits;
    // The old size, parity, stop bits and both speed codes must go first, since the new ones are
    // combined in with OR. BOTHER, for output and again shifted for input, tells the kernel to
    // take the rate from the speed fields as a plain number.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= sizes[size - 5] | BOTHER | (BOTHER << IBSHIFT);
    // PARENB turns parity on and PARODD makes it odd. Any other value leaves parity off, as
    // cleared above.
    if (parity == 1)
        t.c_cflag |= PARENB | PARODD;
    else if (parity == 2)
        t.c_cflag |= PARENB;
    if (stopbits == 2)
        t.c_cflag |= CSTOPB;
    t.c_ispeed = t.c_ospeed = rate;
    return setattr(fd, t);
}

uint32_t serialdev_rate(int fd)
{
    termios2 t;
    return getattr(fd, t) ? t.c_ospeed : 0;
}

// Changes this one line and leaves the others, such as request-to-send, alone.
void serialdev_setdtr(int fd, bool on)
{
    int bit = TIOCM_DTR;
    ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bit);
}

bool serialdev_carrier(int fd)
{
    int lines = 0;
    if (ioctl(fd, TIOCMGET, &lines) != 0)
        return true;    // no modem lines: a pseudo-terminal
    return (lines & TIOCM_CAR) != 0;
}

bool serialdev_haslines(int fd)
{
    int lines = 0;
    return ioctl(fd, TIOCMGET, &lines) == 0;
}

void serialdev_purge(int fd, bool input, bool output)
{
    if (input || output)
        ioctl(fd, TCFLSH, input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH);
}

long serialdev_read(int fd, void* buf, size_t n)
{
    ssize_t r = ::read(fd, buf, n);
    if (r >= 0)
        return r;   // a raw terminal reads 0 when nothing waits
    // Nothing to read, or an interrupted call, is no failure; the caller just tries again later.
    return errno == EAGAIN || errno == EINTR ? 0 : -1;
}

long serialdev_write(int fd, const void* buf, size_t n)
{
    ssize_t r = ::write(fd, buf, n);
    if (r >= 0)
        return r;
    return errno == EAGAIN || errno == EINTR ? 0 : -1;
}

int waker_create()
{
    return eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

// Adds to the eventfd's counter, so several sets before a take make one wake. The kernel wants
// exactly eight bytes.
void waker_set(int w)
{
    uint64_t one = 1;
    [[maybe_unused]] ssize_t r = ::write(w, &one, sizeof one);
}

// Reading puts the counter back to 0. The descriptor does not block, so taking an unset waker
// returns at once.
void waker_take(int w)
{
    uint64_t v;
    [[maybe_unused]] ssize_t r = ::read(w, &v, sizeof v);
}

void waker_destroy(int w)
{
    if (w >= 0)
        ::close(w);
}

bool serialdev_wait(int waker, int count, const int* fds, const int* want, int* ready, int timeout_ms)
{
    pollfd p[SERIALDEV_MAXWAIT + 1];
    // Entries of 'ready' beyond the limit are not filled.
    if (count > SERIALDEV_MAXWAIT)
        count = SERIALDEV_MAXWAIT;
    // The waker has slot 0, so device i is in slot i + 1.
    p[0] = {waker, POLLIN, 0};
    for (int i = 0; i < count; ++i)
        p[i + 1] = {fds[i], (short)(((want[i] & 1) ? POLLIN : 0) | ((want[i] & 2) ? POLLOUT : 0)), 0};
    int n = poll(p, (nfds_t)count + 1, timeout_ms);
    for (int i = 0; i < count; ++i) {
        // After a timeout or an interrupted poll every device reads as not ready, and the result
        // is false.
        short r = n > 0 ? p[i + 1].revents : 0;
        // Poll reports hang-ups and errors unasked, so bit 4 can come with want 0. Data still
        // waiting at a hang-up gives 1 + 4 = 5.
        ready[i] = ((r & POLLIN) ? 1 : 0) | ((r & POLLOUT) ? 2 : 0) | ((r & (POLLHUP | POLLERR | POLLNVAL)) ? 4 : 0);
    }
    bool woken = n > 0 && (p[0].revents & POLLIN);
    if (woken)
        waker_take(waker);
    return woken;
}

bool pty_openpair(int* master, std::string* path, int* keep)
{
    int m = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m < 0)
        return false;
    char name[128];
    // The device side can be opened only after it is granted and unlocked.
    if (grantpt(m) != 0 || unlockpt(m) != 0 || ptsname_r(m, name, sizeof name) != 0) {
        ::close(m);
        return false;
    }
    int s = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios2 t;
    if (s < 0 || !getattr(s, t)) {
        if (s >= 0)
            ::close(s);
        ::close(m);
        return false;
    }
    makeraw(t);
    t.c_cflag = (t.c_cflag & ~CSIZE) | CS8;
    setattr(s, t);
    *master = m;
    *path = name;
    *keep = s;
    return true;
}

} // namespace plat
