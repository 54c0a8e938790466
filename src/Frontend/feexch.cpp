// The custom team exchange between linked machines.
#include "Frontend/feexch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Frontend/feaddr.h"
#include "Frontend/fecustom.h"
#include "Frontend/fedialog.h"
#include "Frontend/ferate.h"
#include "Frontend/fesettings.h"
#include "Frontend/fetrace.h"
#include "Frontend/screens/teamchoice.h"
#include "cmn/memcopy.h"
#include "database/fcdb.h"
#include "database/loadsave.h"
#include "netgame/comm.h"
#include "platform/clock.h"
#include "system/ctrl.h"
#include "system/inputsvc.h"
#include "system/linksvc.h"

LobbyTeamOffer FE_lobbyTeams[FE_LOBBYTEAMS];
uint32_t FE_lobbyTeamCount;
uint32_t FE_linkIndex;
uint32_t FE_customTeamsTaken;

namespace {

// A local custom team kept while received teams take its id.
struct KeptTeam {
    int valid;
    TeamView team;
    TeamSheet sheet;
    PlayerView players[FCDB_SQUADMAX];
};
KeptTeam kept[2];

// The guest's own set-up record while the host's is in use.
uint8_t keptsetup[FE_SETUPBYTES];
uint32_t setupkept;

// The running transfer, read by the progress callbacks.
struct Transfer {
    uint8_t* data;              // null: synchronisation points only
    int done, total;
    int sending;
    int result;                 // the callback's last answer
} transfer;

// Both blocks of a match, sent as one.
struct __attribute__((packed)) BlockPair {
    TeamTransferBlock side[2];
};
static_assert(sizeof(BlockPair) == 3856);
BlockPair blocks;

int ishost()
{
    return svc_command(COMM_ISHOST, nullptr, 0) != 0;
}

// The machines besides the host, at most three.
int guests()
{
    return std::clamp(svc_machinecount() - 1, 0, FE_LOBBYTEAMS - 1);
}

void syncpoint()
{
    if (linkservices.COMM_syncpoint)
        linkservices.COMM_syncpoint();
}

void sendblock(const void* data, int size)
{
    if (linkservices.COMM_sendblock)
        linkservices.COMM_sendblock(data, size);
}

int receiveblock(void* buffer, int size)
{
    return linkservices.COMM_receiveblock ? linkservices.COMM_receiveblock(buffer, size) : 0;
}

int percent()
{
    if (!svc_isnetgame())
        return -1;
    return transfer.total > 0 ? (int)((int64_t)transfer.done * 100 / transfer.total) : 100;
}

int sendstep()
{
    const int chunk = std::min(FE_CHUNKMAX, transfer.total - transfer.done);
    if (chunk > 0 && transfer.data)
        sendblock(transfer.data + transfer.done, chunk);
    syncpoint();
    transfer.done += std::max(chunk, 0);
    return percent();
}

int receivestep()
{
    const int chunk = std::min(FE_CHUNKMAX, transfer.total - transfer.done);
    if (chunk > 0 && receiveblock(transfer.data + transfer.done, chunk) != chunk)
        return -1;
    syncpoint();
    transfer.done += std::max(chunk, 0);
    return percent();
}

int progress()
{
    transfer.result = transfer.sending ? sendstep() : receivestep();
    return transfer.result;
}

// The dialog runs the chunks; where no dialog can be drawn (it answers at
// once) the rest runs here, so the machines stay in step either way.
void runtransfer(int textId)
{
    transfer.result = transfer.total > 0 ? 0 : 100;
    if (transfer.result == 0) {
        FE_setDialogProgress(progress);
        FE_showStringDialog(textId, DLG_PROGRESS);
        FE_setDialogProgress(nullptr);
    }
    while (transfer.result >= 0 && transfer.result < 100)
        progress();
}

void keepteam(KeptTeam& k, int id)
{
    memset(&k, 0, sizeof k);
    if (!FCDB_getTeam(&k.team, id))
        return;
    k.valid = 1;
    TMNG_autoPickTeam(&k.sheet, id, 0);
    for (int i = 0; i < std::min<int>(k.team.squadCount, FCDB_SQUADMAX); i++)
        FCDB_getPlayer(&k.players[i], k.team.squad[i]);
}

void putbackteam(KeptTeam& k, int id)
{
    if (!k.valid)
        return;
    for (int i = 0; i < std::min<int>(k.team.squadCount, FCDB_SQUADMAX); i++)
        if (k.players[i].id)
            FCDB_putPlayer(&k.players[i], k.team.squad[i]);
    FCDB_putTeam(&k.team, id);
    TMNG_packTeamSheet(&k.sheet, id);
    k.valid = 0;
}

void exchangesetup()
{
    uint8_t* setup = FE_modeSettings(MODESET_FRIENDLY)->bytes;
    if (ishost()) {
        sendblock(setup, FE_SETUPBYTES);
        return;
    }
    memcpy(keptsetup, setup, sizeof keptsetup);
    setupkept = 1;
    uint8_t received[FE_SETUPBYTES];
    if (receiveblock(received, sizeof received) == (int)sizeof received)
        memcpy(setup, received, sizeof received);
}

uint16_t word(const uint8_t* p)
{
    return (uint16_t)getle(p, 2);
}

// The host gathers one offer a machine, then hands the table to all.
void exchangeoffers()
{
    LobbyTeamOffer own = FE_ownOffer();
    if (!ishost()) {
        sendblock(&own, sizeof own);
        uint8_t count[4] = {};
        LobbyTeamOffer table[FE_LOBBYTEAMS] = {};
        receiveblock(count, sizeof count);
        receiveblock(table, sizeof table);
        FE_takeLobbyTable(table, getle(count, 4));
        return;
    }
    LobbyTeamOffer table[FE_LOBBYTEAMS] = {};
    int count = 0;
    table[0] = own;
    if (word(own.badge) != FE_NOOFFER)
        count = 1;
    for (int g = 0, n = guests(); g < n; g++) {
        LobbyTeamOffer offer = {};
        if (receiveblock(&offer, sizeof offer) == (int)sizeof offer && word(offer.badge) != FE_NOOFFER &&
            count < FE_LOBBYTEAMS)
            table[count++] = offer;
    }
    uint8_t countword[4];
    putle(countword, (uint32_t)count, 4);
    sendblock(countword, sizeof countword);
    sendblock(table, sizeof table);
    FE_takeLobbyTable(table, (uint32_t)count);
}

// "custom stored ID NAME": a received team under the id it plays as.
void tracestored(int id)
{
    TeamView team;
    char line[64];
    snprintf(line, sizeof line, "custom stored %d %s", id, FCDB_getTeam(&team, id) ? team.name : "(none)");
    FE_traceFigures(line);
}

// Each machine's verdict on the teams it took, gathered by the host and
// handed back to all: a guest that got a damaged block and a host that
// got one both have every machine leave, none waiting for the others.
int agreed(int whole)
{
    uint8_t verdict[4];
    if (!ishost()) {
        putle(verdict, whole ? 1 : 0, 4);
        sendblock(verdict, sizeof verdict);
        return receiveblock(verdict, sizeof verdict) == (int)sizeof verdict && getle(verdict, 4) == 1 && whole;
    }
    for (int g = 0, n = guests(); g < n; g++)
        if (receiveblock(verdict, sizeof verdict) != (int)sizeof verdict || getle(verdict, 4) != 1)
            whole = 0;
    putle(verdict, whole ? 1 : 0, 4);
    sendblock(verdict, sizeof verdict);
    return whole;
}

// A received team that did not arrive whole would break the lockstep: the
// machine says so and leaves the linked game.
void endlinkedgame()
{
    if (linkservices.COMM_endsession)
        linkservices.COMM_endsession();
    FE_showStringDialog(FE_STR_TEAMSDAMAGED, 1);
}

// What a machine plays, once the link has ended, in place of the lobby's
// custom team it chose: its own team 81 when it offered that team, else
// the database team the offered one is based on (or the first there is).
uint16_t unlinkedteam(uint16_t chosen, int host)
{
    const LobbyTeamOffer& e = FE_lobbyTeams[chosen - FE_CUSTOMFIRST];
    const uint32_t owner = word(e.owner);
    if (host ? owner == 0 : owner != 0 && owner == FE_linkIndex)
        return FE_CUSTOMFIRST;
    TeamView v;
    const uint16_t base = word(e.base);
    if (base > 0 && base < FE_CUSTOMFIRST && FCDB_getTeam(&v, base))
        return base;
    for (uint16_t id = 1; id < FE_CUSTOMFIRST; id++)
        if (FCDB_getTeam(&v, id))
            return id;
    return chosen;
}

// A player id of the old squad mapped to this machine's id (0 when the
// player is not in the stored squad).
uint16_t mapped(uint16_t old, const uint16_t* from, const uint16_t* to, int pairs)
{
    if (!old)
        return 0;
    for (int i = 0; i < pairs; i++)
        if (from[i] == old)
            return to[i];
    return 0;
}

void ended(char* text, size_t size)
{
    text[size - 1] = 0;
}

} // namespace

