// The import screen: custom teams and users copied from another save file
// (the import copy "import\savefile.bin", or the floppy's "savefile.bin"
// once the source button "BT09" is pressed) into the player's.  The source
// side lists their custom teams ("NM04".."NM07") and users ("NM12".."NM15"),
// the target side the player's ("NM00".."NM03", "NM08".."NM11"); a source
// entry is chosen, then a free target (any one when all four are taken),
// then confirmed.  A user whose name another of the player's users has is
// renamed on the user panel's keyboard first.  The player's file is written
// when the screen goes, if anything changed.
#pragma once
#include <cstdint>

#include "Frontend/fecustom.h"

struct ScreenState;
struct SaveImage;

// Modes.
enum : uint16_t {
    SC38_TARGETTEAM = 0, SC38_TARGETUSER = 1, SC38_SOURCETEAM = 2, SC38_SOURCEUSER = 3, SC38_OUTSIDE = 4,
    SC38_CONFIRM = 7, SC38_SOURCEBUTTON = 8,
};

// "FESC38 Locals".
struct ImportLocals {
    uint16_t mode, returnMode;
    uint16_t kind;              // being confirmed: 0 custom team, 1 user
    uint16_t target, source;    // indices 0..3
    uint16_t direction;         // last pad move: 0 up, 1 down
    uint16_t answer;            // 0 yes, 1 no
    uint16_t full;              // the target list is full
    uint16_t fromFloppy;        // the source: 0 import copy, 1 floppy
    CustomTeamList lists[3];    // the player's, the import copy's, the floppy's
    char drives[2][4];          // the import folder's drive, the current source's
    char floppyRoot[8];
    uint16_t changed, editor, renaming;
    uint8_t savedInUse;
    char savedName[4];
    SaveImage* player;
    SaveImage* import;
    SaveImage* floppy;
    char rows[16][24];          // NM00..NM15's texts
};
const ImportLocals* SC38_locals();

int FESC38(ScreenState* screen, int message, uint32_t parameter);
