// Seasons, custom cups, honours and the screens' season helpers.
#include "database/season.h"

#include <cstring>

#include "Frontend/fedialog.h"
#include "Frontend/fefixture.h"
#include "Frontend/feobj.h"
#include "Frontend/fesettings.h"
#include "Frontend/fesetup.h"
#include "Frontend/festate.h"
#include "database/fcdb.h"
#include "database/fclg.h"
#include "database/loadsave.h"
#include "database/matchside.h"
#include "database/profile.h"
#include "database/tmng.h"
#include "database/tourncompact.h"
#include "database/tournfix.h"
#include "database/tournplay.h"
#include "system/arena.h"
#include "system/matchset.h"
#include "system/rand.h"

// Runs a season with a league in slot 0 and a cup in slot 1, or a custom cup alone in slot 1.
// Starting copies the user teams into seasonusers and the state block and creates the records;
// SEASON_rebuild restores them from their compact forms. SEASON_recordHonours advances each
// competition, awards trophies and puts the next cup into slot 1: kind 19 can lead to 17, the
// league's end to 18, and 18 to 20. Flags in tournstate stop these steps from repeating. The
// remaining functions give the screens fixture lists, texts and a cursor over the user teams.
SeasonUsers seasonusers;

namespace {

// Index into seasonusers.ids; SEASON_stepUserTeam brings it back into range after each step.
int cursor;
uint8_t created;
char* textbase;
char* textcursor;
// Home name, away name and competition name. The first two point into the text buffer and are
// valid only as long as it is.
const char* fixturetexts[3];

constexpr int STATSCAPACITY = 360;

Competition* league()
{
    return FE_getCompetitionSlot(0);
}

Competition* cup()
{
    return FE_getCompetitionSlot(1);
}

int usercount()
{
    // Clamped on each read, because the loops here index the ids and numbers arrays up to this
    // count.
    return seasonusers.count < 0 ? 0 : seasonusers.count > TOURN_SEASONUSERS ? TOURN_SEASONUSERS : seasonusers.count;
}

bool isseasonuser(int team)
{
    for (int i = 0; i < usercount(); i++)
        if (seasonusers.ids[i] == team)
            return team != 0;
    return false;
}

Competition* newrecord(const char* name)
{
    auto* r = (Competition*)ARENA_reservememadrz(name, (int32_t)sizeof(Competition), 0);
    if (r)
        memset(r, 0, sizeof *r);
    return r;
}

void freerecord(int slot)
{
    if (Competition* r = FE_getCompetitionSlot(slot)) {
        ARENA_purgememadr(r);
        // Emptying the slot keeps league() and cup() from handing out the purged record.
        FE_setCompetitionSlot(slot, nullptr);
    }
}

// The season's user teams into the state block's list, with zero tallies.
void storeusers()
{
    CompetitionStateBlock& st = tournstate;
    st.userCount = (uint16_t)usercount();
    // Zeroed first, so a shorter user list leaves no ids of a longer one behind.
    memset(st.userIds, 0, sizeof st.userIds);
    memset(st.userTallies, 0, sizeof st.userTallies);
    memset(st.userNumbers, 0, sizeof st.userNumbers);
    for (int i = 0; i < usercount(); i++) {
        st.userIds[i] = seasonusers.ids[i];
        st.userNumbers[i] = seasonusers.numbers[i];
    }
}

void seedsfromrand(CompetitionSetup* s)
{
    for (uint32_t& w : s->seeds)
        w = RAND_next();
}

// A follow-on cup in slot 1 for the given user teams, seeded with the
// league's generator words, advanced once.
void createfollowon(int kind, const uint16_t* users, int count)
{
    Competition* r = cup();
    Competition* l = league();
    if (!r || !l || count < 1)
        return;
    CompetitionSetup s{};
    s.kind = (uint8_t)kind;
    s.userCount = (uint8_t)count;
    for (int i = 0; i < count && i < TOURN_USERTEAMS; i++)
        s.userTeams[i] = users[i];
    // The words come from the league record, so without a league in slot 0 no follow-on cup is
    // made.
    for (int i = 0; i < 6; i++)
        s.seeds[i] = l->rng[i];
    FE_selectCompetition(1);
    // Works on the record already in slot 1, which is why callers read the old cup's winner and
    // save its fixture lists before they get here.
    if (TOURN_create(r, &s))
        TOURN_advanceAndSort(r);
}

// Every user team's final place in group 0 of the record.
void finalpositions(Competition* r)
{
    CompetitionGroup* g = TOURN_getGroup(r, 0, 0);
    if (!g)
        return;
    for (int i = 0; i < usercount(); i++)
        TOURN_setFinalPosition(seasonusers.ids[i], TOURN_getTablePosition(g, seasonusers.ids[i]));
}

// The fixtures screen's list for the date of the match just played.
void fixturelist(Competition* r)
{
    const MatchSettings& ms = matchsettings;
    FE_buildFixtureList(r, ms.fixturedate[1], ms.fixturedate[0], ms.fixturedate[2]);
    fefixtureview.kind = (uint16_t)TOURN_getKind(r);
}

void leaguehonours()
{
    Competition* l = league();
    if (!l)
        return;
    FE_selectCompetition(0);
    TOURN_advanceAndSort(l);
    if (feseason.currentIsLeague)
        fixturelist(l);
    if (!l->finished)
        return;
    CompetitionGroup* g = TOURN_getGroup(l, 0, 0);
    int champion = g && g->teamCount ? g->table[0].team : 0;
    // Position 0 is read as no place stored yet. That limits the title to the first pass, and it
    // is why finalpositions runs after this test.
    if (isseasonuser(champion) && TOURN_getFinalPosition(champion) == 0)
        PROFILE_addLeagueTitle(champion);
    finalpositions(l);
    Competition* c = cup();
    if (c && c->finished) {
        // The kind 17 win has to be read before SEASON_startTournament, which can create another
        // cup in the same record.
        if (c->kind == 17) {
            int winner = TOURN_getWinner(c, 0);
            if (isseasonuser(winner) && !TOURN_wonKind17(winner)) {
                TOURN_setWonKind17(winner);
                PROFILE_addKind17Win(winner);
            }
        }
        // A finished cup of whatever kind leads here once the league is over; tournamentCreated
        // makes later calls return at once.
        SEASON_startTournament();
    }
}

void cuphonours()
{
    Competition* c = cup();
    if (!c)
        return;
    FE_selectCompetition(1);
    TOURN_advanceAndSort(c);
    if (!feseason.currentIsLeague)
        fixturelist(c);
    if (c->finished) {
        // The kind decides what follows. Finishing kind 19 can put a kind 17 cup into this same
        // record, and finishing kind 18 can put kind 20 there.
        switch (c->kind) {
        case 19:
            SEASON_finishNationalCup();
            break;
        case 18:
            SEASON_finishTournament();
            break;
        case 20: {
            // Once: the season goes on asking after the final.
            int winner = TOURN_getWinner(c, 0);
            if (isseasonuser(winner) && !TOURN_wonSingleFinal(winner)) {
                TOURN_setWonKind20(winner);
                PROFILE_addSingleFinalWin(winner);
            }
            break;
        }
        default:
            break;   // the eight-team cup's win is recorded with the league
        }
    } else if (c->waiting) {
        // The users' fixtures are listed while the cup is still waiting; then the flag is cleared
        // and the cup is advanced again.
        SEASON_buildUserFixtureLists(c, 0);
        c->waiting = 0;
        TOURN_advanceAndSort(c);
    }
}

void customcuphonours()
{
    Competition* c = cup();
    if (!c)
        return;
    FE_selectCompetition(1);
    TOURN_advanceAndSort(c);
    fixturelist(c);
    // A custom cup adds no profile trophies; only the users' places in group 0 are stored.
    if (c->finished)
        finalpositions(c);
}

uint8_t* seasonsettings()
{
    return FE_modeSettings(MODESET_SEASON)->bytes;
}

uint8_t* cupsettings()
{
    return FE_modeSettings(MODESET_CUSTOMCUP)->bytes;
}

} // namespace

