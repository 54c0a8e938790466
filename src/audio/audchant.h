// Supporters' chants: one shared chant sequence ("chant.vzm") sung by
// whichever chant bank is added for it.  The banks of the chant folder are
// sorted at set-up into generic chants and chants of the two teams; a
// request loads one in the background into one of two players, which fades
// it in, holds it and fades it out.  Time here is library ticks.
#pragma once
#include <cstdint>

#include "cmn/queue.h"

constexpr int CHANT_PLAYERS = 2;
constexpr int CHANT_BANKS = 300;
constexpr uint32_t CHANT_BANKBUF = 122880;
constexpr uint32_t CHANT_DEADLINE = 200;   // library ticks a load or a start may take

enum : uint32_t { CHANT_LOADREQUESTED = 0, CHANT_LOADING = 1, CHANT_PLAYING = 2, CHANT_FADING = 3 };
enum : uint32_t { CHANTSIDE_FIRST = 0, CHANTSIDE_SECOND = 1, CHANTSIDE_GENERIC = 2 };

struct ChantNameRow {
    char name[12];
    uint32_t side;
};

struct ChantBankEntry {
    QLINK link;
    uint32_t side;
    char name[9];                      // the file name's first 8 characters, lower-cased
};

struct ChantPlayer {
    QLINK link;
    ChantBankEntry* entry;
    uint32_t state;
    uint32_t volume;                   // percent
    uint32_t deadline;
    uint32_t phaseEnd;
    uint32_t fadein, fadeout, hold;
    uint32_t request;                  // the asynchronous load
    int32_t loaded;                    // bytes, once it finished
    uint8_t* buffer;                   // "bnkbuf", CHANT_BANKBUF bytes
    int32_t bank, seq, play;           // -1 none
};

struct ChantHost {
    uint32_t setUp;
    char folder[260];
    void* sequence;
    uint32_t sequenceSize;
    ChantNameRow rows[5];
    ChantPlayer* players;
    ChantBankEntry* entries;
    uint32_t entryCount;
    uint32_t genericCursor;
    QUEUE free, loading, playing;
    QUEUE all, sides[3];               // sides: first, second, generic
};
extern ChantHost audchant;

int AUD_chantinit();
void AUD_chantfree();
void AUD_chantservice();
int AUD_chantstart(int side, int fadein, int fadeout, int hold, int volume);   // slot 5
void AUD_chantfade(int time);                                                   // slot 6
void AUD_chantvolume();
// The duck and restore retargets, over 'ticks' library ticks.
void AUD_chantretarget(int ticks);

// Slot 5 as the engine's table takes it (no result).
void AUD_chantstartslot(int side, int fadein, int fadeout, int hold, int volume);
// The side a bank file's name gives against the rows, -1 for none.
int AUD_chantside(const ChantNameRow rows[5], const char* filename);
