// The reliable packet layer: over a byte stream (serial cable, modem) or a
// datagram link (network service), an ordered, checked, acknowledged
// stream of packets of up to 250 bytes, with a sliding window of N - 1
// packets each way (N = 2^windowbits / 2), negative acknowledgements,
// resends, keep-alives, an activity time-out and an orderly close.
// Layer kind 0.
//
// Sequence numbers are 32-bit counters (the first data packet is 1) that
// travel as their low 7 bits; the receiver widens them against what it
// expects.  All buffers come from one work area sized at open.
#pragma once
#include <cstddef>
#include <cstdint>

#include "cmn/pktconn.h"

// The wire header, then L payload bytes.
struct __attribute__((packed)) ReliableHeader {
    uint8_t sync;           // 0xFE
    uint8_t length;         // L; 0 for a control packet
    uint8_t sequence;       // low 7 bits; control packets: the control code
    uint8_t ack;            // low 7 bits of the last sequence received in order
    uint8_t check[2];       // crc16 of the packet with these two bytes 0, high byte first
};
static_assert(sizeof(ReliableHeader) == 6);

// Control codes (L = 0): below 0x80 a negative acknowledgement asking for
// that sequence; these two:
enum : uint8_t { PKTCTL_KEEPALIVE = 0xFB, PKTCTL_CLOSE = 0xFF };

extern const PacketLayer reliablepacketlayer;

// Nonzero when connected; with a null connection the work-area size for
// the payload and window bits (on that link).
int32_t openpacketconnection(PKTCONN* conn, const LinkOps* ops, int32_t payload, int32_t windowbits);
// 1 when queued (and sent, or held for sending); 0 when no send buffer is
// free, the connection is not active or the payload is empty.
int sendpacket(PKTCONN* conn, const void* data, int32_t length);
// One tick's work; always 1.
int processconn(PKTCONN* conn);
// 1 when closed.
int closepacketconnection(PKTCONN* conn);

// Sent packets not yet acknowledged (0 when the connection is not set up).
int32_t packetsinflight(PKTCONN* conn);

// The smallest value not below 'reference' whose low 7 bits are 'value'.
uint32_t widen(uint32_t reference, uint32_t value);

// Appends the connection's eight state lines to the text (a C string of
// 'size' bytes at most).
void dumppacketconnection(PKTCONN* conn, char* text, size_t size);
