// The user profiles' table operations: table 0 the front end's own four,
// table 1 an imported save image's four (none until the import screen
// sets them); slots 0..3.  Names are three letters and a NUL.
#pragma once
#include <cstdint>

struct UserProfile;

// The first free or used slot, -1 for none; the number of used slots.
int FE_firstFreeProfile(int table);
int FE_firstUsedProfile(int table);
int FE_usedProfiles(int table);
int FE_isProfileUsed(int table, int slot);
// Every byte zero, not in use.
void FE_clearProfile(int table, int slot);
// The whole record from one table's slot to another's, its name bounded.
void FE_copyProfile(int toTable, int toSlot, int fromTable, int fromSlot);
// At most three characters of the name.
void FE_setProfileName(int table, int slot, const char* name);
// The name copied bounded (three letters and a NUL; empty without one).
void FE_getProfileName(int table, int slot, char out[4]);
int FE_getProfileInUse(int table, int slot);
void FE_setProfileInUse(int table, int slot, int inUse);
