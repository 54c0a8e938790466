// Serial devices over terminal descriptors: a real port or one end of a
// pseudo-terminal pair, opened raw, non-blocking and exclusive; line
// settings through termios; the modem lines where the device has them;
// a wake descriptor so one thread can wait on many devices at once; and
// pseudo-terminal pairs for tools and tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

// The device of serial port n (0-based): KESTO_COM<n+1>, else /dev/ttyS<n>.
std::string serialdev_path(int port);

// Opens the device read-write, non-blocking, exclusive, raw and without
// making it the controlling terminal; -1 when it cannot be opened.
int serialdev_open(const std::string& path);
void serialdev_close(int fd);

// Line settings: rate in bits a second; parity 0 none, 1 odd, 2 even; one
// or two stop bits; 5..8 data bits.  Other rates than the standard ones
// are asked for where the device allows.  False when refused.
bool serialdev_setline(int fd, uint32_t rate, int parity, int stopbits, int databits);
// The rate the device reports (0 when unknown).
uint32_t serialdev_rate(int fd);

// Data-terminal-ready; carrier detect.  A device without modem lines
// (a pseudo-terminal) ignores DTR and counts carrier as present.
void serialdev_setdtr(int fd, bool on);
bool serialdev_carrier(int fd);
// Whether the device has modem lines (a real port; a pseudo-terminal has
// none, and no line either: it takes bytes as fast as they come).
bool serialdev_haslines(int fd);

// Throws away what waits for reading / writing.
void serialdev_purge(int fd, bool input, bool output);

// Non-blocking transfers: bytes moved, 0 when none can move now, -1 on
// failure (the device went away).
long serialdev_read(int fd, void* buf, size_t n);
long serialdev_write(int fd, const void* buf, size_t n);

// A wake descriptor: set from any thread, taken by the waiting thread.
int waker_create();
void waker_set(int w);
void waker_take(int w);
void waker_destroy(int w);

// Waits up to timeout_ms (-1: no limit) until the waker is set or a device
// is ready for what it asks (want bits 1 read, 2 write); fills 'ready'
// with the same bits (4: hung up or failed).  Result: whether the waker
// was set (it is taken).
constexpr int SERIALDEV_MAXWAIT = 32;
bool serialdev_wait(int waker, int count, const int* fds, const int* want, int* ready, int timeout_ms);

// A pseudo-terminal pair: the master descriptor (non-blocking, the device
// side raw) and the device path.  'keep' gets a descriptor of the device
// side held open, so the master never sees a hang-up while no user has
// the device open (close it when done).  False when the system refuses.
bool pty_openpair(int* master, std::string* path, int* keep);

} // namespace plat
