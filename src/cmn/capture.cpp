// Packet capture.  The ring is one named block: a 4-byte header (the
// number of entries) and the entries.  Everything about it lives under one
// lock, created with the ring.
#include "cmn/capture.h"

#include "cmn/memstd.h"
#include "cmn/ticks.h"
#include "platform/hostfs.h"
#include "win/exitfunc.h"
#include "win/mono.h"
#include "win/threads.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

// The trace levels and the echo switch are atomics outside the ring's lock, so a layer can compare
// its level without waiting for a thread that is recording.
std::atomic<int> pkttracelevel{0};
std::atomic<int> nettracelevel{0};
std::atomic<int> modemloglevel{0};
std::atomic<int> captureecho{0};

namespace {

// The live entries start at slot oldest and run on for fill entries, wrapping at size. A null
// block means there is no ring, and the other fields are then zero. Only block is the reservation;
// entries points 4 bytes into it and must not be freed itself.
struct Ring {
    uint8_t* block = nullptr;   // "capturebuf"
    CAPTUREENTRY* entries = nullptr;
    int32_t size = 0;
    int32_t fill = 0;
    int32_t oldest = 0;
};

// The ring is made and dropped rarely; a plain mutex guards it whole.
std::mutex g_lock;
Ring g_ring;

std::string g_dumppath;     // KESTO_CAPTURE's file

// Puts the first byte lowest whatever the host's byte order: the label "ABCD" reads as 44434241 in
// hex.
uint32_t labelvalue(const uint8_t* label)
{
    return (uint32_t)label[0] | (uint32_t)label[1] << 8 | (uint32_t)label[2] << 16 | (uint32_t)label[3] << 24;
}

// The text of an entry: behind the data, NUL-terminated unless it fills
// the rest of the room.
size_t entrytext(const CAPTUREENTRY* e, const char** text)
{
    *text = reinterpret_cast<const char*>(e->room + e->datalength);
    // The length is one byte and can hold up to 255, so it is tested before the subtraction below,
    // which would otherwise wrap to a huge limit.
    if (!(e->flags & CAPF_TEXT) || e->datalength > CAPTURE_ROOM)
        return 0;
    return strnlen(*text, (size_t)(CAPTURE_ROOM - e->datalength));
}

void fillentry(CAPTUREENTRY* e, const char* text, const void* label, const void* data, int32_t length,
               int attention, int code)
{
    // Clearing the whole entry also supplies the text's terminator, because the copy at the end
    // brings only the characters.
    memset(e, 0, sizeof *e);
    e->tick = getticks();
    e->code = (uint8_t)code;
    if (attention)
        e->flags |= CAPF_ATTENTION;
    if (label) {
        memcpy(e->label, label, 4);
        e->flags |= CAPF_LABEL;
    }
    size_t textroom = 0;
    size_t textlength = 0;
    if (text) {
        textlength = strnlen(text, CAPTURE_ROOM);
        // Text has first claim on the room, and its terminator counts. A 10-character text takes
        // 11 bytes and leaves 42 for data; one of 53 or more takes all 53, with no terminator and
        // no data.
        textroom = textlength < CAPTURE_ROOM ? textlength + 1 : textlength;
        e->flags |= CAPF_TEXT;
    }
    size_t datalength = data && length > 0 ? (size_t)length : 0;
    if (datalength > CAPTURE_ROOM - textroom)
        datalength = CAPTURE_ROOM - textroom;
    if (datalength) {
        memcpy(e->room, data, datalength);
        e->flags |= CAPF_DATA;
    }
    e->datalength = (uint8_t)datalength;
    memcpy(e->room + datalength, text ? text : "", textlength);
}

void echo(const CAPTUREENTRY* e, int32_t length)
{
    const char* text;
    size_t n = entrytext(e, &text);
    char copy[CAPTURE_ROOM + 1];
    memcpy(copy, text, n);
    copy[n] = 0;
    // The byte count printed is the caller's length, which can exceed what the entry kept.
    monoprintf("%08x%c[%02x] %4.4s %08x %20s %4d bytes\n", e->tick, ':', e->code,
               (e->flags & CAPF_ATTENTION) ? "ATTN" : "    ", labelvalue(e->label), copy, (int)length);
}

// The caller must hold g_lock.
void freering()
{
    if (g_ring.block)
        purgememadr(g_ring.block);
    g_ring = Ring{};
}

void dumpatexit()
{
    // A ring already dumped or freed makes dumpcapture return 0, so an earlier dump is not
    // overwritten with an empty one.
    if (!g_dumppath.empty())
        dumpcapture(g_dumppath.c_str());
}

} // namespace

int createcapture(int32_t entries, int memclass)
{
    std::lock_guard<std::mutex> l(g_lock);
    // An existing ring is kept with its entries, even when another size is asked for.
    if (g_ring.block)
        return 1;
    // The upper limit keeps entries * 64 + 4 within 32 bits: 33554431 entries is the most
    // accepted.
    if (entries <= 0 || entries > (INT32_MAX - 4) / 64)
        return 0;
    ABORTPOS();
    auto* block = static_cast<uint8_t*>(reservememadr("capturebuf", entries * 64 + 4, (uint32_t)memclass));
    if (!block)
        return 0;
    memcpy(block, &entries, 4);
    g_ring.block = block;
    g_ring.entries = reinterpret_cast<CAPTUREENTRY*>(block + 4);
    g_ring.size = entries;
    g_ring.fill = 0;
    g_ring.oldest = 0;
    return 1;
}

