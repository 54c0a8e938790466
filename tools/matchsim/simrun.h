// The headless match runner: plays whole matches the way the match session
// does (init, reference points, start, schedule, then every period step by
// step) on two fixed invented sides, and reports what happened.  matchsim
// is its command line; soak programs reuse it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "match/ctl.h"

// One line of a pad script: from step `step` on (the steps counted from 1),
// the button hook hands out `word` until the next line.
struct SimInput {
    int64_t step;
    uint32_t word;
};

struct SimOptions {
    uint32_t seed = 1;
    int32_t half = 3;              // minutes a half
    int32_t type = 0;              // match type
    int32_t speed = 0;
    int32_t pitch = 2;
    int32_t weather = 1;
    int32_t tie = 0;               // tie rule
    uint32_t options = 0xF;        // match option word: bookings, offsides, injuries, fouls
    int32_t subs = 3;              // substitutions allowed per team
    std::string data;              // the data folder ("" none)
    bool events = false;           // print every event fired
    int64_t hashEvery = 0;         // print the state hash every K steps
    int32_t human = -1;            // the side controller record 0 plays for (-1 none)
    int32_t pad = 0;               // its controller type
    std::vector<SimInput> inputs;  // its pad script, by rising step
    int32_t human2 = -1;           // the side controller record 1 plays for (-1 none)
    uint32_t analogue = 0;         // bit d: record d has an analogue stick
    CtlButtonHook buttons = nullptr;   // replaces the script's hook when set
    CtlAnalogueHook stick = nullptr;
    int64_t maxSteps = 0;          // stop after this many steps (0: play to the end)
    int32_t drill = 0;             // training: 2 practice match, 3 penalty practice, 0 a match
    int32_t players = 4;           // outfield players a side in the practice match
    int32_t drills = 10;           // drills to play
    int32_t teams[2] = {0, 0};     // database team ids of the sides (0: the invented sides)
    bool watch = false;            // keep the soak's figures (SimResult.soak)
    // The sides and the fixture's settings are those match preparation
    // left (TOURN_prepareMatch: matchteamsetup and the fixture's part of
    // matchsettings); the run sets only the rules of play (half, speed,
    // options, pitch, substitutions) and makes both sides the computer's.
    bool prepared = false;
};

// A player's time in one state: ticks, the state, his team and list place.
struct SimSpell {
    int32_t ticks;
    uint32_t state;
    int32_t team, index;
};

// What a launch of the ball was, for the count of completed passes.
enum class SoakKick { Pass, Shot, Clearance, Throw, Touch, Deflection };

// Completed passes as a player counts them: a pass (a kick that is not a
// shot, a clearance or a throw-in) whose next controlling player is a
// team-mate of the passer.  A player controls the ball when he gains it
// or plays it (a kick or a touch); a ball that glances off him does not.
// The passer on it again, an opponent, or the ball going dead first, and
// the pass is not completed.  Players are any distinct numbers, teams 0
// and 1.
// A pass is attempted when it ends with somebody else or with the ball
// dead; one the passer himself plays on first (a knock-on he runs onto)
// is no attempt.
// How a pass was played: along the ground (the pass launch), driven
// (a general kick without a loft), lofted, or headed on.
enum SoakPassKind { SOAKPASS_GROUND, SOAKPASS_DRIVEN, SOAKPASS_LOFTED, SOAKPASS_HEADED, SOAKPASS_KINDS };
// How an attempted pass that was not completed ended.
enum SoakPassLoss { SOAKLOST_OPPONENT, SOAKLOST_OUT, SOAKLOST_STOPPED, SOAKLOST_KINDS };

struct SoakPasses {
    int32_t completed[2] = {0, 0};
    int32_t attempted[2] = {0, 0};
    // Both sides' attempts and completions by how the pass was played, and
    // how the others ended.
    int32_t byKind[SOAKPASS_KINDS] = {0}, completedByKind[SOAKPASS_KINDS] = {0};
    int32_t lost[SOAKLOST_KINDS] = {0};
    int32_t passer = -1, passerTeam = 0, passKind = SOAKPASS_GROUND;

    // The player gained the ball.
    void touched(int32_t player, int32_t team)
    {
        if (passer >= 0 && player != passer) {
            attempted[passerTeam & 1]++;
            byKind[passKind]++;
            if (team == passerTeam) {
                completed[team & 1]++;
                completedByKind[passKind]++;
            } else {
                lost[SOAKLOST_OPPONENT]++;
            }
        }
        passer = -1;
    }
    // The player launched the ball: unless it glanced off him he played
    // it, and a pass of his is on.
    void launched(int32_t player, int32_t team, SoakKick kick, SoakPassKind how = SOAKPASS_GROUND)
    {
        if (kick == SoakKick::Deflection)
            return;
        touched(player, team);
        if (kick == SoakKick::Pass && player >= 0) {
            passer = player;
            passerTeam = team;
            passKind = how;
        }
    }
    // Out of play (`out`), a goal or a whistle: no pass is on.
    void dead(bool out = false)
    {
        if (passer >= 0) {
            attempted[passerTeam & 1]++;
            byKind[passKind]++;
            lost[out ? SOAKLOST_OUT : SOAKLOST_STOPPED]++;
        }
        passer = -1;
    }
};