void FE_resetExchange()
{
    memset(FE_lobbyTeams, 0, sizeof FE_lobbyTeams);
    FE_lobbyTeamCount = 0;
    FE_linkIndex = 0;
    FE_customTeamsTaken = 0;
    memset(kept, 0, sizeof kept);
    setupkept = 0;
    transfer = Transfer{};
    CTRL_inputpause = 0;
    TEAMCHOICE_lobby = LobbyTeamTable{};
}

int FE_transferChunks(int size)
{
    return size > 0 ? (size + FE_CHUNKMAX - 1) / FE_CHUNKMAX : 0;
}

LobbyTeamOffer FE_ownOffer()
{
    LobbyTeamOffer o = {};
    putle(o.owner, FE_linkIndex, 2);
    putle(o.badge, FE_NOOFFER, 2);
    TeamView v;
    if (!LOADSAVE_isCustomTeamUsed(0) || !FCDB_getTeam(&v, FE_CUSTOMFIRST))
        return o;
    const SaveImage* image = LOADSAVE_getImage();
    putle(o.badge, (uint32_t)LOADSAVE_getCustomBadgeOwner(image, 0), 2);
    putle(o.base, (uint32_t)LOADSAVE_getCustomBadgeTeam(image, 0), 2);
    putle(o.rating, FE_rateTeam(FE_CUSTOMFIRST), 2);
    snprintf(o.name, sizeof o.name, "%.31s", v.name);
    return o;
}

