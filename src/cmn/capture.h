// Packet capture and the communication layers' trace levels.  The layers
// record tagged events (a short text, an optional 4-byte label, optional
// data bytes and a code, usually their connection number) into one ring of
// 64-byte entries stamped with the library tick.  Nothing is recorded until
// the ring exists, and each layer first compares its own trace level with
// the event's.  The ring can be written to a text file, and each entry
// echoed on the monochrome debug screen.
//
// KESTO_CAPTURE=FILE[:ENTRIES] (read by capturestartup, which the library's
// start-up calls) creates a ring of ENTRIES (default 4096), raises the
// packet and network layers' levels to 4 and writes the dump to FILE at
// program exit.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

constexpr int CAPTURE_ROOM = 53;    // data bytes, then the text

struct CAPTUREENTRY {
    uint32_t tick;
    uint8_t label[4];
    uint8_t datalength;
    uint8_t code;
    uint8_t flags;          // CAPF_ below
    uint8_t room[CAPTURE_ROOM];
};
static_assert(sizeof(CAPTUREENTRY) == 64);

enum : uint8_t {
    CAPF_TEXT = 1,
    CAPF_LABEL = 2,
    CAPF_DATA = 4,
    CAPF_ATTENTION = 8,
};

// Trace levels, 0 at load.  Packet layers: 1 connection events, 2
// failures and shut-downs, 3 every packet and acknowledgement, 4 garbage,
// 5 every process tick and receive notify.  Network layers (service layer,
// IPX, lobby): 3 and 4 for most messages, 5 received datagrams.
extern std::atomic<int> pkttracelevel;
extern std::atomic<int> nettracelevel;
extern std::atomic<int> modemloglevel;
// Echo every recorded entry on the monochrome screen (0 at load).
extern std::atomic<int> captureecho;

// Reserves the ring ("capturebuf", entries x 64 + 4 bytes, in the memory
// class given) unless it exists; 1 when the ring exists afterwards.
int createcapture(int32_t entries, int memclass);
// Records one entry (overwriting the oldest when full): the text cut at 53
// characters, the label's 4 bytes (null: none), as many data bytes as the
// text leaves room for.  1 when the ring exists, 0 when not.
int capturerecord(const char* text, const void* label, const void* data, int32_t length, int attention,
                  int code);
// Writes every entry from the oldest to the host file 'path' (through a
// temporary file renamed over it) and frees the ring; 1 when written.
int dumpcapture(const char* path);
// Frees the ring without writing it.
void freecapture();

// Records when *level is at least 'event'.
inline int tracecapture(const std::atomic<int>& level, int event, const char* text, const void* label,
                        const void* data, int32_t length, int attention, int code)
{
    if (level.load(std::memory_order_relaxed) < event)
        return 0;
    return capturerecord(text, label, data, length, attention, code);
}

// The ring's entries, oldest first (tests and tools): the count, and a copy
// of entry i (0 the oldest); 0 when there is no such entry.
int capturecount();
int captureentry(int index, CAPTUREENTRY* out);
// One entry as a dump line, with its line end; the characters written.
int captureline(const CAPTUREENTRY* e, char* out, size_t size);

// Reads KESTO_CAPTURE (see above); 1 when capture was switched on.
int capturestartup();