// ---- Starting ----

int SEASON_isCreated()
{
    return created;
}

void SEASON_setUsers(const SeasonUsers* users)
{
    // A null pointer empties the list. Only the upper limit is applied below; usercount() turns a
    // negative count into 0.
    seasonusers = users ? *users : SeasonUsers{};
    if (seasonusers.count > TOURN_SEASONUSERS)
        seasonusers.count = TOURN_SEASONUSERS;
    cursor = 0;
    created = 1;
}

void SEASON_reserveSlots()
{
    // The slot pointers are simply overwritten, so a live record has to go through freerecord
    // first.
    FE_setCompetitionSlot(0, newrecord("VeltCup"));
    FE_setCompetitionSlot(1, newrecord("ExtraCup"));
}

int SEASON_start()
{
    cursor = 0;
    TMNG_open(-1);
    TMNG_buildLeagueList(0);
    SeasonUsers users{};
    int n = TMNG_getTeamCount(0);
    for (int i = 0; i < n && i < FE_TEAMLIST0MAX && users.count < TOURN_SEASONUSERS; i++) {
        // Marks and teams are matched by their index in list 0. A mark is the user number plus
        // one: 1 gives user 0, 4 gives user 3, and 0 means the team was not chosen.
        uint8_t mark = feseason.chosenMarks[i];
        if (!mark)
            continue;
        users.ids[users.count] = (uint16_t)TMNG_getTeamIdAt(0, i);
        users.numbers[users.count] = (uint8_t)((mark - 1) & 3);
        users.count++;
    }
    TMNG_freeTeamList(0);
    TMNG_close();
    // Leaving here keeps the earlier seasonusers, game mode and competition slots.
    if (users.count == 0)
        return 0;
    seasonusers = users;
    storeusers();
    FE_setGameMode(GAMEMODE_SEASON);
    SEASON_reserveSlots();
    Competition* c = cup();
    Competition* l = league();
    if (!c || !l)
        return 0;
    CompetitionSetup cs{};
    cs.kind = 19;
    cs.userCount = (uint8_t)users.count;
    for (int i = 0; i < users.count; i++)
        cs.userTeams[i] = users.ids[i];
    seedsfromrand(&cs);
    // The league takes over the cup's user teams, then gets its own kind and a separate draw of
    // seeds.
    CompetitionSetup ls = cs;
    ls.kind = 4;
    seedsfromrand(&ls);
    // Both flags must be down when a season begins, or SEASON_finishNationalCup and
    // SEASON_startTournament would return without doing their work.
    tournstate.eightTeamCupCreated = 0;
    tournstate.tournamentCreated = 0;
    tournstate.chosenTeam = 0;
    tournstate.cupEntrants[0] = tournstate.cupEntrants[1] = 0;
    FE_selectCompetition(1);
    int ok = TOURN_create(c, &cs);
    FE_selectCompetition(0);
    // The league is not attempted when the cup could not be created; created then ends up 0.
    ok = ok && TOURN_create(l, &ls);
    TOURN_resetUserTeams(&ls);
    TOURN_clearPlayerGains();
    TOURN_clearTeamFixtureList();
    created = ok ? 1 : 0;
    return ok;
}

