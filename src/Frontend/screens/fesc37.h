// The custom teams and export screen: the four custom teams ("NM08"..
// "NM11"), deleting one ("NM12", then the team; asking 228, or 432/433
// when saved custom cups play with it, which go with it), copying the save
// file to a floppy disk ("NM13"; 451 done, 434 failed), the editor
// ("BT44").  Leaving writes the edits when changed and always the export
// copy "Export\savefile.bin".
#pragma once
#include <cstdint>

struct ScreenState;
struct SaveImage;

struct CustomScreenLocals {
    uint16_t deleting;          // choosing the custom team to delete
    uint16_t changed, editor;
    SaveImage* image;
    char names[4][34];
};
const CustomScreenLocals* SC37_locals();

int FESC37(ScreenState* screen, int message, uint32_t parameter);