void FE_takeLobbyTable(const LobbyTeamOffer* table, uint32_t count)
{
    FE_lobbyTeamCount = std::min<uint32_t>(count, FE_LOBBYTEAMS);
    memcpy(FE_lobbyTeams, table, sizeof FE_lobbyTeams);
    LobbyTeamTable& l = TEAMCHOICE_lobby;
    l.count = (int)FE_lobbyTeamCount;
    for (int k = 0; k < FE_LOBBYTEAMS; k++) {
        LobbyTeamOffer& o = FE_lobbyTeams[k];
        ended(o.name, sizeof o.name);
        const uint16_t badge = word(o.badge);
        l.entries[k].badge = badge < FE_CUSTOMBADGES ? badge : FE_NOBADGE;
        l.entries[k].baseTeam = word(o.base);
        l.entries[k].rating = word(o.rating);
        memcpy(l.entries[k].name, o.name, sizeof l.entries[k].name);
    }
    // "custom offers N: NAME, ..." in the trace: the teams a linked game's
    // team choice lists beside the database's.
    char line[32 + FE_LOBBYTEAMS * 36];
    int at = snprintf(line, sizeof line, "custom offers %u:", FE_lobbyTeamCount);
    for (uint32_t k = 0; k < FE_lobbyTeamCount && at < (int)sizeof line; k++)
        at += snprintf(line + at, sizeof line - at, "%s %u %s", k ? "," : "", FE_CUSTOMFIRST + k,
                       FE_lobbyTeams[k].name);
    FE_traceFigures(line);
}