int SEASON_startCustomCup(const uint8_t settings[8], const uint16_t* teams, int teamCount, const uint16_t* users,
                          const uint8_t* userNumbers, int userCount)
{
    if (userCount < 1 || !teams || !users)
        return 0;
    FE_setGameMode(GAMEMODE_CUSTOMCUP);
    Competition* r = newrecord("CustomCup");
    if (!r)
        return 0;
    FE_setCompetitionSlot(1, r);
    FE_selectCompetition(1);
    CompetitionSetup s{};
    s.kind = 22;
    s.userCount = (uint8_t)(userCount > TOURN_SEASONUSERS ? TOURN_SEASONUSERS : userCount);
    for (int i = 0; i < s.userCount; i++)
        s.userTeams[i] = users[i];
    for (int i = 0; i < teamCount && i < 32; i++)
        s.customTeams[i] = teams[i];
    // Reads the whole 8-byte array, so settings must not be null.
    memcpy(s.customSettings, settings, sizeof s.customSettings);
    seedsfromrand(&s);
    // On failure the record is purged, slot 1 is emptied and the mode goes back to friendly.
    // seasonusers still holds its earlier content, since it is written only further down.
    if (!TOURN_create(r, &s)) {
        freerecord(1);
        FE_setGameMode(GAMEMODE_FRIENDLY);
        return 0;
    }
    SeasonUsers u{};
    for (int i = 0; i < s.userCount; i++) {
        u.ids[i] = s.userTeams[i];
        // Without given numbers the users are numbered by their place in the list. Given numbers
        // are cut to 0..3, so 5 becomes 1.
        u.numbers[i] = userNumbers ? (uint8_t)(userNumbers[i] & 3) : (uint8_t)i;
    }
    u.count = s.userCount;
    seasonusers = u;
    cursor = 0;
    storeusers();
    TOURN_resetUserTeams(&s);
    TOURN_clearPlayerGains();
    TOURN_clearTeamFixtureList();
    created = 1;
    return 1;
}

