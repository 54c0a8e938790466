// The serial-cable link: a port with no modem on it.  The open runs the
// modem attention sequence and refuses the port when a modem answers.
#include "cmn/serlink.h"

#include "cmn/capture.h"
#include "cmn/hayes.h"
#include "win/serial.h"

namespace {

// The callback travels as an integer in linkword[0], stored there by cableopen; zero means that no
// callback was given.
LINKNOTIFY notifyof(PKTCONN* c)
{
    return reinterpret_cast<LINKNOTIFY>(c->linkword[0]);
}

int cableopen(PKTCONN* c, LINKNOTIFY notify)
{
    // Cleared first, so that both failure returns below leave the connection marked down.
    c->serial.connected = 0;
    c->linkword[0] = reinterpret_cast<intptr_t>(notify);
    if (!seriallinkport(c))
        return 0;
    int port = c->serial.port;
    serialpurgerx(port);
    serialpurgetx(port);
    hayesabort = 0;
    // The test is the reverse of a modem link's: an answer means the wrong device, so the port
    // opened above is closed again before the open fails.
    if (modemattention(port)) {
        serialclose(port);
        return 0;
    }
    c->serial.connected = 1;
    return 1;
}

int cableclose(PKTCONN* c)
{
    c->serial.connected = 0;
    return 1;
}

// Bytes waiting are announced before the state is returned, so the callback runs inside the poll,
// on the caller's thread.
int cablepoll(PKTCONN* c)
{
    seriallinknotify(c);
    return c->serial.connected;
}

} // namespace

bool seriallinkport(PKTCONN* c)
{
    int port = c->serial.port;
    // The range is tested before serialopen, so an out-of-range number never reaches it.
    if (port < 0 || port >= SERIAL_PORTS || !serialopen(port)) {
        tracecapture(pkttracelevel, 1, "InvalidSerialPort", c, nullptr, 0, 0, 0);
        return false;
    }
    serialset(port, c->serial.speed, c->serial.parity, c->serial.stopbits, c->serial.databits);
    return true;
}

void seriallinknotify(PKTCONN* c)
{
    if (serialrxcount(c->serial.port) > 0 && notifyof(c))
        notifyof(c)(c);
}

int32_t seriallinktxspace(PKTCONN* c)
{
    return serialtxspace(c->serial.port);
}

int32_t seriallinkrxcount(PKTCONN* c)
{
    return serialrxcount(c->serial.port);
}

int32_t seriallinkread(PKTCONN* c, void* buffer, int32_t n)
{
    return serialread(c->serial.port, n < 0 ? -n : n, buffer);
}

int32_t seriallinkwrite(PKTCONN* c, const void* buffer, int32_t n)
{
    return serialwrite(c->serial.port, n, buffer);
}

// Filled by position, so the order must follow the fields of LinkOps; the last three slots stay
// null.
const LinkOps seriallinkops = {cableopen,         cableclose,     cablepoll,       seriallinktxspace,
                               seriallinkrxcount, seriallinkread, seriallinkwrite, 0, 0, 0};

int32_t openserialconnection(PKTCONN* conn, int32_t payload, int32_t windowbits)
{
    return openlinkconnection(conn, &seriallinkops, LINK_SERIAL, payload, windowbits);
}
