// What the link screens share: the link globals (the link kind itself is
// fecontrollers' FE_getLinkKind), the address book "save\addr.bk" of the
// modem screen, and the 16-bit table check that guards the book and the
// custom team transfers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "netgame/commops.h"   // CommNameEntry: the machine-name table's record

constexpr int FE_BOOK_ENTRIES = 16;
constexpr int FE_BOOK_ROWS = 4;
constexpr int FE_BOOK_LASTFIRST = FE_BOOK_ENTRIES - FE_BOOK_ROWS;   // 12
constexpr const char* FE_ADDRBOOK_FILE = "save\\addr.bk";

// The address book as stored: 712 bytes, little-endian.
struct __attribute__((packed)) AddressBook {
    uint8_t check[4];                   // the table check of bytes 4..711, upper half 0
    char dial[FE_BOOK_ENTRIES][20];     // dial strings
    char name[FE_BOOK_ENTRIES][20];     // entry names
    char machine[32];
    char match[32];
    uint8_t first[4];                   // first entry shown, 0..12
};
static_assert(sizeof(AddressBook) == 712);
static_assert(offsetof(AddressBook, name) == 324);
static_assert(offsetof(AddressBook, machine) == 644);
static_assert(offsetof(AddressBook, match) == 676);
static_assert(offsetof(AddressBook, first) == 708);

// The link globals.
extern uint32_t FE_linkPort;                    // selected port 0..3
extern char FE_machineName[32];                 // "MACHINE" until a book is loaded
extern char FE_matchName[32];
extern CommNameEntry FE_machineNames[4];        // the linked machines, entry 0 the host

// The 16-bit table check, computed byte by byte from 0.
uint16_t FE_tableCheck(const void* data, size_t size);

// The book in memory while a link screen is open.
AddressBook* FE_addressBook();
// Loads "save\addr.bk": a missing or short file or a wrong check gives the
// empty book ("PLAYER", "GAME").  Every text ends in a NUL; the machine and
// match names take the book's; the first entry shown becomes 0.
void FE_loadAddressBook();
// Writes the book with the machine name and a fresh check, through a
// temporary file and a rename; nothing when the file cannot be written.
void FE_saveAddressBook();
// The book's first entry shown, held to 0..12.
int FE_bookFirst();
void FE_setBookFirst(int first);
// Empties the machine-name table.
void FE_clearMachineNames();
// Program start (the tests): the globals as a fresh process has them.
void FE_resetLinkGlobals();