// ---- Honours and the follow-on cups ----

void SEASON_pickCurrentCompetition()
{
    Competition* l = league();
    Competition* c = cup();
    if (!l || !c) {
        // A cup without a league is selected; a league without a cup leaves the selection as it
        // was.
        if (c && !l)
            FE_selectCompetition(1);
        return;
    }
    // Tested before the cup, so when both are finished the cup is selected.
    if (l->finished) {
        FE_selectCompetition(1);
        return;
    }
    if (c->finished) {
        FE_selectCompetition(0);
        return;
    }
    const Fixture* lf = TOURN_getCurrentFixture(l);
    const Fixture* cf = TOURN_getCurrentFixture(c);
    // A competition with no current fixture gets the largest key and loses to one with a smaller
    // key. League key 500 against cup key 700 selects the league; equal keys change nothing.
    uint32_t lk = lf ? TOURN_fixtureKey(lf) : 0xFFFFFFFFu;
    uint32_t ck = cf ? TOURN_fixtureKey(cf) : 0xFFFFFFFFu;
    if (lk < ck)
        FE_selectCompetition(0);
    else if (lk > ck)
        FE_selectCompetition(1);
}

void SEASON_recordHonours()
{
    switch (FE_getGameMode()) {
    case GAMEMODE_CUSTOMCUP:
        customcuphonours();
        break;
    case GAMEMODE_SEASON:
        // The league goes first: it reads a finished kind 17 cup and may start the kind 18 cup,
        // which cuphonours then advances in the same call. The selection is settled last because
        // both steps change it.
        leaguehonours();
        cuphonours();
        SEASON_pickCurrentCompetition();
        break;
    default:
        break;
    }
}

