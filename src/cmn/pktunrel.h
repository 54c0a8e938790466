// The unreliable packet layer: packets framed and checked over the same
// links as the reliable layer, without sequence numbers, acknowledgements
// or resends; a packet arrives intact or not at all.  Link openers choose
// it with window bits -1.  Layer kind 5.
#pragma once
#include <cstdint>

#include "cmn/pktconn.h"

// The wire header, then L payload bytes.
struct __attribute__((packed)) UnreliableHeader {
    uint8_t sync;           // 0xFE
    uint8_t length;         // 1..250 data; 0 keep-alive; 0xFF close
    uint8_t check[2];       // crc16 of the packet with these two bytes 0, high byte first
};
static_assert(sizeof(UnreliableHeader) == 4);

constexpr uint8_t UNRELIABLE_CLOSE = 0xFF;

extern const PacketLayer unreliablepacketlayer;

// As the reliable layer's: nonzero when connected; a null connection gives
// the work-area size.
int32_t openunreliableconnection(PKTCONN* conn, const LinkOps* ops, int32_t payload, int32_t windowbits);
// 1 when a packet was built (whether the link took it is not known);
// 0 for an empty payload or a connection that is not active.
int sendunreliablepacket(PKTCONN* conn, const void* data, int32_t length);
int processunreliableconn(PKTCONN* conn);
int closeunreliableconnection(PKTCONN* conn);
