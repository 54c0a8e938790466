// The front end's network operations over the session: starting a link,
// the modem and cable connects, lobby games (list, host, join, close), the
// players' name exchange, text and blocks.
#include "netgame/commops.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "cmn/memcopy.h"
#include "cmn/memstd.h"
#include "cmn/netstats.h"
#include "cmn/ticks.h"
#include "netgame/commnetw.h"
#include "netgame/commstate.h"

namespace {

// Turns the front end's actions into sequences of COMM_command and lobby calls on the calling
// thread's session. COMM_startlink chooses and prepares a link; over a network link games are then
// listed, hosted or joined, and over a modem or cable the connect functions reach the other
// machine. Afterwards the host passes the players' names round through COMM_exchangenames, and
// text and blocks travel as messages and data. The modem table is kept per thread, the rest in the
// session and its CommNet, whose flags tell the front end of joined players and changed lists.
constexpr uint32_t JOINNOW = 0x4A4E6F77;    // the bytes "woNJ"

// A modem line table and the dial number, per session.
struct ModemSide {
    CommModemLine line[COMM_MODEMLINES];
    int count;
    // A position in the table above; the number the modem command wants is in that entry's index.
    int selected;
};
thread_local ModemSide t_modem;

// A connect's end: a failure closes the link and forgets the connect;
// Escape gives 6.
int connectresult(CommSession* s, int linked)
{
    if (linked) {
        // These links join just two machines, this one and the other end.
        s->machinecount = 2;
        return COMM_CONNECTED;
    }
    COMM_command(COMM_CLOSE, nullptr, 0);
    s->machinecount = 0;
    s->wasconnected = 0;
    commnetof(s)->playerjoined = 0;
    if (COMM_iscancelled()) {
        // Cleared once reported, so the next connect does not end as cancelled because of this
        // one.
        COMM_clearcancel();
        return COMM_CONNECT_CANCELLED;
    }
    return COMM_CONNECT_FAILED;
}

int startnetwork(CommSession* s, CommNet* n)
{
    COMM_command(COMM_SETLINK, nullptr, COMM_LINK_NETWORK);
    if (s->linked)
        return COMM_LINK_READY;
    // The service count is tested as well, because COMMNETW_hostgame also answers 1 when it has
    // nothing left to do or no service ran.
    if (COMMNETW_hostgame() == COMM_NO_SERVICE || n->servicecount == 0)
        return COMM_NO_SERVICE;
    // Closed first so that the open starts the service afresh with the first entry.
    COMM_command(COMM_CLOSE, nullptr, 0);
    n->serviceselected = 0;
    return COMM_command(COMM_OPEN, nullptr, 0) ? COMM_LINK_READY : COMM_LINK_FAILED;
}

int startmodem()
{
    COMM_command(COMM_SETLINK, nullptr, COMM_LINK_MODEM);
    ModemSide& m = t_modem;
    m.count = 0;
    char name[128];
    // The first line number without a name ends the search; 256 bounds it in any case. Names
    // beyond the table's size are read but not kept.
    for (int line = 0; line < 256 && COMM_command(COMM_MODEMNAME, name, line); line++) {
        if (m.count == COMM_MODEMLINES)
            continue;
        commcopytext(m.line[m.count].name, sizeof m.line[m.count].name, name);
        m.line[m.count].index = line;
        m.count++;
    }
    if (m.count == 0)
        return COMM_NO_MODEM;
    // Must follow the count, since COMM_selectline ignores a line outside the table.
    COMM_selectline(0);
    return COMM_LINK_READY;
}

// Players of a game, gathered by the lobby's callback.
thread_local NetPlayerList* t_players;

int gatherplayer(NETSERVICE*, const NetPlayerEntry* p, int32_t, int32_t)
{
    NetPlayerList* l = t_players;
    if (l->count >= COMM_NETPLAYERS)
        return 0;
    NetPlayerEntry& e = l->player[l->count++];
    e = *p;
    // Entries come from the lobby and may lack a terminator; uniquename compares them as strings.
    e.name[sizeof e.name - 1] = 0;
    e.id[sizeof e.id - 1] = 0;
    return 1;
}

void fetchplayers(CommNet* n, const NETADDR* server, NetPlayerList* out)
{
    out->count = 0;
    // The callback has no argument for its target, so the list is handed over through this
    // thread's pointer, which is valid only during the call.
    t_players = out;
    NET_getplayers(&n->service, server, gatherplayer);
    t_players = nullptr;
}

// The local name made unique among the players: "ann" beside "Ann" is
// "ann 1", then "ann 2".
void uniquename(CommNet* n, const NetPlayerList& players)
{
    char candidate[sizeof n->lobbyname];
    commcopytext(candidate, sizeof candidate, n->name);
    // At most 33 names are tried, the plain one and 32 numbered ones, which is one more than a
    // list can hold players.
    for (int k = 1, clash = 1; clash && k <= COMM_NETPLAYERS + 1;) {
        clash = 0;
        for (int i = 0; i < players.count && !clash; i++)
            clash = strcasecmp(players.player[i].name, candidate) == 0;
        if (clash) {
            char suffix[16];
            snprintf(suffix, sizeof suffix, " %d", k++);
            // Each try starts again from the plain name, so "ann 1" is followed by "ann 2" and not
            // by "ann 1 2".
            commcopytext(candidate, sizeof candidate, n->name);
            const size_t at = strlen(candidate);
            commcopytext(candidate + at, sizeof candidate - at, suffix);
        }
    }
    // Done before the link is reopened: the service is started with lobbyname, so a later change
    // would miss it.
    commcopytext(n->name, sizeof n->name, candidate);
    commcopytext(n->lobbyname, sizeof n->lobbyname, candidate);
}

// The front end's game n, or null.
CommGame* listedgame(CommNet* n, int index)
{
    if (index < 0 || index >= std::min(COMM_LISTED, qlength(&n->currentgames)))
        return nullptr;
    return static_cast<CommGame*>(qfindindex(&n->currentgames, index));
}

// Equal names in the front end's table get a digit: "Game", "Game1".
void distinctnames(CommGameEntry* table, int count)
{
    for (int i = 0; i < count; i++) {
        char next = '1';
        for (int j = i + 1; j < count; j++) {
            // Nameless entries are left alike. Three times "Game" becomes "Game", "Game1",
            // "Game2".
            if (!table[i].name[0] || strcmp(table[i].name, table[j].name) != 0)
                continue;
            // Leaves room for the digit and the terminator; a name that fills its field loses its
            // last character to the digit.
            const size_t at = std::min(strlen(table[j].name), sizeof table[j].name - 2);
            table[j].name[at] = next++;
            table[j].name[at + 1] = 0;
        }
    }
}

// The host's record: its own name first, then the connected machines' in
// number order.
void buildnames(CommSession* s, CommNet* n, CommNameRecord* r)
{
    *r = CommNameRecord{};
    // Numbers are stored byte by byte in a fixed order, so the record reads the same on every
    // machine.
    putle(r->mark, COMM_NAMEMARK, 4);
    auto put = [r](int i, const char* name, const char* id) {
        commcopytext(r->entry[i].name, sizeof r->entry[i].name, name);
        commcopytext(r->entry[i].id, sizeof r->entry[i].id, id);
    };
    put(0, n->lobbyname, n->lobbyid);
    int count = 1;
    // Held while the connected queue is walked, so no machine leaves it midway.
    CommLock l(s);
    for (QLINK* q = s->connected.head; q && count < 4; q = q->next, count++) {
        const NetPlayerEntry& p = reinterpret_cast<MACHINE*>(q)->player;
        char name[sizeof p.name], id[sizeof p.id];
        memcpy(name, p.name, sizeof name);
        memcpy(id, p.id, sizeof id);
        // A machine's name and id may fill their fields without a terminator, so they are ended in
        // copies before being used as text.
        name[sizeof name - 1] = 0;
        id[sizeof id - 1] = 0;
        put(count, name, id);
    }
    putle(r->count, (uint32_t)count, 4);
}

} // namespace

