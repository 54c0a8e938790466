// Front-end state that the rest of the game reads.
#include "Frontend/festate.h"

#include "database/profile.h"
#include "database/tourn.h"

// Holds plain state behind small accessors; slot, user and side numbers out of range read as null
// or -1 and write nothing. The current competition is a pointer of its own beside the two slots.
uint8_t FE_language;
uint8_t FE_inMatch;
uint32_t FE_inMatchFlags;
uint8_t FE_mouseFlag;
uint8_t FE_incrementalDrawing = 1;
uint8_t FE_listMode;
uint8_t FE_selectedGroup;
FeSeasonData feseason;
FeGameSetup FE_gameSetup;

namespace {

uint16_t gamemode;
Competition* slots[2];
Competition* current;
UserProfile profiles[PROFILE_USERS];
UserProfile* imported;
int8_t sidemap[2] = {-1, -1};

} // namespace

uint16_t FE_getGameMode()
{
    return gamemode;
}

void FE_setGameMode(uint16_t mode)
{
    gamemode = mode;
}

void FE_setCompetitionSlot(int slot, Competition* record)
{
    if (slot != 0 && slot != 1)
        return;
    // If the replaced record was current, the new one takes over, so current does not go on
    // pointing at the old one. All start null, so the first record set becomes current without a
    // TOURN call.
    if (current == slots[slot])
        current = record;
    slots[slot] = record;
}

Competition* FE_getCompetitionSlot(int slot)
{
    return slot == 0 || slot == 1 ? slots[slot] : nullptr;
}

void FE_selectCompetition(int slot)
{
    if (slot == 0) {
        current = slots[0];
        TOURN_setActiveSlot0();
    } else if (slot == 1) {
        current = slots[1];
        TOURN_setActiveSlot1();
    }
}

Competition* FE_getCompetition()
{
    return current;
}

UserProfile* FE_getUserProfile(int table, int n)
{
    if (n < 0 || n >= PROFILE_USERS)
        return nullptr;
    if (table == 0)
        return &profiles[n];
    // The imported pointer must lead to PROFILE_USERS entries, as only n is checked.
    if (table == 1 && imported)
        return &imported[n];
    return nullptr;
}

void FE_setImportedProfiles(UserProfile* four)
{
    imported = four;
}

int FE_getSideMap(int side)
{
    return side == 0 || side == 1 ? sidemap[side] : -1;
}

void FE_setSideMap(int side, int user)
{
    if (side == 0 || side == 1)
        sidemap[side] = (int8_t)user;
}
