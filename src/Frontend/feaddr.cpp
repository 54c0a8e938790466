// The link globals, the address book and the table check.
#include "Frontend/feaddr.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/hostfs.h"
#include "platform/path.h"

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

template <size_t N>
void copytext(char (&to)[N], const char* from)
{
    std::strncpy(to, from, N - 1);
    to[N - 1] = 0;
}

uint32_t readword(const uint8_t b[4])
{
    return b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24;
}

void writeword(uint8_t b[4], uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[i] = (uint8_t)(v >> 8 * i);
}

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

} // namespace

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
    if (!path.empty() && plat::host_readfile(path, data) && data.size() >= sizeof book) {
        std::memcpy(&book, data.data(), sizeof book);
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

void FE_resetLinkGlobals()
{
    FE_linkPort = 0;
    copytext(FE_machineName, "MACHINE");
    std::memset(FE_matchName, 0, sizeof FE_matchName);
    FE_clearMachineNames();
    std::memset(&book, 0, sizeof book);
}
