// Preparing the match the front end leaves for.
#include "Frontend/feprepare.h"

#include "Frontend/fesession.h"
#include "Frontend/fesettings.h"
#include "Frontend/festate.h"
#include "Frontend/fetrace.h"
#include "database/fcdb.h"
#include "database/fcdbstat.h"
#include "database/fcdbview.h"
#include "database/loadsave.h"
#include "database/season.h"
#include "database/tourncompact.h"
#include "database/tournmatch.h"
#include "system/arena.h"
#include "system/inputsvc.h"
#include "system/matchset.h"
#include "system/rand.h"
#include "system/shellsvc.h"

FeKits fekits;

namespace {

constexpr int FRIENDLYKIND = 0, PRACTICEKIND = 2, LINKEDKIND = 23;

// The kept edited tables: they outlive the front end's memory, which the
// match's run drops, and come back when it opens again.
uint8_t keptteams[4 + FCDB_DEFEDITTEAMS * FCDB_EDITTEAMSIZE];
uint8_t keptplayers[4 + FCDB_DEFEDITPLAYERS * FCDB_EDITPLAYERSIZE];

void keeptable(int number, uint8_t* buffer, uint32_t room, const void** kept, uint32_t* size, uint8_t* has)
{
    const FcdbTable* t = FCDB_getTable(number);
    const uint32_t n = t && t->count ? FCDB_saveTable(number, buffer, room) : 0;
    *has = n ? 1 : 0;
    *kept = n ? buffer : nullptr;
    *size = n;
}

// A one-match competition of the kind between the friendly's teams, in a
// block of its own freed once the match is prepared.
void preparesingle(int kind)
{
    auto* c = (Competition*)ARENA_reservememadrz("CustomCup", (int32_t)sizeof(Competition), 0);
    if (!c)
        return;
    FE_setCompetitionSlot(1, c);
    FE_selectCompetition(1);
    CompetitionSetup s{};
    s.kind = (uint8_t)kind;
    s.userCount = 2;
    s.userTeams[0] = feseason.friendlyTeams[0];
    s.userTeams[1] = feseason.friendlyTeams[1];
    for (uint32_t& seed : s.seeds)
        seed = RAND_next();
    if (TOURN_create(c, &s)) {
        if (kind == PRACTICEKIND)
            c->prepared = 0;
        TOURN_prepareMatch(c);
    }
    ARENA_purgememadr(c);
    FE_setCompetitionSlot(1, nullptr);
    FE_setMatchTeams(s.userTeams[0], s.userTeams[1]);
    FCDB_freeStats();
}

void freeslot(int slot)
{
    if (Competition* c = FE_getCompetitionSlot(slot)) {
        ARENA_purgememadr(c);
        FE_setCompetitionSlot(slot, nullptr);
    }
}

} // namespace

void FE_prepareMatch()
{
    FE_storeMatchSettings();
    FE_copySettings(0);
    FeSeasonData& fe = feseason;
    keeptable(FCDB_TEDITTEAMS, keptteams, sizeof keptteams, &fe.keptEditedTeams, &fe.keptEditedTeamsSize,
              &fe.hasEditedTeams);
    keeptable(FCDB_TEDITPLAYERS, keptplayers, sizeof keptplayers, &fe.keptEditedPlayers, &fe.keptEditedPlayersSize,
              &fe.hasEditedPlayers);
    const int mode = FE_getGameMode();
    feselection.home = feselection.away = 0;
    switch (mode) {
    case GAMEMODE_FRIENDLY:
        FE_prepareFriendly();
        break;
    case GAMEMODE_PRACTICE:
        FE_preparePractice();
        break;
    case GAMEMODE_CUSTOMCUP:
    case GAMEMODE_SEASON:
        // As between any two match days: the competition saved as it
        // stands, then the match taken from it.
        LOADSAVE_autoSave();
        FE_prepareCompetitionMatch();
        break;
    default:
        break;
    }
    FE_tracePrepare(mode, feselection.home, feselection.away);
    FE_traceConditions((int)matchsettings.halflength, (int)matchsettings.weather, (int)matchsettings.dayornight);
}

// A linked game's friendly is the linked kind (23), whose match type is the
// 2 the link screens chose; the plain friendly's kind would make it 0.
void FE_prepareFriendly()
{
    preparesingle(svc_isnetgame() ? LINKEDKIND : FRIENDLYKIND);
}

void FE_preparePractice()
{
    preparesingle(PRACTICEKIND);
    MatchSettings& m = matchsettings;
    m.matchtype = 1;
    FE_keptGameOptions(2)->stadium = 31;
    m.refstrictness = 100;
    m.optionbits |= 1u << 1 | 1u << 3;
}

void FE_prepareCompetitionMatch()
{
    Competition* current = FE_getCompetition();
    const Fixture* f = current ? TOURN_getCurrentFixture(current) : nullptr;
    if (!f)
        return;
    const int home = f->home, away = f->away;
    const int mode = FE_getGameMode();
    if (mode == GAMEMODE_SEASON) {
        const uint8_t* settings = FE_modeSettings(MODESET_SEASON)->bytes;
        const int played = current == FE_getCompetitionSlot(0) ? 0 : 1;
        const int other = 1 - played;
        feseason.currentIsLeague = played == 0 ? 1 : 0;
        // The one played carries the settings; the unpacking after the
        // match knows which by the byte above.
        FE_selectCompetition(other);
        if (Competition* c = FE_getCompetitionSlot(other))
            TOURN_packCompact(c, nullptr, nullptr, 0, 0);
        FE_selectCompetition(played);
        TOURN_packCompact(current, nullptr, settings, TOURN_SETTINGSBYTES, 0);
        SEASON_pickCurrentCompetition();
    } else {
        TOURN_packCompact(current, nullptr, FE_modeSettings(MODESET_CUSTOMCUP)->bytes, TOURN_SETTINGSBYTES, 0);
    }
    Competition* c = FE_getCompetition();
    if (c) {
        c->prepared = 0;
        TOURN_prepareMatch(c);
        FE_keptGameOptions(2)->stadium = (int8_t)matchsettings.stadiumindex;
        matchsettings.weather = c->weather;
    }
    FE_setMatchTeams(home, away);
    if (mode == GAMEMODE_SEASON)
        freeslot(0);
    freeslot(1);
    FCDB_freeStats();
}

void FE_setMatchTeams(int home, int away)
{
    feselection.home = (uint16_t)home;
    feselection.away = (uint16_t)away;
    fekits = FeKits{};
    TeamView views[2];
    const int found = FCDB_getTeam(&views[0], home) && FCDB_getTeam(&views[1], away);
    if (found)
        FCDB_resolveKitClash(&views[0], &views[1], &fekits.home, &fekits.away, nullptr, nullptr, &fekits.random);
    if (shellservices.AEV_setbeforematchbyte) {
        shellservices.AEV_setbeforematchbyte((int)fekits.home.choice);
        shellservices.AEV_setbeforematchbyte((int)fekits.away.choice);
    }
}
