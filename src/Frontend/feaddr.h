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
// The message box: "WEE1" shows language string textId, controller slot 5
// on.
constexpr int FE_LINKMESSAGESLOT = 5;
void FE_showLinkMessage(int textId);
// The same with a text of the caller's (kept while shown).
void FE_showLinkText(const char* text);
void FE_hideLinkMessage();
// The cable screen's connected (1) or idle (0) look: its buttons' state.
void FE_setCableConnected(int on);
// The modem screen's connected (1) or idle (0) look: navigation, the
// panels (idle slot 8, connected slot 9) and the Start shortcut.
constexpr int FE_MODEMIDLESLOT = 8, FE_MODEMLINKEDSLOT = 9;
void FE_setModemConnected(int on);
// After a cable or modem connect: the machine-name table gets the host's
// name in entry 0 and the guest's in entry 1 on both machines.
void FE_exchangeMachineNames();
// The book's four rows show entries first..first + 3; the scroll arrows
// "AU01" and "AD00" hide at the ends (while the idle panel shows).
void FE_showBookPage();
void FE_updateBookArrows();
// Scrolls the book by delta entries (held to 0..12): 1 when it moved.
int FE_scrollBook(int delta);
// The dial string of a book entry when it can be dialled: not empty and
// without a control character (a book written elsewhere may hold any
// bytes, and the number goes to the modem's command line); else null.
const char* FE_bookDialString(int entry);
// Program start (the tests): the globals as a fresh process has them.
void FE_resetLinkGlobals();