void SEASON_finishNationalCup()
{
    Competition* c = cup();
    if (!c || tournstate.eightTeamCupCreated)
        return;
    // Raised whoever wins, so this method does its work once per season even when no kind 17 cup
    // follows.
    tournstate.eightTeamCupCreated = 1;
    FE_selectCompetition(1);
    // With 20 or fewer fixtures recorded, the users' lists are taken before the rest of the cup is
    // played; from 21 on this step is skipped.
    if (c->fixturesRecorded <= 20) {
        SEASON_buildUserFixtureLists(c, 0);
        c->waiting = 0;
        TOURN_advanceAndSort(c);
    }
    TOURN_playToEnd(c);
    int winner = TOURN_getWinner(c, 0);
    // Stored for a computer winner too; SEASON_finishTournament compares against it before
    // creating the kind 20 cup.
    TOURN_setChosenTeam(winner);
    if (!isseasonuser(winner))
        return;
    TOURN_setWonKind19(winner);
    PROFILE_addKnockout32Win(winner);
    SEASON_buildUserFixtureLists(c, 0);
    uint16_t user = (uint16_t)winner;
    createfollowon(17, &user, 1);
}

void SEASON_startTournament()
{
    Competition* l = league();
    if (!l || tournstate.tournamentCreated)
        return;
    // Raised before the table is read, so a league without group 0, or without a user in the top
    // two, is not tried again.
    tournstate.tournamentCreated = 1;
    CompetitionGroup* g = TOURN_getGroup(l, 0, 0);
    if (!g)
        return;
    // Two entries are enough, because users are taken only from table rows 0 and 1.
    uint16_t users[2];
    int count = 0;
    int n = g->teamCount > TOURN_GROUPTEAMS ? TOURN_GROUPTEAMS : g->teamCount;
    for (int i = 0; i < n; i++) {
        int team = g->table[i].team;
        if (i < 2) {
            TOURN_setCupEntrant(i, team);
            if (isseasonuser(team))
                users[count++] = (uint16_t)team;
        }
        // Places count from 1. With users in rows 1 and 4, places 2 and 5 are stored, but only the
        // first of these teams enters the cup.
        if (isseasonuser(team))
            TOURN_setFinalPosition(team, i + 1);
    }
    if (!count)
        return;
    if (Competition* c = cup())
        SEASON_buildUserFixtureLists(c, 0);
    createfollowon(18, users, count);
}

void SEASON_finishTournament()
{
    Competition* c = cup();
    if (!c)
        return;
    FE_selectCompetition(1);
    // A cup still waiting is played to its end here; otherwise its winner is read as it stands.
    if (c->waiting) {
        c->waiting = 0;
        TOURN_playToEnd(c);
    }
    int winner = TOURN_getWinner(c, 0);
    // Once: the season goes on asking while no final follows.
    if (!isseasonuser(winner) || TOURN_wonKnockout8(winner))
        return;
    TOURN_setWonKind18(winner);
    PROFILE_addKnockout8Win(winner);
    // The kind 20 cup follows only when the same user team won both the kind 19 cup, which set the
    // chosen team, and this one.
    if (winner != TOURN_getChosenTeam())
        return;
    SEASON_buildUserFixtureLists(c, 0);
    uint16_t user = (uint16_t)winner;
    createfollowon(20, &user, 1);
}

// ---- Rebuilding ----

