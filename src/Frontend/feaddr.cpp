// The link globals, the address book and the table check.
#include "Frontend/feaddr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Frontend/fechoice.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/fescreen.h"
#include "Frontend/fetrace.h"
#include "platform/hostfs.h"
#include "platform/path.h"
#include "system/inputsvc.h"
#include "system/linksvc.h"

// Holds what the link screens share and moves the address book between its file, memory and the
// modem screen's four rows. FE_loadAddressBook fills the book and the name globals, the page
// functions show a window of four entries starting at the stored first entry, and
// FE_saveAddressBook puts the machine name and a new check into the book before writing it. The
// connected and idle looks are switched here as well, and after a connect the two machines trade
// names in a fixed order. Objects are looked up by id at each use, and the ones a screen lacks are
// mostly skipped.
uint32_t FE_linkPort;
char FE_machineName[32] = "MACHINE";
char FE_matchName[32];
CommNameEntry FE_machineNames[4];

namespace {

// Entries i and 16 x j of the CRC-16/ARC byte table (reflected 0xA001),
// with 0x4600 in the last high entry where that table has 0x4400: stored
// books and the peers' transfers rely on the value as it stands.
constexpr uint16_t CHECKLO[16] = {0x0000, 0xC0C1, 0xC181, 0x0140, 0xC301, 0x03C0, 0x0280, 0xC241,
                                  0xC601, 0x06C0, 0x0780, 0xC741, 0x0500, 0xC5C1, 0xC481, 0x0440};
constexpr uint16_t CHECKHI[16] = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00, 0x2800, 0xE401,
                                  0xA001, 0x6C00, 0x7800, 0xB401, 0x5000, 0x9C01, 0x8801, 0x4600};

AddressBook book;

template <size_t N>
void terminate(char (&text)[N])
{
    text[N - 1] = 0;
}

// Cuts the text to N - 1 characters, 31 for a 32-byte field. strncpy fills the rest with zeros, so
// no bytes of an older, longer text stay behind in the book and enter its check.
template <size_t N>
void copytext(char (&to)[N], const char* from)
{
    std::strncpy(to, from, N - 1);
    to[N - 1] = 0;
}

// Assembled byte by byte, so the stored little-endian order holds on any host. The top byte is
// cast first because shifting it as an int could run into the sign bit.
uint32_t readword(const uint8_t b[4])
{
    return b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24;
}

void writeword(uint8_t b[4], uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[i] = (uint8_t)(v >> 8 * i);
}

// Skips the first 4 bytes, which hold the check itself, and covers the other 708.
uint16_t bookcheck(const AddressBook& b)
{
    return FE_tableCheck((const uint8_t*)&b + 4, sizeof b - 4);
}

void emptybook()
{
    std::memset(&book, 0, sizeof book);
    copytext(book.machine, "PLAYER");
    copytext(book.match, "GAME");
}

constexpr uint32_t WEE1 = FEOBJ_id("WEE1");
constexpr uint32_t BOOKNAMES[FE_BOOK_ROWS] = {FEOBJ_id("BB00"), FEOBJ_id("BB02"), FEOBJ_id("BB04"), FEOBJ_id("BB06")};
constexpr uint32_t BOOKDIALS[FE_BOOK_ROWS] = {FEOBJ_id("BB01"), FEOBJ_id("BB03"), FEOBJ_id("BB05"), FEOBJ_id("BB07")};

void settext(uint32_t id, const char* text)
{
    if (FeObject* o = FEOBJ_findObject(id)) {
        o->literalText = text;
        FEOBJ_setRedraw(o);
    }
}

// Callers give either a text or an id. A null text clears the literal one, and a negative textId
// leaves the object's id as it was. The slot is switched on even when the screen has no "WEE1".
void showmessage(const char* text, int textId)
{
    if (FeObject* o = FEOBJ_findObject(WEE1)) {
        o->literalText = text;
        if (textId >= 0)
            o->f.textId = (uint16_t)textId;
        FEOBJ_setRedraw(o);
    }
    FE_setControllerEnabled(FE_LINKMESSAGESLOT, 1);
}

// One name from the other end into a table entry, cut at its field.
void takename(CommNameEntry& e)
{
    // The buffer is larger than the entry's field, so a long name is received first and cut
    // afterwards. When the service is absent or returns 0, the entry keeps what it had.
    char text[256] = {};
    if (linkservices.COMM_waitmessage && linkservices.COMM_waitmessage(text, (int)sizeof text))
        copytext(e.name, text);
}

} // namespace