CommModemLine* COMM_modemlines()
{
    return t_modem.line;
}

int COMM_modemlinecount()
{
    return t_modem.count;
}

void COMM_selectline(int n)
{
    if (n < 0 || n >= t_modem.count)
        return;
    t_modem.selected = n;
    COMM_command(COMM_SETMODEM, nullptr, t_modem.line[n].index);
}

int COMM_startlink(int kind)
{
    CommSession* s = commsession();
    CommNet* n = commnetof(s);
    int result = COMM_LINK_READY;
    switch (kind) {
    case COMM_START_NETWORK: result = startnetwork(s, n); break;
    case COMM_START_MODEM: result = startmodem(); break;
    case COMM_START_SERIAL: COMM_command(COMM_SETLINK, nullptr, COMM_LINK_SERIAL); break;
    default: break;
    }
    // Runs whatever the result: play is started even when the link could not be made ready, and
    // the result alone tells the caller.
    COMM_setleavehook(COMM_leavehook);
    COMM_command(COMM_STARTPLAY, nullptr, 0);
    return result;
}

int COMM_listgames(CommGameEntry* table)
{
    CommNet* n = commnet();
    if (!n->running || !n->games)
        return 0;
    // The order matters: listening fills the new queue, the merge moves it into the current one,
    // and the table is read from there.
    COMMNETW_listen(n);
    COMMNETW_mergegames(n);
    return COMM_gametable(table);
}