// Every attempt on goal and how it ended, as a football statistician
// counts them: on target (a goal or a save), off target (it went dead, or
// the goalkeeper gathered it without a save) or blocked (another player
// took the ball first).  A goal or a save with no shot on its way (a
// header or a pass that went in) is an attempt on target too.
struct SoakShots {
    int32_t taken[2] = {0, 0}, onTarget[2] = {0, 0}, offTarget[2] = {0, 0}, blocked[2] = {0, 0};
    int32_t pending = -1;          // the shooting team of the shot on its way

    // A shot launched by `team`; one still on its way was blocked.
    void shot(int32_t team)
    {
        if (pending >= 0)
            blocked[pending]++;
        taken[team & 1]++;
        pending = team & 1;
    }
    // A goal for `team`, or a save against it.
    void ontarget(int32_t team)
    {
        if (pending != (team & 1))
            taken[team & 1]++;
        onTarget[team & 1]++;
        pending = -1;
    }
    // The ball went dead, or the defending goalkeeper gathered it.
    void missed()
    {
        if (pending >= 0)
            offTarget[pending]++;
        pending = -1;
    }
    // Another player controlled it.
    void stopped()
    {
        if (pending >= 0)
            blocked[pending]++;
        pending = -1;
    }
};

// What the soak reads of a match as it is played.
struct SimSoak {
    int32_t kicks[2];              // balls launched, by the kicker's team
    int32_t passes[2];             // completed passes (SoakPasses)
    int32_t attempts[2];           // passes attempted (SoakPasses)
    int32_t passKinds[SOAKPASS_KINDS], passKindsCompleted[SOAKPASS_KINDS];   // both sides', by how played
    int32_t passesLost[SOAKLOST_KINDS];
    int32_t shots[2];              // the match's own count of shots
    int32_t saves[2];              // by the team's goalkeeper
    SoakShots attempt;             // attempts on goal and how they ended
    int32_t possession[2];         // ticks on the ball in open play
    int32_t offsides[2];
    int32_t refusedStarts;         // motion starts refused for want of a free state
    // The longest spell any player spent in one state, and the longest a
    // player, keepers too, spent in one the think step may not replace (133,
    // 390 and a player parked off the pitch do not count).  A shoot-out
    // kicker (393), and the keeper facing his kick (515), are kept apart:
    // the kicker's written waits, walk-in and run-up alone pass 600 ticks,
    // so only a spell as long as the referee's placement wait shows either
    // stuck.
    SimSpell longest, held, shootout;
    bool fullTime;                 // the match reached its end
};

struct SimResult {
    int32_t score[2];
    int32_t normalTime[2];         // the score when the second period ended
    int32_t winner;                // MatchState result
    int32_t endPhase;
    int32_t periods;
    int32_t goals;                 // goals logged outside a shoot-out
    int32_t restarts[6];           // kick-off, throw-in, corner, goal kick, penalty, free kick
    int32_t fouls, yellows, reds;  // whistled fouls and the cards shown
    int32_t drills;                // training: drills played
    int64_t steps;
    uint64_t hash;
    bool stalled;                  // a period did not end within its step limit
    bool failed;                   // the set-up refused the data
    SimSoak soak;                  // with options.watch
};

// Reads a pad script: lines of a step number and a pad word in hex, in
// rising steps; blank lines and lines from '#' on are skipped.  False with
// a message naming the line for anything else.
bool sim_readinputs(const std::string& text, std::vector<SimInput>* out, std::string* error);
// The pad word the script holds at the step.
uint32_t sim_inputat(const std::vector<SimInput>& inputs, int64_t step);

// Attaches the football database of a data folder for matches between its
// teams (SimOptions.teams); false with a message when it cannot be read.
bool sim_attachdatabase(const std::string& dir, std::string* error);

// Plays one match; prints its lines to `out` (null: silent).
SimResult sim_playmatch(const SimOptions& options, FILE* out);
// Plays the sample data's default match (ids 9 and 1, seed 5, one-minute
// halves) in the data folder `dir` to step `steps` and stops there, for a
// fixed match moment; false with a message when it cannot get there.
bool sim_playtomoment(const std::string& dir, int64_t steps, std::string* error);
// Plays options.drills training drills as the training runner does: set-up,
// first drill, then steps; prints each drill's result and the history.
SimResult sim_playdrills(const SimOptions& options, FILE* out);