void FE_exchangeCustomTeams()
{
    if (!svc_isnetgame())
        return;
    LOADSAVE_scanCustomTeams();
    FE_customTeamsTaken = 1;
    keepteam(kept[0], FE_CUSTOMFIRST);
    keepteam(kept[1], FE_CUSTOMFIRST + 1);
    syncpoint();
    exchangesetup();
    exchangeoffers();
}

void FE_restoreCustomTeams()
{
    if (setupkept) {
        memcpy(FE_modeSettings(MODESET_FRIENDLY)->bytes, keptsetup, sizeof keptsetup);
        setupkept = 0;
    }
    if (FE_customTeamsTaken) {
        putbackteam(kept[0], FE_CUSTOMFIRST);
        putbackteam(kept[1], FE_CUSTOMFIRST + 1);
        FE_customTeamsTaken = 0;
    }
}

int FE_sendWithProgress(const void* data, int size, int textId)
{
    if (data) {
        uint8_t check[4];
        putle(check, FE_tableCheck(data, (size_t)std::max(size, 0)), 4);
        sendblock(check, sizeof check);
    }
    transfer = Transfer{static_cast<uint8_t*>(const_cast<void*>(data)), 0, std::max(size, 0), 1, 0};
    runtransfer(textId);
    transfer.data = nullptr;
    return transfer.result >= 100;
}

void FE_sendNoTeams()
{
    uint8_t check[4];
    putle(check, FE_CHECKNONE, 4);
    sendblock(check, sizeof check);
}

int FE_receiveWithProgress(void* dest, int size, int textId)
{
    uint8_t check[4] = {};
    const int got = receiveblock(check, sizeof check);
    if (got == (int)sizeof check && getle(check, 4) == FE_CHECKNONE) {
        transfer = Transfer{};
        return 0;
    }
    transfer = Transfer{static_cast<uint8_t*>(dest), 0, dest ? std::max(size, 0) : 0, 0, 0};
    runtransfer(textId);
    transfer.data = nullptr;
    return got == (int)sizeof check && transfer.result >= 100 &&
           getle(check, 4) == FE_tableCheck(dest, (size_t)std::max(size, 0));
}

void FE_packTeamBlock(int team, uint16_t base, TeamTransferBlock* block)
{
    memset(block, 0, sizeof *block);
    putle(block->base, base, 2);
    TeamView v;
    memset(&v, 0, sizeof v);
    if (!FCDB_getTeam(&v, team))
        return;
    memcpy(block->team, &v, sizeof v);
    TeamSheet sheet;
    memset(&sheet, 0, sizeof sheet);
    TMNG_autoPickTeam(&sheet, team, 0);
    memcpy(block->sheet, &sheet, sizeof sheet);
    for (int i = 0; i < std::min<int>(v.squadCount, FCDB_SQUADMAX); i++) {
        PlayerView p;
        memset(&p, 0, sizeof p);
        FCDB_getPlayer(&p, v.squad[i]);
        memcpy(block->players[i], &p, sizeof p);
    }
}

int FE_storeReceivedTeam(const TeamTransferBlock* block, int t)
{
    const int id = FE_CUSTOMFIRST + t;
    TeamView own;
    if (t < 0 || t > 1 || !FCDB_getTeam(&own, id))
        return 0;
    TeamView team;
    TeamSheet sheet;
    memcpy(&team, block->team, sizeof team);
    memcpy(&sheet, block->sheet, sizeof sheet);
    ended(team.name, sizeof team.name);
    ended(team.shortCode, sizeof team.shortCode);
    ended(team.shortName, sizeof team.shortName);
    // No player past the block's 19, nor past this machine's squad.
    const int count = std::min({(int)team.squadCount, FCDB_SQUADMAX, (int)own.squadCount});
    uint16_t from[FCDB_SQUADMAX], to[FCDB_SQUADMAX];
    int pairs = 0;
    for (int i = 0; i < count; i++) {
        PlayerView probe;
        const uint16_t target = own.squad[i];
        if (!target || !FCDB_getPlayer(&probe, target))
            continue;
        PlayerView p;
        memcpy(&p, block->players[i], sizeof p);
        ended(p.surname, sizeof p.surname);
        p.id = target;
        if (!FCDB_putPlayer(&p, target))
            continue;
        from[pairs] = team.squad[i];
        to[pairs++] = target;
    }
    // The squad stays this machine's (the edited team record holds none).
    memcpy(team.squad, own.squad, sizeof team.squad);
    team.squadCount = own.squadCount;
    team.id = (uint16_t)id;
    for (FormationSheet& f : sheet.sheets)
        for (FormationPlace& p : f.places)
            p.playerId = mapped(p.playerId, from, to, pairs);
    for (uint16_t& r : sheet.roles)
        r = mapped(r, from, to, pairs);
    sheet.leftOut = mapped(sheet.leftOut, from, to, pairs);
    sheet.currentSheet = 0;
    sheet.teamId = (uint16_t)id;
    FCDB_putTeam(&team, id);
    TMNG_packTeamSheet(&sheet, id);
    return pairs;
}

