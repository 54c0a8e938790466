// The user panel: four action buttons ("WB00" delete a user, "WB01" new
// user, "WB02" and "WB03" the screen's own) and the four user slots
// ("WB04".."WB07"), the screen's controller slot 1, over the profiles of
// table 0; a new user's initials typed on the on-screen keyboard, shifted
// 30 pixels right.  The panel tells its screen what was chosen:
// FEMSG_POPUP_OPTION1 (slot) a user deleted, FEMSG_POPUP_OPTION2 (button:
// 2, 3, or 4..7 for a slot) a choice, FEMSG_POPUP_OPTION3 closed.
//
//     FE_openUserPanelFor(controllerSlot);
//     FE_userPanelTick();                  // every frame from the screen
#pragma once
#include <cstdint>

enum : uint32_t { FE_PANELCLOSED = 0, FE_PANELCHOOSING = 1, FE_PANELINITIALS = 2, FE_PANELDIALOG = 3 };
constexpr int FE_PANELSLOT = 1;
constexpr int FE_PANELBUTTONS = 8;

struct UserPanel {
    uint32_t state;
    uint32_t subMode;                   // 0 normal, 1 choosing the slot to delete, 2 delete answered
    uint32_t highlighted;               // 0..7
    uint32_t enabled[FE_PANELBUTTONS];
    uint32_t namingSlot, initialsLength;
    char initials[4];
    int32_t row, column;
    int32_t baseX = -1, baseY = -1;     // -1: taken from "SX01"
    uint32_t skip;                      // the next frame does nothing
    int32_t rememberedSlot;             // the front end's controlling slot before
    uint32_t deleteTarget, deleteKeep;  // the slot to delete; the dialog's answer
    uint32_t settling;                  // typed keys wait for the starting select's release
};
extern UserPanel FE_userPanel;
// The last initials entry: 1 cancelled, 2 accepted (0 none yet); the
// owning screen reads and clears it.
extern uint8_t PROFILE_nameEditResult;

void FE_openUserPanel(int padIndex);
void FE_openUserPanelFor(int controllerSlot);
void FE_openUserPanelHere();
void FE_closeUserPanel();
uint32_t FE_getUserPanelState();
void FE_userPanelTick();
void PROFILE_beginNameEdit(int slot);
void PROFILE_endNameEdit();
const char* PROFILE_getNameEditBuffer();
// The slot texts the panel shows (for its screen and the tests).
const char* FE_userSlotText(int slot);
// Program start and the tests: closed, nothing remembered.
void FE_resetUserPanel();