void SEASON_rebuild()
{
    const FeSeasonData& fe = feseason;
    // A kept copy is loaded only when its flag is set too, and this happens before the
    // competitions are rebuilt.
    if (fe.hasEditedPlayers && fe.keptEditedPlayers)
        FCDB_loadTable(FCDB_TEDITPLAYERS, fe.keptEditedPlayers, fe.keptEditedPlayersSize);
    if (fe.hasEditedTeams && fe.keptEditedTeams)
        FCDB_loadTable(FCDB_TEDITTEAMS, fe.keptEditedTeams, fe.keptEditedTeamsSize);
    FE_initMatchSettings();
    FE_applyMatchSettings();
    uint16_t mode = FE_getGameMode();
    // These modes have no competition to rebuild.
    if (mode == GAMEMODE_FRIENDLY || mode == GAMEMODE_PRACTICE || mode == GAMEMODE_NOMATCH)
        return;
    FCDB_reserveStats(0, STATSCAPACITY);
    int abandoned = fe.pendingResult != 0;
    if (mode == GAMEMODE_SEASON) {
        SEASON_reserveSlots();
        // Slot of the competition the last match belonged to: 0 for the league, 1 for the cup.
        // Only that one is rebuilt with the season's settings bytes and the pending-result flag;
        // the other gets null settings and a fixed 1.
        int played = fe.currentIsLeague ? 0 : 1;
        int other = 1 - played;
        Competition* p = FE_getCompetitionSlot(played);
        Competition* o = FE_getCompetitionSlot(other);
        if (p) {
            FE_selectCompetition(played);
            TOURN_rebuild(p, &tournworkareas[played].compact, seasonsettings(), TOURN_SETTINGSBYTES, 0, abandoned);
        }
        if (o) {
            FE_selectCompetition(other);
            TOURN_rebuild(o, &tournworkareas[other].compact, nullptr, 0, 0, 1);
        }
        SEASON_pickCurrentCompetition();
        SEASON_recordHonours();
        FE_applyMatchSettings();
        return;
    }
    if (mode == GAMEMODE_CUSTOMCUP) {
        // The records of the last front-end run went with its memory.
        Competition* r = newrecord("CustomCup");
        FE_setCompetitionSlot(1, r);
        FE_selectCompetition(1);
        if (r)
            TOURN_rebuild(r, &tournworkareas[1].compact, cupsettings(), TOURN_SETTINGSBYTES, 0, abandoned);
    }
    SEASON_recordHonours();
    FE_applyMatchSettings();
}

void SEASON_restoreEdits()
{
    SaveImage* image = LOADSAVE_readSaveFile();
    if (!image)
        return;
    LOADSAVE_loadEdits(image);
    int status = LOADSAVE_getStatus();
    // Only these four statuses bring up the dialog, and the set-up below goes on either way.
    if (status == SAVE_BADVERSION || status == SAVE_BADFORMAT || status == SAVE_BADCRC || status == SAVE_BADSIZE)
        FE_showDialog(FCLG_getString(469), 4);
    FE_initMatchSettings();
    const ModeSettings* first = FE_modeSettings(0);
    feseason.friendlyTeams[0] = (uint16_t)FE_settingsField(first, MSF_HOMETEAM);
    feseason.friendlyTeams[1] = (uint16_t)FE_settingsField(first, MSF_AWAYTEAM);
}

void SEASON_free()
{
    FE_listMode = 1;
    freerecord(0);
    // Tested before freerecord empties the slot, so the statistics are freed only when slot 1 was
    // in use.
    if (FE_getCompetitionSlot(1)) {
        freerecord(1);
        TOURN_freeStats();
    }
    FCDB_reserveStats(0, STATSCAPACITY);
    FCDB_clearTable(FCDB_getTable(FCDB_TTRANSFERS));
    FCDB_clearTable(FCDB_getTable(FCDB_TSHEETS));
    // Comes after the sheets table is cleared; in the other order the clearing would undo the
    // restored sheets.
    if (const SaveImage* image = LOADSAVE_getImage())
        LOADSAVE_restoreCustomSheets(image);
    created = 0;
    seasonusers = SeasonUsers{};
    // The next set-up starts from no teams entered.
    FE_clearCupChoices();
    FE_setGameMode(GAMEMODE_FRIENDLY);
    feseason.selectionWord = 0;
    memset(feseason.selectionBytes, 0, sizeof feseason.selectionBytes);
    tournstate.eightTeamCupCreated = 0;
    tournstate.tournamentCreated = 0;
    FE_resetFixtureView();
}

// ---- The user teams' fixture lists ----

void TOURN_clearTeamFixtureList()
{
    tournstate.fixtureEntryCount = 0;
}

