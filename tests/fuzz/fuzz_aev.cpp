// The commentary over a match whose records are any bytes: squad slots,
// team indices and ends, positions, speeds, action states, kick values,
// flags, phases, clock values, the competition and the shoot-out all come
// from the input, and so does a sequence of the commentary's entry points
// (null players among them: saves, goals, shots, restarts, substitutions,
// period ends, the introduction) interleaved with engine ticks.
#include <cstdint>
#include <cstring>
#include <list>
#include <vector>

#include "audio/aev.h"
#include "audio/aevcomm.h"
#include "audio/aevplay.h"
#include "audio/aevrating.h"
#include "audio/aevrestart.h"
#include "audio/aevresult.h"
#include "audio/aevsave.h"
#include "audio/aevshot.h"
#include "audio/aevspeech.h"
#include "audio/aevtackle.h"
#include "audio/aevtouch.h"
#include "audio/audparts.h"
#include "database/fcdbview.h"
#include "database/matchside.h"
#include "match/ball.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/ref.h"
#include "match/rnd.h"
#include "match/stat.h"
#include "match/team.h"
#include "system/matchset.h"

namespace {

// Drives the commentary engine from one stream of bytes. A run points the stream at the input,
// fills the global match records from it, installs the callbacks below as the engine's host, then
// lets the same stream choose entry points until a limit is reached. Several callbacks trap on
// arguments outside the ranges they accept, so a bad event, team or name id stops the run at the
// call that passed it. Setup and steps share one cursor, so adding or moving a read changes what
// the later bytes mean.
const uint8_t* input;
size_t inputsize;
size_t cursor;
std::list<std::vector<uint8_t>> blocks;
PlayerView views[2][SQUAD_MAX];
TeamView teamviews[2];
int optionvalue;

int freeblock(void* b)
{
    // Blocks are found by the address that reserve handed out; a pointer that matches none removes
    // nothing.
    blocks.remove_if([b](const std::vector<uint8_t>& v) { return v.data() == b; });
    return 0;
}
int reserve(const char*, void** out, int32_t size)
{
    // Each request gets its own zeroed vector of exactly the size asked for, and the list keeps it
    // alive until freeblock drops it.
    blocks.emplace_back(size_t(size));
    *out = blocks.back().data();
    return 1;
}
// Between one and three variants, fixed by the event: event 4 has 1 + 4 % 3 = 2, so only variants
// 0 and 1 pass the checks in say and playevent.
int variants(int event) { return 1 + event % 3; }
int say(int, int team, int event, int variant, int mode)
{
    // Team -1 is accepted beside 0 and 1. The event is tested before variants is called, so the
    // variant limit is worked out only for an event in range.
    if (team < -1 || team > 1 || event < 0 || event >= AEV_EVENTS || variant < 0 || variant >= variants(event) ||
        mode < 0 || mode > 2)
        __builtin_trap();
    return 1;
}
int sayname(int id, int mode)
{
    // Ids must fit in 12 bits, though randommatch puts full 16-bit values into nameSpeech; one
    // that arrives here unreduced traps.
    if (id < 0 || id > 0x0FFF || mode < 0 || mode > 2)
        __builtin_trap();
    // Odd ids report 1 and even ids 0, so the caller meets both answers.
    return id & 1;
}
void crowdevent(int type, int)
{
    if (type < 0 || type > 15)
        __builtin_trap();
}
int playevent(int event, int variant, int mode)
{
    if (event < 0 || event >= AEV_EVENTS || variant < 0 || variant >= variants(event) || mode < 0 || mode > 2)
        __builtin_trap();
    return 1;
}
void setoption(int index, int value)
{
    // Only option 3 may be written, with a value that fits a byte; getoption then returns it
    // whatever index is asked for.
    if (index != 3 || value < 0 || value > 255)
        __builtin_trap();
    optionvalue = value;
}
int getoption(int)
{
    return optionvalue;
}

uint8_t byte()
{
    // The cursor counts every byte drawn and is never wrapped itself; only the index is, so a
    // short input repeats. An empty input yields multiples of 37 instead (0, 37, 74 and so on,
    // modulo 256), which also avoids a division by zero.
    return inputsize ? input[cursor++ % inputsize] : uint8_t(cursor++ * 37);
}
int32_t word()
{
    // Four bytes, lowest first: 01 02 00 00 gives 513.
    uint32_t v = 0;
    for (int i = 0; i < 4; i++)
        v |= uint32_t(byte()) << (8 * i);
    return int32_t(v);
}
// Mostly pitch-sized values, sometimes anything.
int32_t coord()
{
    // The word is drawn before the byte that decides its use, so a coordinate always costs five
    // bytes. The signed remainder keeps the sign, giving -5999 to 5999; 16 of the 256 deciding
    // values leave the word whole.
    int32_t w = word();
    return byte() < 16 ? w : w % 6000;
}
PlayerRecord* someone()
{
    // Bytes below twice MATCH_PLAYERS pick a record, wrapping once; larger ones give null, so
    // callers must accept a null player.
    uint8_t b = byte();
    return b >= 2 * MATCH_PLAYERS ? nullptr : &matchplayers[b % MATCH_PLAYERS];
}

void randommatch()
{
    pitch_init(byte() % 7);
    matchstate = MatchState{};
    // Half the inputs start in open play; the others take a phase from 0 to 21.
    matchstate.phase = byte() & 1 ? PHASE_OPENPLAY : byte() % 22;
    matchstate.ownerTicks = word();
    matchclock = MatchClock{};
    // A step of 0 is possible, in which case the ticks made by step leave totalTicks where it was.
    matchclock.stepTicks = byte() % 4;
    matchclock.periodLength = word();
    matchclock.periodSeconds = word();
    matchclock.periodIndex = byte() % 6;
    matchclock.periodKind = byte() % 5;
    matchclock.totalTicks = word();
    matchsettings = MatchSettings{};
    matchsettings.matchtype = byte() % 8;
    matchsettings.halflength = word();
    matchsettings.weather = byte();
    matchsettings.dayornight = byte() % 3;
    matchsettings.compfamily = byte() % 5;
    matchsettings.cup = byte() % 6 - 1;
    matchsettings.stagevalue = byte() % 10;
    matchsettings.leg = byte() & 1;
    matchsettings.goaltarget = word();
    matchsettings.subsallowed = byte() % 5;
    matchsettings.nocommentary = byte() < 16;
    matchlog = MatchLog{};
    // The pattern used through this setup: about one time in sixteen any 32-bit value, negative
    // ones included, otherwise a plausible one, here 0 to 11.
    matchlog.score[0] = byte() < 16 ? word() : byte() % 12;
    matchlog.score[1] = byte() < 16 ? word() : byte() % 12;
    for (int t = 0; t < 2; t++)
        matchlog.teams[t].stats.saves = byte() < 16 ? uint32_t(word()) : byte() % 20;
    shootoutrecord = ShootoutRecord{};
    shootoutrecord.scored[0] = byte() < 16 ? uint32_t(word()) : byte() % 8;
    shootoutrecord.scored[1] = byte() < 16 ? uint32_t(word()) : byte() % 8;
    shootoutrecord.kickNumber = byte() < 16 ? uint32_t(word()) : byte() % 9;
    shootoutrecord.flags = byte();
    optionvalue = byte();
    for (int t = 0; t < 2; t++) {
        teamviews[t] = TeamView{};
        teamviews[t].id = uint16_t(byte() < 16 ? word() : byte() % 130);
        matchteamsetup[t].view = byte() & 1 ? &teamviews[t] : nullptr;
        matchteamsetup[t].decidingFlags = uint32_t(word());
    }
    AEV_setbeforematchbyte(byte());
    for (int t = 0; t < 2; t++) {
        TeamRecord& team = matchteams[t];
        team = TeamRecord{};
        team.index = byte() < 32 ? byte() : uint32_t(t);
        team.end = byte();
        // Only the address is taken, so it does not matter that the second team's record is not
        // yet filled when the first is.
        team.opponent = &matchteams[1 - t];
        team.playerCount = byte() % 14;
        MatchTeamSetup& s = matchteamsetup[t];
        s.squadSize = int8_t(byte());
        for (int i = 0; i < SQUAD_MAX; i++)
            s.squad[i] = byte() & 1 ? &views[t][i] : nullptr;
        for (int i = 0; i < TEAM_PLAYERS; i++) {
            PlayerRecord& p = matchplayers[t * TEAM_PLAYERS + i];
            p = PlayerRecord{};
            p.slot = byte() % 3 == 0 ? 0 : byte();
            // A few players point at the other team although they stand in this team's list.
            p.team = byte() < 8 ? &matchteams[1 - t] : &team;
            p.view = byte() & 1 ? &views[t][i] : nullptr;
            // The view may have been left null just above, so it is tested before each write
            // through it; ratings are treated the same way.
            if (p.view)
                p.view->nameSpeech = uint16_t(word());
            p.ratings = byte() < 16 ? nullptr : &matchlog.teams[t].ratings[i];
            if (p.ratings) {
                p.ratings->squadIndex = byte() < 16 ? word() : byte() % 20;
                p.ratings->status = byte();
                p.ratings->goals = uint16_t(byte() < 16 ? word() : byte() % 8);
            }
            if (p.view)
                p.view->position = byte() % 3;
            // Half the players get one of the states 184 to 187, which a random word would almost
            // never hit.
            p.state = byte() & 1 ? 184 + byte() % 4 : uint32_t(word());
            p.steer.x = coord();
            p.steer.y = coord();
            p.steer.z = coord();
            p.steer.speed = word();
            p.steer.velZ = word();
            p.steer.turnApplied = word();
            p.action.power = word();
            p.action.targetRec.dx = coord();
            p.action.targetRec.dz = coord();
            team.players[i] = &p;
        }
        team.deepestPlayer = someone();
        team.flags = byte() & 1;
    }
    matchball = MatchBall{};
    // Braced initialisers are evaluated left to right, so the three coordinates take their bytes
    // in a fixed order.
    matchball.position = PitchPoint{coord(), coord(), coord()};
    matchball.bounceHeight = word();
    matchball.flightTicks = word();
    matchball.path.outTick = uint16_t(word());
    matchball.owner = someone();
    matchball.prevOwner = someone();
    matchball.lastKicker = someone();
    matchball.prevPrevOwner = someone();
    matchball.horizSpeed = word();
    matchball.flags = uint32_t(word());
    matchball.exitPoint = PitchPoint{coord(), coord(), coord()};
    matchball.path.goalTick = uint16_t(byte() < 128 ? BPATH_NOTICK : word());
    // The head is kept inside the BPATH_SLOTS range, while validCount may be any byte.
    matchball.path.head = byte() % BPATH_SLOTS;
    matchball.path.validCount = byte();
    matchball.ticksSinceLaunch = word();
    matchball.radius = byte();
    for (int t = 0; t < 2; t++)
        matchball.lastKickerOfTeam[t] = someone();
    matchstate.possessionTeam = byte() % 3;
    matchstate.ownGoalPlayer = byte() & 1 ? someone() : nullptr;
    matchstate.flags = uint32_t(word());
    matchclock.clockTicks = byte() % 60;
    matchclock.periodFlags = byte();
    foulrecord.kind = byte() % 5;
    foulrecord = FoulRecord{};
    foulrecord.inBox = byte() & 1;
    foulrecord.spot = PitchPoint{coord(), 0, coord()};
    foulrecord.offender = someone();
}

void step()
{
    // Both players and the value are drawn before the selector, whether or not the chosen case
    // uses them. A step therefore costs at least five bytes, or eight when v is a whole word.
    PlayerRecord* a = someone();
    PlayerRecord* b = someone();
    int v = byte() < 32 ? word() : byte() % 20;
    switch (byte() % 48) {
    case 0: AEV_notetouch(a, v); break;
    case 1: AEV_notenewtoucher(a); break;
    case 2: AEV_notetouch5(a); break;
    case 3: AEV_notetouch6(a); break;
    case 4: AEV_notetouch7(a); break;
    case 5: AEV_notetouch8(a); break;
    case 6: AEV_cleartouches(); break;
    case 7: AEV_notekick(a); break;
    case 8: AEV_kickcomment(a, v); break;
    case 9: AEV_passreceived(a); break;
    case 10: AEV_controlcomment(a); break;
    case 11: AEV_markdribbler(a); break;
    case 12: AEV_tacklebegin(a, b); break;
    case 13: AEV_tackleoutcome(v); break;
    case 14: AEV_tacklemarka(); break;
    case 15: AEV_tacklemarkb(); break;
    case 16: AEV_tacklestage(v); break;
    case 17: AEV_refereefirstcall(v); break;
    case 18: AEV_refereecard(v); break;
    case 19: AEV_tacklecomment(); break;
    case 20: AEV_foulcommentdue(); break;
    case 21: AEV_foulcomment(); break;
    case 22: AEV_markrating(a); break;
    case 23: AEV_addratingpoints(word(), v, a); break;
    case 24: {
        int team = 0, slot = 0;
        AEV_playerofmatch(&team, &slot);
        // Both results may be -1; anything else must name one of the two teams and a slot below
        // AEV_RATEDSLOTS.
        if (team < -1 || team > 1 || slot < -1 || slot >= AEV_RATEDSLOTS)
            __builtin_trap();
        break;
    }
    case 25: AEV_fulltimeawards(v % 4, byte() & 1); break;
    case 27: AEV_keepercomment(a, byte() % 14 - 1, byte() % 4); break;
    case 28: AEV_goalcomment(a, b); break;
    case 29: AEV_deflectcomment(a); break;
    case 30: AEV_ballhitcommenta(v); break;
    case 31: AEV_ballhitcommentb(v); break;
    case 32: AEV_shotcomment(); break;
    case 33: AEV_restartcomment(a); break;
    case 34: AEV_restartline(a); break;
    case 35: AEV_phasecomment(a); break;
    case 36: AEV_countsubstitution(a); break;
    case 37: AEV_setreplayflag(v); break;
    case 38: AEV_replaycomment(); break;
    case 39:
        matchclock.periodIndex = byte() % 6;
        matchclock.periodKind = byte() % 5;
        AEV_periodend();
        AEV_speechcommit();
        break;
    case 40: AEV_periodstart(); break;
    case 41: AEV_kickoffcomment(); break;
    case 42: AEV_shootoutkickline(a); break;
    case 43:
        if (AEV_leadingteam() < 0 || AEV_leadingteam() > 2)
            __builtin_trap();
        break;
    case 44: AEV_prematch(); break;
    // Changes the score and shoot-out records without telling the engine, so later calls meet
    // totals that moved between them.
    case 45:
        matchlog.score[byte() & 1] += 1;
        shootoutrecord.scored[byte() & 1] += 1;
        shootoutrecord.kickNumber += byte() & 1;
        break;
    case 46: matchclock.periodSeconds = byte() < 16 ? word() : byte() * 12; break;
    // Hands the ball to a player, or to nobody when a is null, and places ball and player
    // independently.
    case 26:
        matchball.owner = a;
        matchball.position = PitchPoint{coord(), coord(), coord()};
        if (a) {
            a->steer.x = coord();
            a->steer.z = coord();
        }
        break;
    // Only selector 47 arrives here. The clock moves before the tick, and since totalTicks can
    // start near the top of its range, the addition goes through fx_wrapadd.
    default:
        matchclock.totalTicks = fx_wrapadd(matchclock.totalTicks, matchclock.stepTicks);
        AEV_tick();
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    // The stream must be set before randommatch, which draws from it at once; resetting the cursor
    // makes each run start at the first byte.
    input = data;
    inputsize = size;
    cursor = 0;
    randommatch();
    rnd_seed(uint32_t(size));

    // Callbacks not assigned below stay null.
    AudioHostCallbacks h{};
    h.free = freeblock;
    h.reserve = reserve;
    h.eventsamples = variants;
    h.playeventfor = say;
    h.sayname = sayname;
    h.crowdevent = crowdevent;
    h.playevent = playevent;
    audparts = AUD_builtparts();
    audparts.crowdinit = nullptr;
    audparts.chantinit = nullptr;
    AEV_clear();
    AEV_setmemoryhooks(h);
    AEV_setsoundhooks(h);
    AEV_setspeechhooks(h);
    AEV_setoptionsetter(setoption);
    AEV_setoptiongetter(getoption);
    AEV_load();
    AEV_reset();
    AEV_matchstart();
    AEV_periodstart();
    // The cursor already includes the bytes used by the setup. Steps end after 400, or once it
    // reaches 64 past the input's length.
    for (int i = 0; i < 400 && cursor < size + 64; i++)
        step();
    // Freeing comes before the hooks are reset, while freeblock is still installed.
    AEV_free();
    AEV_resethooks();
    return 0;
}
