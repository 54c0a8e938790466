// Controller commands: what each of the command ids 1..102 does for the
// controlled player, the dispatcher that runs a command at once or holds it
// while the player's motion must run on, and the two teams' kick-power
// gauge with the values the heads-up display reads.
#pragma once
#include <cstdint>

struct ControllerRecord;
struct GestureRecord;
struct PlayerRecord;

constexpr int CMD_COUNT = 103;      // entry 0 holds no command

// Per team index, 0..100.
extern int32_t kickGauge[2];
// 1 once a power command has raised a gauge; every kick launch clears it.
extern int32_t kickCharging;

using CommandHandler = void (*)(PlayerRecord* player, GestureRecord* gesture);
struct CommandEntry {
    CommandHandler handler;
    uint8_t holdWhileBusy;
};
extern const CommandEntry CommandTable[CMD_COUNT];

// Runs the command on the record's player, or queues it while the player
// is busy and the command must wait.
void cmd_dispatch(ControllerRecord* record, int id, GestureRecord* gesture);
// Calls a team-mate to receive a pass of kick kind `kind`.
void cmd_callpass(PlayerRecord* player, int kind);
// A human's restart kick 83..90.
void cmd_restartkick(PlayerRecord* player, int kind);
// The ground pass to the second taker of a set piece (command 86).
void cmd_restartpass(PlayerRecord* player, GestureRecord* gesture);

// Heads-up: the stamina in percent of the ball's owner (or last owner),
// and a player's team gauge.
PlayerRecord* plr_ownerstamina(int32_t* value);
int32_t team_kickgauge(const PlayerRecord* player);
