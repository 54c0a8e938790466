// The command file: an optional text of whitespace-separated tokens named
// on the command line, which overrides the start-up defaults and can start
// a match or a training session without the front end.
//
//     [QRM_COMMAND_FILE]
//     GAMEMODE: GAME  HOME_TEAM_ID: 4  AWAY_TEAM_ID: 32
//     WEATHER_NDROPS_TABLE 100 80 60
//     [/QRM_COMMAND_FILE]
#pragma once
#include <cstddef>
#include <cstdint>

// Settings the command file hands to the parts of the game that own them
// (audio, front end, network session, controller slots, match engine).  An
// entry left null drops its setting.
struct CmdFileHooks {
    void (*soundoff)(uint32_t bit);             // sound-off bits 0x01..0x10
    void (*femouse)(int on);                    // the front end's mouse switch
    void (*fegfxreplace)(int on);               // the front end's graphics replacement
    void (*setdialstring)(const char* number);  // modem number to dial
    void (*setport)(int port);                  // serial port, 0 for COM1
    void (*setlocalside)(int pad, int side);    // local pad 0..3: 0 home, 1 away
    void (*setnametestbed)();                   // commentary name test
    void (*setdpadshots)(int on);
    void (*setsidestats)(int value, int side);  // side 0 home, 1 away
};
extern CmdFileHooks cmdfilehooks;

// Sound-off bits.
enum : uint32_t { SOUNDOFF_AUDIO = 0x01, SOUNDOFF_SPEECH = 0x02, SOUNDOFF_FX = 0x04, SOUNDOFF_CROWD = 0x08,
                  SOUNDOFF_CHANTS = 0x10 };

// 1 when the file was read to its end, 0 when it was missing or rejected.
int SETUP_readcommandfile(const char* path);
// The same over a text in memory.
int SETUP_parsecommandfile(const char* text, size_t len);
// What the last parse found wrong ("line 4: unknown keyword 'HALF_MINU'"),
// or that it ran to the end of a text without the closing token; empty
// when the text was whole.  SETUP_readcommandfile prints it behind the
// file's name.
const char* SETUP_commandfileproblem();
