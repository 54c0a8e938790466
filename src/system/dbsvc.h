// What the match session needs from the football database when a command
// file names the teams: the tables, the three database images and the
// language strings.  The database fills the entries (FEDB_bindservices) when
// the shell binds its services; a null entry means the database is not
// built in, and the session says so instead of playing.
#pragma once
#include <cstdint>

struct DatabaseServices {
    uint32_t (*FCDB_init)(int memoryClass, int editedTeams, int editedPlayers, int transfers, int teamSheets,
                          int groupList, int teamList, int playerList);
    void (*FCDB_clearEdits)();
    uint32_t (*FCDB_reserveStats)(int memoryClass, int capacity);
    void (*FCDB_clearStats)();
    // 1 when attached; 0 when an image is refused: FCDB_attachError gives
    // the reason and which image (0 main, 1 team texts, 2 player texts).
    int (*FCDB_attachImages)(const void* main, uint32_t mainSize, const void* teamText, uint32_t teamTextSize,
                             const void* playerText, uint32_t playerTextSize);
    const char* (*FCDB_attachError)(int* image);
    void (*FCDB_free)();
    void (*FCDB_freeStats)();
    // How many strings the language files hold (0 while not bound).
    int FCLG_strings;
    int (*FCLG_reserveIndex)(int count, int memoryClass);
    int (*FCLG_buildIndex)(const void* image, uint32_t size);
    int (*FCLG_freeIndex)();
    const char* (*FCLG_getString)(int number);
    // 1 when the team is in the database (with a null view, only the test).
    int (*FCDB_getTeam)(void* teamView, int teamId);
    // The command file's match: a one-match competition of kind 0 (game) or
    // 2 (training) between the two team ids, prepared into the match sides
    // and the match settings.  1, or 0 with the reason (naming a mistyped
    // team id) in 'why'.
    int (*TOURN_prepareCommandMatch)(int kind, int homeTeam, int awayTeam, char* why, int whySize);
};
extern DatabaseServices dbservices;

// True once the database has filled its entries.
bool dbsvc_present();