int capturerecord(const char* text, const void* label, const void* data, int32_t length, int attention, int code)
{
    CAPTUREENTRY copy;
    {
        std::lock_guard<std::mutex> l(g_lock);
        if (!g_ring.block)
            return 0;
        int32_t slot;
        // With size 4, oldest 0 and fill 3, the entry goes to slot 3 and fill becomes 4. The next
        // one overwrites slot 0 and oldest moves to 1.
        if (g_ring.fill < g_ring.size) {
            slot = (g_ring.oldest + g_ring.fill) % g_ring.size;
            g_ring.fill++;
        } else {
            slot = g_ring.oldest;
            g_ring.oldest = (g_ring.oldest + 1) % g_ring.size;
        }
        CAPTUREENTRY* e = &g_ring.entries[slot];
        fillentry(e, text, label, data, length, attention, code);
        // Copied under the lock, so the echo can run after its release, when another thread may
        // already have reused the slot or freed the ring.
        copy = *e;
    }
    if (captureecho.load())
        echo(&copy, length);
    return 1;
}

int capturecount()
{
    std::lock_guard<std::mutex> l(g_lock);
    return g_ring.block ? g_ring.fill : 0;
}

int captureentry(int index, CAPTUREENTRY* out)
{
    std::lock_guard<std::mutex> l(g_lock);
    if (!g_ring.block || index < 0 || index >= g_ring.fill)
        return 0;
    *out = g_ring.entries[(g_ring.oldest + index) % g_ring.size];
    return 1;
}

int captureline(const CAPTUREENTRY* e, char* out, size_t size)
{
    std::string line;
    char buf[64];
    const char* attn = (e->flags & CAPF_ATTENTION) ? "ATTN" : "    ";
    if (e->code)
        snprintf(buf, sizeof buf, "%08x %4s %02x:", e->tick, attn, e->code);
    else
        snprintf(buf, sizeof buf, "%08x %4s   :", e->tick, attn);
    line += buf;
    if (e->flags & CAPF_LABEL) {
        char c[4];
        for (int i = 0; i < 4; i++)
            c[i] = e->label[i] >= 32 && e->label[i] <= 127 ? (char)e->label[i] : '_';
        snprintf(buf, sizeof buf, " %08x %c%c%c%c ", labelvalue(e->label), c[0], c[1], c[2], c[3]);
        line += buf;
    } else {
        // As wide as the label column (space, 8 digits, space, 4 characters, space), which keeps
        // the texts aligned.
        line += std::string(15, ' ');
    }
    const char* text;
    size_t n = entrytext(e, &text);
    line.append(text, n);
    line += ' ';
    for (int i = 0; i < e->datalength && i < CAPTURE_ROOM; i++) {
        snprintf(buf, sizeof buf, " %02x", e->room[i]);
        line += buf;
    }
    line += '\n';
    snprintf(out, size, "%s", line.c_str());
    // A line cut to fit reports size - 1, what out really holds, so dumpcapture can append exactly
    // that many characters.
    return (int)std::min(line.size(), size ? size - 1 : 0);
}

int dumpcapture(const char* path)
{
    std::lock_guard<std::mutex> l(g_lock);
    if (!g_ring.block || !path)
        return 0;
    std::string text;
    // The longest line a ring entry gives is 193 characters, with 53 data bytes at three
    // characters each, so none is cut here.
    char line[256];
    for (int32_t i = 0; i < g_ring.fill; i++) {
        int n = captureline(&g_ring.entries[(g_ring.oldest + i) % g_ring.size], line, sizeof line);
        text.append(line, (size_t)n);
    }
    // A failed write leaves the ring in place, and the dump can be tried again.
    if (!plat::host_writefile(path, text, 0644, false))
        return 0;
    // Calling freecapture here would lock g_lock a second time, which std::mutex does not allow.
    freering();
    return 1;
}

void freecapture()
{
    std::lock_guard<std::mutex> l(g_lock);
    freering();
}

int capturestartup()
{
    const char* value = getenv("KESTO_CAPTURE");
    if (!value || !*value)
        return 0;
    std::string path = value;
    int32_t entries = 4096;
    size_t colon = path.rfind(':');
    // Only digits after the last colon count as a size: "trace.txt:500" gives trace.txt and 500
    // entries, while "a:b" stays whole as the path. Sizes are capped at 1048576, and 0 is refused
    // by createcapture.
    if (colon != std::string::npos && colon + 1 < path.size() &&
        path.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
        entries = (int32_t)std::min(strtol(path.c_str() + colon + 1, nullptr, 10), 1L << 20);
        path.resize(colon);
    }
    if (path.empty() || !createcapture(entries, defaultmemclass.load()))
        return 0;
    // Raises the levels to 4 but leaves a higher one alone.
    pkttracelevel = std::max(pkttracelevel.load(), 4);
    nettracelevel = std::max(nettracelevel.load(), 4);
    static bool registered = false;
    if (!registered) {
        addexitfunc(dumpatexit);
        registered = true;
    }
    g_dumppath = path;
    return 1;
}