int FE_importCustomTeams(uint16_t* home, uint16_t* away)
{
    if (!home || !away || !svc_isnetgame())
        return 0;
    uint16_t* chosen[2] = {home, away};
    const int host = ishost();
    int handled[2] = {0, 0}, whole = 1;
    const uint16_t picked[2] = {*home, *away};
    CTRL_inputpause = 1;
    syncpoint();
    const uint32_t began = plat::tickcount();
    memset(&blocks, 0, sizeof blocks);
    for (int side = 0; side < 2; side++) {
        const int k = *chosen[side] - FE_CUSTOMFIRST;
        if (k < 0 || k >= (int)std::min<uint32_t>(FE_lobbyTeamCount, FE_LOBBYTEAMS))
            continue;
        const LobbyTeamOffer& e = FE_lobbyTeams[k];
        const uint32_t owner = word(e.owner);
        TeamTransferBlock& b = blocks.side[side];
        if (owner == 0) {
            FE_packTeamBlock(FE_CUSTOMFIRST, word(e.base), &b);
        } else if (!host) {
            if (FE_linkIndex == owner) {
                FE_packTeamBlock(FE_CUSTOMFIRST, word(e.base), &b);
                FE_sendWithProgress(&b, sizeof b, FE_STR_SENDING);
            } else {
                FE_sendWithProgress(nullptr, sizeof b, FE_STR_WAITING);
            }
        } else {
            whole &= FE_receiveWithProgress(&b, sizeof b, FE_STR_RECEIVING);
        }
        *chosen[side] = (uint16_t)(FE_CUSTOMFIRST + side);
        handled[side] = 1;
    }
    const int count = handled[0] + handled[1];
    if (count) {
        // A host without whole teams sends none: every guest hears so from
        // the check alone.
        if (!host)
            whole = FE_receiveWithProgress(&blocks, sizeof blocks, FE_STR_RECEIVING);
        else if (whole)
            whole = FE_sendWithProgress(&blocks, sizeof blocks, FE_STR_SENDINGBOTH);
        else
            FE_sendNoTeams();
        whole = agreed(whole);
        if (whole) {
            FCDB_clearTable(FCDB_getTable(FCDB_TEDITPLAYERS));
            for (int side = 0; side < 2; side++)
                if (handled[side]) {
                    TEAMCHOICE_lobby.transferBase[side] = word(blocks.side[side].base);
                    FE_storeReceivedTeam(&blocks.side[side], side);
                    tracestored(FE_CUSTOMFIRST + side);
                }
        }
        // The wall time goes to the standard output, not the trace, which
        // stays alike run to run.
        printf("Kesto: custom teams transferred in %u ms (%s)\n", plat::tickcount() - began,
               whole ? "whole" : "damaged");
        fflush(stdout);
    }
    // Every machine meets the others once more before any leaves, so none
    // loses its link while another still waits on it.
    CTRL_inputpause = 0;
    syncpoint();
    if (!whole) {
        endlinkedgame();
        // Nothing was stored: the machine goes on alone with teams it has,
        // its own set-up record and custom teams put back.
        for (int side = 0; side < 2; side++)
            if (handled[side])
                *chosen[side] = unlinkedteam(picked[side], host);
        FE_restoreCustomTeams();
    }
    return count;
}
