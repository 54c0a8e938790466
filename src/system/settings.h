// The start-up settings: the 3D options, the game mode and display kind,
// the match defaults the session copies, the command file's switches and
// the objects start-up creates.  Filled in layers: the 3D options' static
// defaults, SETUP_defaults, the 3D options file, then the command file.
#pragma once
#include <cstdint>

class CCpuInfo;
class CDirectInput;

enum : uint32_t { GAMEMODE_FE = 0, GAMEMODE_GAME = 1, GAMEMODE_TRAINING = 2, GAMEMODE_TRAINING_PK = 3 };
enum : uint32_t { DISPLAY_NONE = 0, DISPLAY_VOODOO = 1, DISPLAY_D3D = 2, DISPLAY_SOFTTRI = 3 };
enum : uint32_t { SPEED_NORMAL = 0, SPEED_FAST = 1, SPEED_FASTER = 2, SPEED_FASTEST = 3 };
enum : uint32_t { DIFFICULTY_NOVICE = 0, DIFFICULTY_AMATEUR = 1, DIFFICULTY_PRO = 2 };
// Graphics cards the texture banks treat specially.
enum : uint32_t { CARD_UNKNOWN = 0, CARD_PERMEDIA2 = 1, CARD_G100 = 2, CARD_RIVA128 = 3, CARD_RIVATNT = 4 };

constexpr int SETTINGS_NAMELEN = 64;
constexpr int SETTINGS_STADIUMLEN = 256;

struct GameSettings {
    // 3D options.
    uint32_t card3d;                     // an add-on 3D card
    char cardname[SETTINGS_NAMELEN];     // upper-cased
    char cardname2[SETTINGS_NAMELEN];
    uint32_t cardtype;                   // CARD_*
    uint32_t triple;
    uint32_t skydome;
    uint32_t software;                   // the software rasteriser driver
    uint32_t lightmaps;
    uint32_t shadows;
    uint32_t texdetail;
    uint32_t lightmaplevel;
    float loddist[3];                    // player-model detail distances
    uint32_t sideflag;                   // written by the 3D pipeline each frame
    float farlimit;

    // Main part.
    uint32_t gamemode;                   // GAMEMODE_*
    uint32_t displaykind;                // DISPLAY_*
    uint32_t gamespeed;                  // SPEED_*
    char stadiumname[SETTINGS_STADIUMLEN];
    uint32_t playaudiocd;                // restore the CD audio play verb at shutdown
    uint32_t stadiumnamed;
    uint32_t cutscenes;
    uint16_t hometeam;
    uint16_t awayteam;
    uint32_t halflength;                 // minutes
    uint32_t refstrictness;              // 1..100
    uint32_t bookings;
    uint32_t offsides;
    uint32_t injuries;
    uint32_t popups;
    uint32_t moviesdisabled;
    uint8_t hwmodels;                    // hardware player models
    uint8_t lightmapson;
    uint32_t replaysdisabled;
    float pmscale[3];                    // player-model colour scale: red, green, blue
    uint32_t readpackets;
    uint32_t writepackets;
    uint32_t difficulty;                 // DIFFICULTY_*
    uint8_t soundoff;                    // the command file's sound-off bits (SOUNDOFF_*)
    CDirectInput* input;
    CCpuInfo* cpuinfo;
    uint32_t* sideflagptr;

    // Command-file values kept for the network session and the commentary.
    uint32_t networkrole;                // 0 none, 1 host, 2 client
    uint32_t multiplayer;                // 0 network, 1 modem, 2 serial, 3 other
    uint32_t linkasked;                  // 1: MULTIPLAYER: named a link (not NONE)
    uint32_t competition;                // 0..5
    uint32_t round;                      // 0..8
    uint32_t nametest;
};

extern GameSettings gamesettings;

// The 3D options' defaults (run before main).
void SETUP_init3doptions();
// The main part's defaults and the match settings' weather and day-or-night.
void SETUP_defaults();

// The command file's sound-off bits gather here.
void SETUP_setsoundoff(uint32_t bit);

// The two packet switches, for the network session.
uint32_t SESSION_getreadpackets();
uint32_t SESSION_getwritepackets();
void SESSION_setreadpackets(uint32_t on);
void SESSION_setwritepackets(uint32_t on);
