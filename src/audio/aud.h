// The game's sound: starts and stops the sound system for the run, sets up
// and frees each match's sound, serves every audio part once a simulation
// step, carries out pause and resume, keeps the five user volume options
// and the master ramp that ducks effects, chants and crowd under the
// commentary, and fills the event engine's host table.
//
// Every part stays silently off when its files or memory are missing; no
// call reports an error beyond a result of 0, and while the sound is not
// up every call does nothing.
//
//     AUD_init();                           // end of start-up
//     AUD_matchsetup();                     // first period of a match
//     AUD_update();                         // each simulation step
//     AEV_free(); AUD_matchfree();          // end of the match
//     AUD_shutdown();                       // before the main window closes
#pragma once
#include <cstdint>

// Volume categories, the index of their user option.
enum : int { AUDCAT_EFFECTS = 0, AUDCAT_CHANTS = 1, AUDCAT_CROWD = 2, AUDCAT_COMMENTARY = 3, AUDCAT_MUSIC = 4 };
constexpr int AUD_OPTIONS = 5;

struct AudioSetup {
    uint32_t enabled;                  // 1 after AUD_init succeeded
    uint32_t options[AUD_OPTIONS];     // percent
    uint32_t rampActive;
    uint32_t masterCurrent;            // percent in force (100 idle)
    uint32_t masterTarget;
    uint32_t masterPrevious;
    int64_t masterAccumulator;         // 16.16
    int64_t masterSlope;               // per two library ticks, 16.16
    uint32_t masterStart;              // where the ramp began
    uint32_t masterLastTick;
    uint32_t running;                  // 0 while paused
    uint32_t pausePending;
    uint32_t pauseRequest;             // 0 pause, 1 resume
};
extern AudioSetup audsetup;

// The command file's sound-off bits (SOUNDOFF_*): its hook adds them here.
extern uint32_t audsoundoff;
void AUD_setsoundoff(uint32_t bit);
uint32_t AUD_soundoff();

int AUD_init();
void AUD_shutdown();
void AUD_matchsetup();
void AUD_matchfree();
void AUD_update();
int AUD_requestpause(int state);
void AUD_applypause();
void AUD_fademaster(int target, int ticks);
// A category's volume 0..127 (another category number comes back as is).
int AUD_volume(int category);
// The same scaled by a level in percent (another category: the level).
int AUD_scalevolume(int category, int level);
void AUD_setoption(int index, int value);
int AUD_getoption(int index);
void AUD_connectengine();

// The engine's memory and file slots.
int AUD_enginereserve(const char* name, void** out, int32_t size);
int AUD_enginefree(void* block);
int32_t AUD_enginefile(const char* name, void* buffer, int32_t size);
const void* AUD_engineinfo();

// A volume for the sound library: 0..127.
int AUD_libvolume(int64_t v);