void TOURN_buildTeamFixtureList(Competition* record, int, int team)
{
    CompetitionStateBlock& st = tournstate;
    if (!record)
        return;
    // Entries are appended to those of earlier calls and stay until TOURN_clearTeamFixtureList
    // sets the count to 0.
    int groups = TOURN_getGroupCount(record, 0);
    for (int g = 0; g < groups && g < TOURN_GROUPS; g++) {
        // This call makes the listing that TOURN_getTeamFixture then reads by index, so no other
        // team may be listed inside the loop.
        int n = TOURN_listTeamFixtures(record, 0, g, team);
        for (int i = 0; i < n; i++) {
            const Fixture* f = TOURN_getTeamFixture(record, 0, i);
            // The table holds 92 entries; later ones are dropped.
            if (!f || st.fixtureEntryCount >= TOURN_FIXTUREENTRIES)
                continue;
            TeamFixtureEntry& e = st.fixtureEntries[st.fixtureEntryCount++];
            e.day = (uint8_t)FIX_day(*f);
            e.month = (uint8_t)FIX_month(*f);
            e.weekday = (uint8_t)FIX_weekday(*f);
            // For team 12 playing away at team 7, home is 0 and opponent is 7. The goals below
            // stay in home and away order, not team and opponent order.
            e.home = f->home == team ? 1 : 0;
            e.opponent = f->home == team ? f->away : f->home;
            e.team = (uint16_t)team;
            e.roundName = (uint8_t)TOURN_getRoundName(record, FIX_group(*f));
            e.homeGoals = f->homeGoals;
            e.awayGoals = f->awayGoals;
            e.reserved = 0;
        }
    }
}

void SEASON_buildUserFixtureLists(Competition* record, int unused)
{
    for (int i = 0; i < usercount(); i++)
        TOURN_buildTeamFixtureList(record, unused, seasonusers.ids[i]);
}

// ---- Screen helpers ----

void SEASON_textReserve()
{
    // A buffer already held is kept and only cleared, so repeated calls reserve no further memory.
    if (!textbase)
        textbase = (char*)ARENA_reservememadrz("TextBuf", SEASON_TEXTSIZE, 0);
    if (textbase)
        memset(textbase, 0, SEASON_TEXTSIZE);
    textcursor = textbase;
}

void SEASON_textFree()
{
    if (textbase)
        ARENA_purgememadr(textbase);
    textbase = textcursor = nullptr;
    // The two team names pointed into the purged buffer, so these pointers have to go with it.
    fixturetexts[0] = fixturetexts[1] = fixturetexts[2] = nullptr;
}

void SEASON_textReset()
{
    textcursor = textbase;
}

char* SEASON_textCursor()
{
    return textcursor;
}

void SEASON_textNext()
{
    if (!textcursor)
        return;
    // The last byte is kept out of the room. A 5-letter text moves the cursor 6 bytes, past its
    // NUL, while a text that fills the room leaves the cursor on that last byte.
    char* end = textbase + SEASON_TEXTSIZE - 1;
    size_t room = (size_t)(end - textcursor);
    size_t n = strnlen(textcursor, room);
    textcursor += n < room ? n + 1 : room;
}

int SEASON_textRoom()
{
    if (!textcursor)
        return 0;
    return (int)(textbase + SEASON_TEXTSIZE - textcursor);
}

void SEASON_getTeamName(char* buffer, int team)
{
    if (!buffer)
        return;
    // Emptied first, so a team that is not found leaves an empty string.
    buffer[0] = 0;
    // The limit given to FCDB_copyText; callers must offer a buffer of at least this size.
    constexpr int NAME = 32;
    if (FE_inMatch) {
        const TeamView* home = matchteamsetup[0].view;
        const TeamView* away = matchteamsetup[1].view;
        // During a match the id should be one of the two sides: whatever is not home is taken as
        // away.
        const TeamView* v = home && home->id == team ? home : away;
        if (v)
            FCDB_copyText(buffer, v->name, NAME);
        return;
    }
    TeamView v;
    if (FCDB_getTeam(&v, team))
        FCDB_copyText(buffer, v.name, NAME);
}

