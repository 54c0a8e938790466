// The IPX transport: tagged datagrams (a 32-bit big-endian tag and up to
// 280 bytes) on a socket with its own receive thread and 256 queued
// buffers, and service advertising on the SAP socket 0x452 (server type
// 0x08BE) with discovery of the games advertised.  On this platform the
// datagrams travel as UDP datagrams (platform/udp.h): network number 0,
// the node is the IPv4 address and two zero bytes, a socket number is the
// UDP port, and the SAP socket is port 1106.  Layouts and tags are those
// of IPX byte for byte.
#pragma once
#include <cstdint>

#include "cmn/net.h"

constexpr uint16_t IPX_SAPSOCKET = 0x452;
constexpr uint16_t IPX_SERVERTYPE = 0x08BE;
constexpr int32_t IPX_MAXDATA = 280;            // after the tag
constexpr int32_t IPX_DATAGRAM = 284;
constexpr int IPX_BUFFERS = 256;
constexpr int32_t IPX_ADVERTISEMS = 60000;
constexpr int32_t IPX_FIRSTADVERTISEMS = 4;

// SAP layouts (big-endian).
struct __attribute__((packed)) SAPQUERY {
    uint8_t type[2];            // 1 general, 3 nearest
    uint8_t servertype[2];
};
struct __attribute__((packed)) SAPENTRY {
    uint8_t servertype[2];
    char name[48];
    uint8_t network[4];
    uint8_t node[6];
    uint8_t socket[2];
    uint8_t hops[2];
};
static_assert(sizeof(SAPQUERY) == 4);
static_assert(sizeof(SAPENTRY) == 64);
struct __attribute__((packed)) SAPRESPONSE {
    uint8_t type[2];            // 2 general
    SAPENTRY entry;
};
static_assert(sizeof(SAPRESPONSE) == 66);

// The protocol descriptor "DOS IPX compatible".
extern const NETPROTOCOL ipxprotocol;

// Once: checks that a socket can be made and adds the protocol (with the
// lobby) to the service layer's table.  The protocol identifier, or null
// without IPX.
const uint8_t* ipxregister();

NETSOCKET* ipxopensocket(uint16_t port, void* arg, NETRECVFN callback);
void ipxclosesocket(NETSOCKET* s);
// No address: a broadcast on the socket's own number.  True when the whole
// datagram went out.
int WINIPXSend(NETSOCKET* s, const NETADDR* to, uint32_t tag, const void* data, int32_t length);
// The receive rule: the first queued datagram that carries another tag
// than *tag, or *tag from 'from' (null: anyone).  Copies tag, sender and
// payload; the payload's length (0 when none: *tag is then 0).  A payload
// longer than 'size' is dropped whole.
int32_t WINIPXRecv(NETSOCKET* s, const NETADDR* from, uint32_t* tag, void* buffer, int32_t size, NETADDR* sender);
// Discards queued datagrams with the tag from the address (null: anyone).
void WINIPXFlush(NETSOCKET* s, const NETADDR* from, uint32_t tag);
int32_t ipxdatawaiting(NETSOCKET* s);

int ipxadvertisestart(NETSOCKET* s, const char* name);
void ipxadvertisestop(NETSOCKET* s);
int ipxdiscoverystart(NETSOCKET* s, const char* name);
void ipxdiscoverystop(NETSOCKET* s);

// Counters (tests, fuzzing): datagrams dropped for being short, tag 0,
// too long for a reader, and SAP packets refused.
struct IPXCOUNTS {
    uint32_t received, dropped, toolong, sapqueries, sapanswers, sapbad, broadcasts;
};
IPXCOUNTS ipxcounts(NETSOCKET* s);
// The advertiser's counters (of the running advertisement).
IPXCOUNTS ipxadvertcounts();

// What the receive thread does with one datagram (fuzzing drives it
// directly): from is the sender.
void ipxdeliver(NETSOCKET* s, const uint8_t* data, int32_t length, const NETADDR* from);
// What the advertiser does with one SAP query from 'from'; 1 when answered.
int ipxsapquery(const uint8_t* data, int32_t length, const NETADDR* from);
// What discovery does with a SAP response on the game socket: the number
// of 'srv' queries sent.
int ipxsapresponse(NETSOCKET* s, const uint8_t* data, int32_t length);

// The UDP form of an address.
void ipxaddrfromip(NETADDR* out, const uint8_t ip[4], uint16_t port);
uint16_t ipxsocketof(const NETADDR* a);
