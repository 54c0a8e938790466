// The match start exchange: the host's seed, its options record and the two
// team ids travel to the guests, which check each before they take it.
// Where the exchange reads and writes is a target: the program's (bound in
// SETUP_bindservices) or, for a second session in the same process, one of
// its own.
#pragma once
#include <cstdint>

#include "system/gameoptions.h"

struct CommSession;

struct CommStartTarget {
    MatchSettings* settings;                        // null: the match settings
    // The option bytes that travel with the settings (null: the stand-in
    // below, until the front end keeps its option records).
    void (*getbytes)(OptionBytes* out);
    void (*putbytes)(const OptionBytes& in);
    // The match sides' team ids (side 0 home, 1 away) and the database's
    // test for a team.
    int (*teamid)(int side);
    void (*setteamid)(int side, int id);
    int (*teamexists)(int id);
};
// The program's target.
extern CommStartTarget commstart;

// The calling thread's session reads and writes 'target' (null: the
// program's).  The record must outlive the session's use of it.
void COMM_settarget(const CommStartTarget* target);

// The stand-in option bytes: the stadium from and to the settings' stadium
// word, byte 37's low bit from and to option bit 10 (automatic replays),
// the rest kept here with the front end's first-run values.
void COMM_standinbytes(const MatchSettings& m, OptionBytes* out);
void COMM_keepstandinbytes(MatchSettings* m, const OptionBytes& in);
