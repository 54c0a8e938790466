// The serial-cable link (LinkOps) and its opener (link kind 3), and the
// parts every link over a serial port shares (the Hayes and TAPI links
// use them too).
#pragma once
#include <cstdint>

#include "cmn/pktconn.h"

extern const LinkOps seriallinkops;
int32_t openserialconnection(PKTCONN* conn, int32_t payload, int32_t windowbits);

// Opens and sets the connection's port (an invalid or unopenable port:
// traced "InvalidSerialPort", false).
bool seriallinkport(PKTCONN* conn);
// Calls the receive notify (linkword 0) when bytes wait on the port.
void seriallinknotify(PKTCONN* conn);
int32_t seriallinktxspace(PKTCONN* conn);
int32_t seriallinkrxcount(PKTCONN* conn);
// A negative count reads its size.
int32_t seriallinkread(PKTCONN* conn, void* buffer, int32_t n);
int32_t seriallinkwrite(PKTCONN* conn, const void* buffer, int32_t n);
