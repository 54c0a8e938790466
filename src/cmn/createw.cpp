/*
 * Creates and removes the windows that drawing goes to. icreatewindow checks the request, reserves
 * one block for descriptor, shape header and pixels, then takes the row and column tables from the
 * separate row space, which must be set up beforehand. removewindow gives all of this back after
 * making sure the current window no longer refers to it. A single fallback window, made on first
 * need, is shared through one static pointer and takes over when the current window is removed.
 */
#include "cmn/createw.h"

#include <cstdio>
#include <cstring>

#include "cmn/memstd.h"
#include "cmn/row.h"
#include "cmn/shape.h"
#include "win/abort.h"
#include "win/window.h"

namespace {

WIND* fallback = nullptr;

// A stop when asked for, else a quiet 0.
#define CREATEFAIL(...)                                                                                       \
    do {                                                                                                      \
        if (stop) {                                                                                           \
            ABORTPOS();                                                                                       \
            fatalabort(__VA_ARGS__);                                                                          \
        }                                                                                                     \
        return nullptr;                                                                                       \
    } while (0)

} // namespace

uint32_t windowdepth()
{
    const WINDISPLAYHOOKS* h = getwindisplayhooks();
    uint32_t d = h && h->displaydepth ? h->displaydepth() : 0;
    return d ? d : 8;
}

int storagebits(int depth)
{
    return depth == 15 ? 16 : depth;
}

uint32_t windowrowbytes(int width, int depth)
{
    // Rounds up to whole bytes: 10 pixels at 1 bit take 2 bytes. Depth 15 counts as 16 bits, so 3
    // such pixels take 6.
    return (uint32_t)(((int64_t)storagebits(depth) * width + 7) / 8);
}

void setwinddesc(WIND* w, int32_t width, int32_t height, int depth, uint8_t kind, uint8_t* base)
{
    // The clearing also sets minx and miny to 0 and leaves the tables and the surface null until
    // the caller fills them in.
    memset(w, 0, sizeof(WIND));
    w->id = WIND_ID;
    w->width = width;
    w->height = height;
    w->maxx = width;
    w->maxy = height;
    w->bpp = (uint8_t)depth;
    w->type = shapetypeofdepth(depth);
    w->kind = kind;
    w->base = base;
}

WIND* icreatewindow(int32_t width, int32_t height, int32_t depth, uint32_t memclass, int stop)
{
    // Keeps the caller's own value for the block name and the messages, as depth 0 is replaced
    // below.
    const int32_t asked = depth;
    if (depth == 0)
        depth = (int32_t)windowdepth();
    if (width < 0 || width > WIND_MAXWIDTH || height < 0 || height > WIND_MAXHEIGHT)
        CREATEFAIL("createwindow - INVALID WINDOW DIMENSIONS\nrequested: %dx%dx%d maximum: %dx%d\n", width, height,
                   asked, WIND_MAXWIDTH, WIND_MAXHEIGHT);
    uint8_t type = shapetypeofdepth(depth);
    if (!type)
        CREATEFAIL("createwindow - INVALID DEPTH\nrequested: %dx%dx%d BPP MUST BE 1,4,8,15,16,24,OR 32\n", width,
                   height, asked);

    uint32_t rowbytes = windowrowbytes(width, depth);
    // At the largest size and 32 bits the pixels take 2^29 bytes, so the total still fits the
    // int32_t passed to reservememadr.
    int64_t bytes = (int64_t)sizeof(WIND) + 16 + (int64_t)height * rowbytes;
    char name[40];
    snprintf(name, sizeof name, "%dx%dx%d", width, height, asked);
    // Quiet here: the failure is reported in this routine's own words.
    int keep = abortonerror.exchange(0);
    ABORTPOS();
    WIND* w = static_cast<WIND*>(reservememadr(name, (int32_t)bytes, memclass));
    // Put back at once, before CREATEFAIL can return or stop.
    abortonerror = keep;
    if (!w) {
        if (stop)
            ++abortmemdump;
        CREATEFAIL("createwindowadr - OUT OF MEMORY\nrequested: %dx%dx%d bytes: %d available: %d\n", width, height,
                   asked, (int)bytes, (int)largestfreememclass(memclass));
    }

    uint8_t* header = reinterpret_cast<uint8_t*>(w + 1);
    // Byte 0 is the shape type; width and height follow at 4 and 6, low byte first, so 640 is
    // stored as 80 02 in hex. The size limits above keep both within 16 bits.
    memset(header, 0, 16);
    header[0] = type;
    header[4] = (uint8_t)width;
    header[5] = (uint8_t)(width >> 8);
    header[6] = (uint8_t)height;
    header[7] = (uint8_t)(height >> 8);
    setwinddesc(w, width, height, depth, WIND_MEMORY, header);

    // From here on the block exists, so each failure must purge it before CREATEFAIL, which
    // returns from the function.
    if (!hasrowspace()) {
        purgememadr(w);
        CREATEFAIL("createwindow - ROW TABLE MANAGER NOT INITIALIZED\ncall initrow or initgraphics first.  "
                   "requested: %dx%dx%d.\n",
                   width, height, asked);
    }
    w->rowbytes = rowbytes;
    // Row offsets begin at 16 because base points at the shape header, not at the first pixel.
    // Column offsets are counted in bits and shifted down by 3 to give bytes.
    w->rowtable = allocrowrun(16, rowbytes, 0, height);
    w->coltable = allocrowrun(0, (uint32_t)storagebits(depth), 3, width);
    // One table may exist although the other failed, so both are given back.
    if (!w->rowtable || !w->coltable) {
        freerows(w->rowtable);
        freerows(w->coltable);
        purgememadr(w);
        CREATEFAIL("createwindowblock - OUT OF ROW SPACE\nrequested: %dx%d\n", width, height);
    }
    return w;
}

WIND* createwindow(int32_t width, int32_t height, int32_t depth, uint32_t memclass)
{
    return icreatewindow(width, height, depth, memclass, abortonerror.load());
}

WIND* trycreatewindow(int32_t width, int32_t height, int32_t depth, uint32_t memclass)
{
    return icreatewindow(width, height, depth, memclass, 0);
}

void removewindow(WIND* w)
{
    if (!w)
        return;
    // Drawing must never reach a freed window through the current copy.
    if (CURWIND.id == WIND_ID && CURWIND.base == w->base && CURWIND.rowtable == w->rowtable) {
        // The fallback cannot stand in for itself, so removing it while current leaves no window
        // selected. For another window, getfallbackwindow may have to create the fallback at this
        // point.
        if (w == fallback)
            unsetwindow();
        else
            setwindow(getfallbackwindow());
    }
    // Forgetting the pointer lets getfallbackwindow make a new one later.
    if (w == fallback)
        fallback = nullptr;
    const WINDISPLAYHOOKS* h = getwindisplayhooks();
    if (w->surface && h && h->releasesurface)
        h->releasesurface(w->surface);
    freerows(w->rowtable);
    freerows(w->coltable);
    w->rowtable = w->coltable = nullptr;
    w->bpp = 0;
    w->type = 0;
    w->id = WIND_REMOVED;
    purgememadr(w);
}

WIND* getfallbackwindow()
{
    // Depth 0 takes the display depth of the moment, and the window keeps it if that depth changes
    // later. When creation fails, the pointer stays null and the next call tries again.
    if (!fallback)
        fallback = createwindow(8, 8, 0, (uint32_t)defaultmemclass.load());
    return fallback;
}

WIND* existingfallbackwindow()
{
    return fallback;
}

void removefallbackwindow()
{
    removewindow(fallback);
    fallback = nullptr;
}