int COMM_gametable(CommGameEntry* table)
{
    CommNet* n = commnet();
    int i = 0;
    for (QLINK* q = n->currentgames.head; q && i < COMM_LISTED; q = q->next, i++) {
        const CommGame* g = reinterpret_cast<const CommGame*>(q);
        CommGameEntry& e = table[i];
        memcpy(e.name, g->game.name, sizeof e.name);
        e.name[sizeof e.name - 1] = 0;
        // The row is also the index COMM_joinlobbygame expects; the next listing can give it to
        // another game.
        e.index = i;
        e.value = g->value;
    }
    distinctnames(table, i);
    // The length of the whole list, which can be more than the rows filled, so a caller must not
    // read the table by it alone.
    return qlength(&n->currentgames);
}

int COMM_hostlobbygame()
{
    CommSession* s = commsession();
    CommNet* n = commnetof(s);
    if (!n->running)
        return 0;
    s->hostrole = 1;
    const int keep = defaultmemclass.exchange(1);
    int r = NET_newgame(&n->service, &n->settings, COMM_lobbypassword(), COMMNETW_accept);
    defaultmemclass = keep;
    n->listchanged = 1;
    return r;
}

int COMM_joinlobbygame(int index)
{
    CommSession* s = commsession();
    CommNet* n = commnetof(s);
    CommGame* g = n->running ? listedgame(n, index) : nullptr;
    if (!g)
        return 0;
    // Copied, because the game's record belongs to the list and can be reused for another game.
    const NETADDR server = g->server;
    // The players are asked for before joining, since the own name must differ from theirs before
    // the service restarts with it.
    fetchplayers(n, &server, &n->players);
    uniquename(n, n->players);
    COMM_command(COMM_CLOSE, nullptr, 0);
    n->serviceselected = 0;
    COMM_command(COMM_OPEN, nullptr, 0);
    s->hostrole = 0;
    const int r = NET_setgame(&n->service, &server, COMM_lobbypassword());
    if (r <= 0)
        return r;
    // Now asks for the players of the joined game, without a server; the first entry is taken as
    // the host. All three steps must succeed, in this order, for the join to count.
    fetchplayers(n, nullptr, &n->players);
    if (n->players.count > 0 && commaddpending(s, &n->players.player[0]) && COMM_connectpending() > 0)
        return r;
    // The lobby took the player but the host's machine was never reached,
    // or never gave this one its number: a guest that called this joined
    // would wait on a host that counts it gone.  Leave the game (its host
    // frees the place) and answer as for no answer.
    commlog("COMM_joinlobbygame - NO CONNECTION TO THE HOST\n");
    COMM_reopenlink();
    return 0;
}

int COMM_closegame()
{
    CommSession* s = commsession();
    CommNet* n = commnetof(s);
    // Players accepted by the lobby but not yet pending must be counted as machines too.
    COMMNETW_takeaccepted(s);
    int machines;
    {
        // Held for the count only and released before COMM_connectpending runs.
        CommLock l(s);
        machines = qlength(&s->connected) + qlength(&s->pending);
    }
    if (!s->hostrole || !n->running || !machines)
        return 0;
    NET_shutgame(&n->service, 0);
    COMM_connectpending();
    return 1;
}

// Both ends read the record here, and a record of the wrong length or without its mark leaves
// table and count untouched. The table needs room for four entries.
int COMM_takenames(const void* block, int32_t length, CommNameEntry* table, int* count)
{
    CommNet* n = commnet();
    CommNameRecord r;
    if (!block || length != (int32_t)sizeof r) {
        n->counts.forgednames++;
        netstats_drop(NETDROP_TABLES);
        return 0;
    }
    memcpy(&r, block, sizeof r);
    if (getle(r.mark, 4) != COMM_NAMEMARK) {
        n->counts.forgednames++;
        netstats_drop(NETDROP_TABLES);
        return 0;
    }
    // The count comes from the network: 9 becomes 4, and 0xFFFFFFFF, read as -1, becomes 0.
    const int names = (int)std::clamp<int32_t>((int32_t)getle(r.count, 4), 0, 4);
    for (int i = 0; i < names; i++) {
        CommNameEntry& e = table[i];
        // Zeroed first, then copied one byte short of each field, so name and id end in a zero
        // whatever was sent.
        e = CommNameEntry{};
        memcpy(e.name, r.entry[i].name, sizeof e.name - 1);
        memcpy(e.id, r.entry[i].id, sizeof e.id - 1);
        e.index = i;
    }
    if (count)
        *count = names;
    return 1;
}

