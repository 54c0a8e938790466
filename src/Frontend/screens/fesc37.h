// The custom teams and export screen: a saved season's human team made a
// custom team ("NM00"/"NM01" the seasons, "NM04".."NM07" the chosen
// season's human teams, the pointer "EB01" to the free custom slot that
// takes it, its name typed on the keyboard with the text cursor "SX02"),
// the four custom teams ("NM08".."NM11"), deleting one ("NM12", then the
// team; asking 228, or 432/433 when saved custom cups play with it, which
// go with it), copying the save file to a floppy disk ("NM13"; 451 done,
// 434 failed), the editor ("BT44").  Leaving writes the edits when changed
// and always the export copy "Export\savefile.bin".
#pragma once
#include <cstdint>

struct FeObject;
struct ScreenState;
struct SaveImage;

// The lists' sections.
enum : uint16_t {
    SC37_SEASONS = 0, SC37_TEAMS = 1, SC37_CUSTOM = 2, SC37_COPY = 3, SC37_DELETING = 4, SC37_OUTSIDE = 5,
};
constexpr int SC37_FIELD = 17;      // the name field's characters

struct CustomScreenLocals {
    uint16_t deleting;          // choosing the custom team to delete
    uint16_t changed, editor;
    SaveImage* image;
    char names[4][34];
    uint16_t section, row;
    int16_t target;             // the free custom slot a season team goes to (-1 none)
    uint16_t pointing;          // the target is being chosen
    uint16_t keyboard;          // the name keyboard is open
    uint16_t lastDown;          // the last pad move was down
    uint16_t slot;              // the chosen season slot
    uint16_t seasonTeam;
    uint16_t humans[2];         // per season slot, its human teams
    uint16_t humanIds[2][4];
    char seasonNames[2][12];
    char teamNames[4][34];
    char field[SC37_FIELD + 1];     // padded with spaces
    uint16_t cursor;            // the text cursor's place in the field
    int32_t column, keyRow, baseX, baseY;
    uint16_t blink;
    uint32_t settling;          // typed keys wait for the opening select's release
};
const CustomScreenLocals* SC37_locals();
// The mouse filter: 1 when the mouse may highlight the object.
int SC37_mayHighlight(const FeObject* object);
// One key on the open name keyboard ('<' erases, '#' finishes).
void SC37_key(char key);

int FESC37(ScreenState* screen, int message, uint32_t parameter);