// Splits the usual 256-entry table into two of 16: the low and the high half of the index are
// looked up apart and combined by exclusive-or. The bytes 01 00 give 0xC0C1 after the first; the
// second has index 0xC1, so 0xC0C1 ^ 0x5000 ^ 0x00C0 = 0x9001.
uint16_t FE_tableCheck(const void* data, size_t size)
{
    const auto* p = (const uint8_t*)data;
    uint16_t crc = 0;
    for (size_t i = 0; i < size; i++) {
        const uint8_t x = (uint8_t)(p[i] ^ crc);
        crc = (uint16_t)(CHECKLO[x & 15] ^ CHECKHI[x >> 4] ^ (crc >> 8));
    }
    return crc;
}

AddressBook* FE_addressBook()
{
    return &book;
}

void FE_loadAddressBook()
{
    std::string data;
    const std::string path = plat::hostpath(FE_ADDRBOOK_FILE);
    // A longer file is accepted and its extra bytes are ignored.
    if (!path.empty() && plat::host_readfile(path, data) && data.size() >= sizeof book) {
        std::memcpy(&book, data.data(), sizeof book);
        // This test has to come before the texts are terminated below, because that can change
        // bytes the check covers. The stored word is compared in full, so a non-zero upper half
        // fails too.
        if (readword(book.check) != bookcheck(book))
            emptybook();
    } else {
        emptybook();
    }
    // The texts are used as C strings: a book written elsewhere may fill a
    // field to its end.
    for (int i = 0; i < FE_BOOK_ENTRIES; i++) {
        terminate(book.dial[i]);
        terminate(book.name[i]);
    }
    terminate(book.machine);
    terminate(book.match);
    copytext(FE_machineName, book.machine);
    copytext(FE_matchName, book.match);
    FE_setBookFirst(0);
}

void FE_saveAddressBook()
{
    // Only the machine name is taken from its global; the match name is written as the book holds
    // it. The check is computed after the last change to the book, or the next load would reject
    // the file and start empty.
    copytext(book.machine, FE_machineName);
    writeword(book.check, bookcheck(book));
    const std::string path = plat::hostpath(FE_ADDRBOOK_FILE);
    if (path.empty())
        return;
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos)
        plat::host_makefolder(path.substr(0, slash));
    plat::host_writefile(path, std::string((const char*)&book, sizeof book), 0644, false);
}

// The comparison is unsigned, so a stored 0xFFFFFFFF reads as 12 and not as -1, which would index
// before the book.
int FE_bookFirst()
{
    return (int)std::min<uint32_t>(readword(book.first), FE_BOOK_LASTFIRST);
}

void FE_setBookFirst(int first)
{
    writeword(book.first, (uint32_t)std::clamp(first, 0, FE_BOOK_LASTFIRST));
}

void FE_clearMachineNames()
{
    std::memset(FE_machineNames, 0, sizeof FE_machineNames);
}

void FE_showLinkMessage(int textId)
{
    showmessage(nullptr, textId);
}

void FE_showLinkText(const char* text)
{
    showmessage(text, -1);
}

void FE_hideLinkMessage()
{
    FE_setControllerEnabled(FE_LINKMESSAGESLOT, 0);
}

// Connecting disables the listed buttons and moves the highlight to "ATT1", so it does not rest on
// one of them. Going idle makes them selectable again and leaves the highlight where it is.
void FE_setCableConnected(int on)
{
    static const uint32_t IDS[] = {FEOBJ_id("AR02"), FEOBJ_id("BC01"), FEOBJ_id("BT00"), FEOBJ_id("AR00"),
                                   FEOBJ_id("AR01"), FEOBJ_id("bk03"), FEOBJ_id("bk02"), FEOBJ_id("bk01")};
    for (uint32_t id : IDS)
        if (FeObject* o = FEOBJ_findObject(id)) {
            o->f.type = on ? FEOBJ_DISABLED : FEOBJ_SELECTABLE;
            FEOBJ_setRedraw(o);
        }
    if (on)
        FE_highlightId(FEOBJ_id("ATT1"));
}

