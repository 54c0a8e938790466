// The user profiles' table operations.
#include "Frontend/feprofile.h"

#include <cstring>

#include "Frontend/festate.h"
#include "database/profile.h"

// Finds, counts, clears, copies and names user profiles held in numbered tables. Each access goes
// through FE_getUserProfile; a null slot reads as unused or empty and ignores writes. A slot
// counts as used when its inUse byte is exactly 1, and the searches return -1 when nothing fits.
int FE_firstFreeProfile(int table)
{
    // Without the null test a slot with no profile would look free, since FE_isProfileUsed gives 0
    // for it.
    for (int i = 0; i < PROFILE_USERS; i++)
        if (FE_getUserProfile(table, i) && !FE_isProfileUsed(table, i))
            return i;
    return -1;
}

int FE_firstUsedProfile(int table)
{
    for (int i = 0; i < PROFILE_USERS; i++)
        if (FE_isProfileUsed(table, i))
            return i;
    return -1;
}

int FE_usedProfiles(int table)
{
    int n = 0;
    for (int i = 0; i < PROFILE_USERS; i++)
        n += FE_isProfileUsed(table, i);
    return n;
}

int FE_isProfileUsed(int table, int slot)
{
    return FE_getProfileInUse(table, slot) == 1 ? 1 : 0;
}

void FE_clearProfile(int table, int slot)
{
    if (UserProfile* p = FE_getUserProfile(table, slot))
        memset(p, 0, sizeof *p);
}

void FE_copyProfile(int toTable, int toSlot, int fromTable, int fromSlot)
{
    UserProfile* to = FE_getUserProfile(toTable, toSlot);
    const UserProfile* from = FE_getUserProfile(fromTable, fromSlot);
    if (!to || !from || to == from)
        return;
    // The whole record goes across, inUse included, so copying an unused profile makes the target
    // slot unused.
    memcpy(to, from, sizeof *to);
    to->name[sizeof to->name - 1] = 0;
}

void FE_setProfileName(int table, int slot, const char* name)
{
    if (UserProfile* p = FE_getUserProfile(table, slot)) {
        // Zeroing first keeps the name terminated, as the copy below leaves at least the last byte
        // untouched.
        memset(p->name, 0, sizeof p->name);
        memcpy(p->name, name, strnlen(name, sizeof p->name - 1));
    }
}

void FE_getProfileName(int table, int slot, char out[4])
{
    memset(out, 0, 4);
    if (const UserProfile* p = FE_getUserProfile(table, slot))
        memcpy(out, p->name, strnlen(p->name, 3));
}

int FE_getProfileInUse(int table, int slot)
{
    const UserProfile* p = FE_getUserProfile(table, slot);
    return p ? p->inUse : 0;
}

void FE_setProfileInUse(int table, int slot, int inUse)
{
    if (UserProfile* p = FE_getUserProfile(table, slot))
        p->inUse = (uint8_t)inUse;
}
