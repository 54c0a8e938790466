// How the session reaches its links: one narrow seam a link kind, filled
// in SETUP_bindservices by the links that are built (tests fill them with
// the in-memory link).  An entry left null means that link is not there:
// opening it fails and says so in the log.
//
// Each opener gets a machine's connection with the session's hooks and
// work area in place, and the link's own fields filled (serial: port,
// speed code 13, no parity, one stop bit, 8 data bits; modem: the same and
// the TAPI line, and the dial number on the host, empty to answer; network:
// the peer's address); it picks its LinkOps and calls openlinkconnection
// with the payload and window bits given.  Its result is the open's.
#pragma once
#include <cstdint>

#include "cmn/pktconn.h"

struct CommLinks {
    // Serial cable.
    int32_t (*openserial)(PKTCONN* conn, int32_t payload, int32_t windowbits);
    // Modem over a TAPI line.
    int32_t (*openmodem)(PKTCONN* conn, int32_t payload, int32_t windowbits);
    const char* (*modemlinename)(int line);         // command 32: null past the last line
    // Network: the service, started by the open (nonzero: it runs) and
    // closed by the close; each player's connection through it; the
    // program's start-up and shutdown of the network side; on the host,
    // reopening the lobby game after a lost machine.
    int32_t (*startservice)();
    void (*closeservice)();
    int32_t (*opennet)(PKTCONN* conn, int32_t payload, int32_t windowbits);
    void (*netstartup)();
    void (*netshutdown)();
    void (*reopengame)();
};
extern CommLinks commlinks;