// Connected, the book rows are disabled, so the up link of "GO00" is turned to "ATT6"; idle, it
// leads back to the dial field of the last row, "BB07". The two panels are exchanged in step with
// this, and the highlight ends on an object belonging to the new look.
void FE_setModemConnected(int on)
{
    static const uint32_t IDS[] = {FEOBJ_id("bk03"), FEOBJ_id("BT00"), FEOBJ_id("AR00"), FEOBJ_id("AR01"),
                                   FEOBJ_id("BC01"), FEOBJ_id("AR02"), FEOBJ_id("bk01")};
    FeObject* go = FEOBJ_findObject(FEOBJ_id("GO00"));
    if (on) {
        for (uint32_t id : IDS)
            FEOBJ_disable(id);
        for (int r = 0; r < FE_BOOK_ROWS; r++) {
            FEOBJ_disable(BOOKNAMES[r]);
            FEOBJ_disable(BOOKDIALS[r]);
        }
        if (go)
            go->f.up = FEOBJ_id("ATT6");
        FE_setControllerEnabled(FE_MODEMLINKEDSLOT, 1);
        FE_setControllerEnabled(FE_MODEMIDLESLOT, 0);
        FE_highlightId(FEOBJ_id("ATT5"));
        FE_allowStartShortcut();
    } else {
        FEOBJ_enableAll();
        if (go)
            go->f.up = BOOKDIALS[FE_BOOK_ROWS - 1];
        FE_setControllerEnabled(FE_MODEMIDLESLOT, 1);
        FE_setControllerEnabled(FE_MODEMLINKEDSLOT, 0);
        FE_blockStartShortcut();
        FE_highlightId(FEOBJ_id("BT00"));
    }
}

void FE_exchangeMachineNames()
{
    // Without both services the name table stays as it was; waiting for names that cannot be sent
    // would serve nothing.
    if (!linkservices.COMM_sendtext || !linkservices.COMM_waitmessage)
        return;
    // The session hands every text back to its sender too: the host's
    // comes first on both machines.
    if (svc_command(10, nullptr, 0)) {
        linkservices.COMM_sendtext(FE_machineName);
        takename(FE_machineNames[0]);
        takename(FE_machineNames[1]);
    } else {
        // The guest waits for the host's name before sending its own. Sending first could put its
        // text ahead of the host's and swap the two entries.
        takename(FE_machineNames[0]);
        linkservices.COMM_sendtext(FE_machineName);
        takename(FE_machineNames[1]);
    }
    char line[160];
    snprintf(line, sizeof line, "link machines %s, %s", FE_machineNames[0].name, FE_machineNames[1].name);
    FE_traceFigures(line);
}

void FE_showBookPage()
{
    // The first entry is at most 12, so the last row reads entry 15 at most, the end of the book.
    const int first = FE_bookFirst();
    for (int r = 0; r < FE_BOOK_ROWS; r++) {
        settext(BOOKNAMES[r], book.name[first + r]);
        settext(BOOKDIALS[r], book.dial[first + r]);
    }
}

void FE_updateBookArrows()
{
    if (!FE_isControllerEnabled(FE_MODEMIDLESLOT))
        return;
    const int first = FE_bookFirst();
    FEOBJ_show(FEOBJ_findObject(FEOBJ_id("AU01")), first > 0);
    FEOBJ_show(FEOBJ_findObject(FEOBJ_id("AD00")), first < FE_BOOK_LASTFIRST);
}

// The move is judged after clamping: from 10 a delta of 4 stops at 12 and gives 1, while from 12 a
// delta of 1 gives 0.
int FE_scrollBook(int delta)
{
    const int before = FE_bookFirst();
    FE_setBookFirst(before + delta);
    FE_showBookPage();
    FE_updateBookArrows();
    return FE_bookFirst() != before;
}

const char* FE_bookDialString(int entry)
{
    if (entry < 0 || entry >= FE_BOOK_ENTRIES || !book.dial[entry][0])
        return nullptr;
    // The cast keeps bytes from 128 up from turning negative where char is signed; they pass as
    // printable. The loop relies on the terminator that loading puts in each dial field.
    for (const char* c = book.dial[entry]; *c; c++)
        if ((uint8_t)*c < 32 || *c == 127)
            return nullptr;
    return book.dial[entry];
}

// The book is zeroed here, without the "PLAYER" and "GAME" names that loading an empty book gives
// it.
void FE_resetLinkGlobals()
{
    FE_linkPort = 0;
    copytext(FE_machineName, "MACHINE");
    std::memset(FE_matchName, 0, sizeof FE_matchName);
    FE_clearMachineNames();
    std::memset(&book, 0, sizeof book);
}
