// The library palette.
#include "win/palette.h"

#include "win/abort.h"
#include "win/ddlock.h"
#include "win/dispwind.h"
#include "win/initgrf.h"

#include <cstdlib>

uint32_t librarypalette[256];

namespace {

// Clips a range to the 256 entries; false when nothing is left.
bool cliprange(int& first, int& count)
{
    // A start below 0 shortens the count too: first -10 with count 20 becomes 0 and 10, while 250
    // with 20 becomes 250 and 6. A start past 255 leaves a count of zero or less, hence false.
    if (first < 0) {
        count += first;
        first = 0;
    }
    if (first + count > 256)
        count = 256 - first;
    return count > 0;
}

} // namespace

void applypalette(WINDISPLAY* rec, int first, int count)
{
    if (!rec)
        rec = &windisplay;
    // Only a DirectDraw display of 8 bits or fewer has entries to send; elsewhere the setters
    // change librarypalette alone.
    if (graphicsstate.load() != GRAPHICS_DDRAW || rec->bitcount >= 9 || !cliprange(first, count))
        return;
    for (int i = first; i < first + count; ++i) {
        uint32_t c = librarypalette[i];
        rec->palentries[i] = {(uint8_t)(c >> 16), (uint8_t)(c >> 8), (uint8_t)c, 0};
    }
    // The dirty range, with its last entry included, grows to cover this change as well as those
    // already noted.
    if (first < rec->dirtyfirst)
        rec->dirtyfirst = (int16_t)first;
    if (first + count - 1 > rec->dirtylast)
        rec->dirtylast = (int16_t)(first + count - 1);
    WIND* saved = nullptr;
    bool wassaved = false;
    // A locked surface is dealt with before setwinpalette, by the save hook or, without one, by
    // unlocking. The restore hook then gets null if nothing was saved.
    if (rec->locked) {
        wassaved = true;
        if (windhooks.savewindow)
            saved = windhooks.savewindow();
        else
            unlocksurface(rec);
    }
    setwinpalette(rec);
    // In a window, the colours are read back from palentries, so librarypalette follows whatever
    // setwinpalette left there. The top byte is kept.
    if (!rec->fullscreen) {
        for (int i = first; i < first + count; ++i) {
            const auto& e = rec->palentries[i];
            librarypalette[i] = (librarypalette[i] & 0xFF000000u) | (e.r << 16) | (e.g << 8) | e.b;
        }
    }
    if (wassaved && windhooks.restorewindow)
        windhooks.restorewindow(saved);
}

void setpalette(int first, int count, const uint8_t* rgb)
{
    int f = first, n = count;
    if (!cliprange(f, n))
        return;
    // Skips the colours of entries clipped off the front: with first -2 the source moves 6 bytes
    // and entry 0 gets the third colour.
    rgb += (f - first) * 3;
    for (int i = 0; i < n; ++i, rgb += 3)
        librarypalette[f + i] = 0xFF000000u | (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
    applypalette(nullptr, f, n);
}

void setpalette32(int first, int count, const uint32_t* argb)
{
    int f = first, n = count;
    if (!cliprange(f, n))
        return;
    argb += f - first;
    // The top byte is stored as given, where setpalette and vgapalette force it to 0xFF.
    for (int i = 0; i < n; ++i)
        librarypalette[f + i] = argb[i];
    applypalette(nullptr, f, n);
}

void vgapalette(int first, int count, const uint8_t* vga)
{
    int f = first, n = count;
    if (!cliprange(f, n))
        return;
    vga += (f - first) * 3;
    // Widens 6 bits to 8 by repeating the top bits at the bottom, so the full range is reached: 63
    // gives 252 | 3 = 255 and 32 gives 128 | 2 = 130.
    auto widen = [](uint8_t c) { return (uint32_t)(uint8_t)((c << 2) | (c >> 4)); };
    for (int i = 0; i < n; ++i, vga += 3)
        librarypalette[f + i] = 0xFF000000u | widen(vga[0]) << 16 | widen(vga[1]) << 8 | widen(vga[2]);
    applypalette(nullptr, f, n);
}

void getpalette(int first, int count, uint8_t* rgb)
{
    // The range is not clipped: entries outside 0..255 read as black, and the buffer must hold
    // count * 3 bytes whatever the range.
    for (int i = 0; i < count; ++i, rgb += 3) {
        int k = first + i;
        uint32_t c = k >= 0 && k < 256 ? librarypalette[k] : 0;
        rgb[0] = (uint8_t)(c >> 16);
        rgb[1] = (uint8_t)(c >> 8);
        rgb[2] = (uint8_t)c;
    }
}

void getpalette32(int first, int count, uint32_t* argb)
{
    for (int i = 0; i < count; ++i) {
        int k = first + i;
        argb[i] = k >= 0 && k < 256 ? librarypalette[k] : 0;
    }
}

void getvgapalette()
{
    ABORTPOS();
    fatalabort("getvgapalette - STOP USING VGA PALETTES, THEY`VE BEEN OBSOLETE FOR 5 YEARS!\n");
    // Keeps the noreturn promise should fatalabort come back.
    std::abort();
}