int COMM_exchangenames(CommNameEntry* table, int* count)
{
    CommSession* s = commsession();
    CommNet* n = commnetof(s);
    if (!s->initialised)
        return 0;
    // Closed machines are released and pending ones connected first, so that the host's record
    // shows the present players.
    commreleaseclosed(s);
    COMM_connectpending();
    if (s->hostrole) {
        // Reads and clears the mark in one step, so a change marked while the record is being
        // built is kept for the next call.
        if (!n->listchanged.exchange(0))
            return 0;
        CommNameRecord r;
        buildnames(s, n, &r);
        COMM_command(COMM_SENDDATA, &r, sizeof r);
        // The host reads back its own record, which gives it the same table as its guests.
        return COMM_takenames(&r, sizeof r, table, count);
    }
    CommNameRecord r;
    const int got = COMM_command(COMM_TAKEDATA, &r, sizeof r);
    // With no data waiting the answer is 0 and nothing is counted as forged.
    return got > 0 && COMM_takenames(&r, got, table, count);
}

void COMM_setgamename(const char* name)
{
    LobbyGameInfo& g = commnet()->settings;
    commcopytext(g.name, sizeof g.name, name ? name : "");
}

// The lobby gets the new name when the service is next started, which is when lobbyname is handed
// over.
void COMM_setplayername(const char* name)
{
    CommNet* n = commnet();
    commcopytext(n->name, sizeof n->name, name ? name : "");
    commcopytext(n->lobbyname, sizeof n->lobbyname, n->name);
    commtickid(n);
}

int COMM_sendjoinnow()
{
    return COMM_command(COMM_SENDRELAY, nullptr, (int)JOINNOW);
}

int COMM_connectdial()
{
    CommSession* s = commsession();
    char number[sizeof s->dialstring];
    memcpy(number, s->dialstring, sizeof number);
    COMM_command(COMM_SETMODEM, number, s->modemline);
    return connectresult(s, COMM_command(COMM_CONNECTHOST, nullptr, 0));
}

int COMM_connectanswer()
{
    CommSession* s = commsession();
    COMM_command(COMM_SETMODEM, nullptr, s->modemline);
    return connectresult(s, COMM_command(COMM_CONNECTGUEST, nullptr, 0));
}

int COMM_connecthost()
{
    return connectresult(commsession(), COMM_command(COMM_CONNECTHOST, nullptr, 0));
}

void COMM_sendtext(const char* text)
{
    // The length includes the terminator: "hi" goes out as 3 bytes.
    if (text)
        COMM_command(COMM_SENDMESSAGE, const_cast<char*>(text), (int)strlen(text) + 1);
}

int COMM_waitmessage(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = 0;
    // There is no time limit: the wait ends with a message, a lost link, an error or an abort.
    for (;;) {
        const int got = COMM_command(COMM_TAKEMESSAGE, buffer, size);
        if (got > 0) {
            // A message that fills the buffer gives its last byte to the terminator: with size 64
            // and 64 bytes got, byte 63 becomes 0.
            buffer[std::min(got, size - 1)] = 0;
            return 1;
        }
        // Nothing can come once the link is gone or aborted.
        if (!COMM_command(COMM_LINKED, nullptr, 0) || COMM_command(COMM_ERRORS, nullptr, 0) || COMM_isaborted())
            return 0;
        commstep();
    }
}

int COMM_syncpoint()
{
    COMM_command(COMM_SYNC, nullptr, 0);
    return 1;
}

void COMM_reopenlink()
{
    COMM_command(COMM_CLOSE, nullptr, 0);
    commnet()->serviceselected = 0;
    COMM_command(COMM_OPEN, nullptr, 0);
}

void COMM_sendblock(const void* data, int length)
{
    // Without a link the block is dropped and the caller is not told.
    if (COMM_command(COMM_LINKED, nullptr, 0))
        COMM_command(COMM_SENDDATA, const_cast<void*>(data), length);
}

int COMM_receiveblock(void* buffer, int size)
{
    if (!COMM_command(COMM_LINKED, nullptr, 0))
        return 0;
    return COMM_command(COMM_WAITDATA, buffer, size);
}

void COMM_setfirsthosting(int on)
{
    // Nonzero makes the next network start host its game again, as COMMNETW_hostgame clears the
    // flag when done.
    commnet()->firsthosting = on;
}

void COMM_markplayerlist()
{
    // On the host, the next COMM_exchangenames sends the names; a guest does not look at the mark.
    commnet()->listchanged = 1;
}

int COMM_playerjoined()
{
    return commnet()->playerjoined;
}

void COMM_clearplayerjoined()
{
    // The accept routine raises the flag again with the next player; until cleared here or by a
    // failed connect it stays up.
    commnet()->playerjoined = 0;
}

const NetPlayerList* COMM_netplayers()
{
    // Points at the live list, which COMM_joinlobbygame refills and stopping the service empties.
    return &commnet()->players;
}