void SEASON_fillFixtureTexts()
{
    // Starts again at the front of the buffer, overwriting texts written there earlier.
    SEASON_textReset();
    fixturetexts[0] = fixturetexts[1] = fixturetexts[2] = nullptr;
    Competition* r = FE_getCompetition();
    if (!r || !textcursor)
        return;
    const Fixture* f = TOURN_getCurrentFixture(r);
    const int teams[2] = {f ? f->home : 0, f ? f->away : 0};
    for (int i = 0; i < 2; i++) {
        // The name is written at the cursor, its address kept, and only then is the cursor moved
        // past it; stepping earlier would lose the start of the text.
        SEASON_getTeamName(textcursor, teams[i]);
        fixturetexts[i] = textcursor;
        SEASON_textNext();
    }
    int id = 0;
    switch (TOURN_getKind(r)) {
    case 4:
    case 6:
        id = 102;
        break;
    case 17:
        id = 104;
        break;
    case 18:
        id = 105;
        break;
    case 19:
        id = 103;
        break;
    case 20:
        id = 106;
        break;
    case 22:
        id = 9;
        break;
    default:
        break;
    }
    const char* name = id ? FCLG_getString(id) : nullptr;
    // Points at the string FCLG_getString returns rather than at a copy in the buffer. A kind
    // without an id leaves null, which the object shows as an empty text.
    fixturetexts[2] = name;
    // The hub screens' objects show them (a screen without them is left as it is).
    const uint32_t objects[3] = {FEOBJ_id("TE07"), FEOBJ_id("TE08"), FEOBJ_id("DA07")};
    for (int i = 0; i < 3; i++) {
        if (FeObject* o = FEOBJ_findObject(objects[i])) {
            o->literalText = fixturetexts[i] ? fixturetexts[i] : "";
            FEOBJ_setRedraw(o);
        }
    }
}

const char* SEASON_fixtureText(int i)
{
    return i >= 0 && i < 3 ? fixturetexts[i] : nullptr;
}

int SEASON_stepUserTeam(int delta)
{
    int n = usercount();
    if (n == 0)
        return 0;
    // A step past either end lands on the opposite end, whatever its size. With 3 users, +1 from
    // index 2 gives 0, -1 from 0 gives 2, and +5 from 0 also gives 0.
    cursor += delta;
    if (cursor < 0)
        cursor = n - 1;
    else if (cursor >= n)
        cursor = 0;
    return seasonusers.ids[cursor];
}

void SEASON_resetUserCursor()
{
    cursor = 0;
}

int SEASON_getUserTeamCount()
{
    return usercount();
}

int SEASON_countChosenTeams()
{
    // Team list 0 must already be built, as this method does not build it the way SEASON_start
    // does. The result is not capped at TOURN_SEASONUSERS.
    int n = TMNG_getTeamCount(0);
    int chosen = 0;
    for (int i = 0; i < n && i < FE_TEAMLIST0MAX; i++)
        chosen += feseason.chosenMarks[i] != 0;
    return chosen;
}

int SEASON_teamButtonNumber(uint32_t objectId)
{
    for (int n = 1; n <= 20; n++) {
        // Button 7 becomes "TM07", from 7 / 10 = 0 and 7 % 10 = 7. The characters are packed with
        // the first in the lowest byte, giving 0x37304D54.
        char id[5] = {'T', 'M', (char)('0' + n / 10), (char)('0' + n % 10), 0};
        uint32_t w = (uint32_t)(uint8_t)id[0] | (uint32_t)(uint8_t)id[1] << 8 | (uint32_t)(uint8_t)id[2] << 16 |
                     (uint32_t)(uint8_t)id[3] << 24;
        if (w == objectId)
            return n;
    }
    // Button numbers start at 1, which leaves 0 free to mean that the object is no team button.
    return 0;
}
