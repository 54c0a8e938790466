// The match settings: one global record of what the next match is played
// with.  The start-up defaults and the command file fill the weather tables,
// the day-or-night value and the stadium index; the session, the front end
// and the competition engine fill the rest, and a linked game's guest takes
// the host's from the options record (system/gameoptions.h).
#pragma once
#include <cstdint>

constexpr int MATCH_WEATHERMAX = 20;   // entries of each weather table

// Match weather.
enum : uint8_t { WEATHER_CLEAR = 0, WEATHER_SUNNY = 1, WEATHER_RAIN = 2, WEATHER_SNOW = 4 };

struct MatchSettings {
    int32_t matchtype;              // 0 match, 1 training; 2, 4, 5, 6 front-end kinds
    int32_t gamespeed;              // 0 NORMAL .. 3 FASTEST
    uint8_t weather;
    int32_t ndrops[MATCH_WEATHERMAX];
    int32_t ndropscount;
    int32_t speeds[MATCH_WEATHERMAX];
    int32_t speedscount;
    int32_t wetness[MATCH_WEATHERMAX];
    int32_t wetnesscount;
    int32_t wind[MATCH_WEATHERMAX][2];
    int32_t windcount;
    int32_t halflength;             // minutes of one half
    int32_t drawrule;
    // The fatigue word: 1 tracks the players' sprint energy (the per-minute
    // fatigue job runs, a human's sprint heats him up until he is spent, the
    // sprint bars drain); 0 is unlimited energy.  The command file's game
    // sets 1, the front end its fatigue choice (first run 1).
    int32_t sprintenergy;
    int32_t difficulty;
    int32_t dayornight;             // 0 day match
    int32_t stadiumindex;           // -1 when the command file names the teams
    int32_t fixturedate[3];
    int32_t compgoals;
    int32_t compfamily;
    int32_t leaguedivision;
    int32_t cup;
    int32_t stagevalue;
    int32_t leg;
    int32_t seasonday;
    int32_t coinflags[2];
    int32_t firststage;
    uint32_t fixtureflags;
    int32_t refstrictness;
    uint32_t optionbits;
    // Read by the match engine.
    int32_t specialmode;            // 1: the session only plays the closing cut scene
    int32_t pitchsize;              // 0..5
    int32_t stopclock;              // 1: the clock stands while the ball is dead
    int32_t goaltarget;             // goal target of a special period
    int32_t subsallowed;            // substitutions per team; 9999 unlimited
    // The two on/off options, 0 or 1 (the engine's start-up clamps them).
    int32_t ruleword;               // the yes/no rule switch the referee reads
    int32_t weathereffects;         // 1: the ball's ground follows the weather
    int32_t pitchwetness;           // 0 dry
    // Written by match preparation, read by the popups' top-scorer message.
    int32_t lastmatch;              // non-zero: the fixture is the last of its stage
    uint32_t compoptions;           // bit 0: the competition's scoring race closes with this match
    // Written by match preparation, read by the closing cut scene: when the
    // override is set, the winners' scene plays exactly when its value is
    // non-zero, for the home side.
    int32_t decideoverride;
    int32_t decidevalue;
    // Set by match preparation once the competition has reached the second
    // half of its run: the commentary names the teams in their later forms.
    int32_t compprogress;
    // Non-zero: no pre-match, period-end or result commentary.
    int32_t nocommentary;
    // Set by the front end's first-run defaults (0); only the options
    // exchange carries it.
    int32_t exchangeword;
    // Word 31 of the options exchange: a guest keeps the host's value;
    // nothing reads it.
    int32_t optionsword31;
};

extern MatchSettings matchsettings;
