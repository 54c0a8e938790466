// Serial ports: up to 16 ports (0..15), each a device descriptor with a
// 512-byte receive ring and a 512-byte transmit ring that one port thread
// fills and drains.  Callers (the link layers, on the secondary timer and
// the game thread) only touch the rings, under the port lock.
//
// Port n is the device named by KESTO_COM<n+1> (a pseudo-terminal path or
// /dev/ttyUSB0), by default /dev/ttyS<n>.  The TAPI link registers the
// descriptor of a connected call with register(-1, fd).
#pragma once
#include <cstdint>

constexpr int SERIAL_PORTS = 16;
constexpr int SERIAL_RING = 512;

// The rate of a speed code: 0..15 index 300 .. 230400 (13 is 57600);
// larger values are the rate itself.
uint32_t serialrate(int32_t speed);

// Opens and registers the port's device when not open (a port outside
// 0..15 is fatal).  1 when the port is open afterwards.
int serialopen(int port);
// Registers an open descriptor in the slot (-1: the highest free slot).
// The slot, or -1 (slot taken or table full; the descriptor is then the
// caller's still).
int serialregister(int port, int fd);
// Line settings: speed code, parity (1 odd, 3 even, else none), stop code
// (1 two stop bits, else one), data code (bits - 5).  The port must be open.
void serialset(int port, int32_t speed, int32_t parity, int32_t stop, int32_t data);
int serialisopen(int port);
// Closes the port (its descriptor too) once the port thread let it go.
void serialclose(int port);
void serialpurgerx(int port);
void serialpurgetx(int port);
void serialraisedtr(int port);
void serialdropdtr(int port);
int serialcarrier(int port);
int32_t serialrxcount(int port);
// Free transmit space.  A port on a device without a line (a pty) is
// paced at its set rate once serialset ran: the ring then empties no
// faster than the line would carry it.
int32_t serialtxspace(int port);
// Copies up to n waiting bytes without taking them.
int32_t serialpeek(int port, int32_t n, void* buffer);
// Takes up to n bytes.
int32_t serialread(int port, int32_t n, void* buffer);
// Takes n bytes only when n wait; else 0.
int32_t serialreadavail(int port, int32_t n, void* buffer);
// Waits until n bytes wait (yielding), then takes them; 0 for n above the
// ring's size or when the port is not open, which could never be met.
int32_t serialreadwait(int port, int32_t n, void* buffer);
// Waits (yielding) until n bytes wait or 'ticks' raw ticks passed, then
// takes what there is, up to n.  n above 512 is fatal.
int32_t waitserialin(int port, int32_t n, void* buffer, uint32_t ticks);
// Moves bytes between the rings and the device on the calling thread, as
// the port thread would: what a caller waits for does not wait on that
// thread being run.
void serialpump(int port);
// Appends n bytes when they fit: n, else 0 (nothing written).
int32_t serialwrite(int port, int32_t n, const void* buffer);

// The device's rate as it reports it (tests, 0 when not open).
uint32_t serialdevicerate(int port);
// Ports open; whether the port thread runs.
int serialportsopen();
int serialthreadrunning();
