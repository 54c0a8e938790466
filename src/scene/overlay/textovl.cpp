// The text overlay's sheet and glyph table.
#include "scene/overlay/textovl.h"

#include <cctype>
#include <cstring>

#include "scene/textures/texbank.h"
#include "system/arena.h"

namespace {

// The rectangle is looked up by the shape's code but the texture corners by its name, so both keys
// are taken from the same index.
void fillGlyph(OverlayGlyph& g, const TextureBank& bank, int32_t index)
{
    char name[8];
    bank.getCodeName(index, name);
    int32_t w = 0, h = 0, x = 0, y = 0;
    bank.getRect(bank.codeAt(index), &w, &h, &x, &y);
    g.x = x;
    g.y = y;
    g.width = w;
    g.height = h;
    bank.getUVTopLeft(name, &g.u[0], &g.v[0]);
    bank.getUVTopRight(name, &g.u[1], &g.v[1]);
    bank.getUVBottomRight(name, &g.u[2], &g.v[2]);
    bank.getUVBottomLeft(name, &g.u[3], &g.v[3]);
}

} // namespace

bool OVERLAY_isBigName(const char* name)
{
    static const char big[] = "BIG";
    // An empty name stops here, before name[1] is read. A one-letter name such as "A" fails on its
    // terminator in the first round, so the loop does not read past the end of a short name.
    if (!name[0])
        return false;
    for (int i = 0; i < 3; ++i)
        if (std::toupper((unsigned char)name[i + 1]) != big[i])
            return false;
    return true;
}

// Kept with the overlay's texts: the clock display and the player bars
// both upper-case their names with it.
void WORLD_upperCase(char* text)
{
    if (!text)
        return;
    // Capitals lie 0x20 below: 0xE9 becomes 0xC9. 0xF7 is the division sign, and 0xDF and 0xFF
    // have no Latin-1 capital, so they stay.
    for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p)
        if ((*p >= 'a' && *p <= 'z') || (*p >= 0xE0 && *p <= 0xF6) || (*p >= 0xF8 && *p <= 0xFE))
            *p = (unsigned char)(*p - 0x20);
}

void OVERLAY_init(TextOverlay* o)
{
    memset(o, 0, sizeof *o);
}

bool OVERLAY_load(TextOverlay* o, const char* path)
{
    // Frees what an earlier load left, so the overlay must have been through OVERLAY_init first.
    OVERLAY_free(o);
    o->banks = new (ARENA_NEW) TextureBankList;
    if (!o->banks || !o->banks->load(path, TEXBANK_GENERAL))
        return false;
    o->banks->buildAll();
    for (int32_t b = 0; b < o->banks->bankCount; ++b) {
        const TextureBank* bank = o->banks->banks[b];
        for (int32_t i = 0; bank && i < bank->count(); ++i) {
            char name[8];
            bank->getCodeName(i, name);
            // "Gbig" would otherwise overwrite the glyph of 'G'.
            if (!name[0] || OVERLAY_isBigName(name))
                continue;
            // Unsigned, so characters above 127 index the table's upper half.
            const uint8_t c = (uint8_t)name[0];
            fillGlyph(o->glyphs[c], *bank, i);
            o->bankOf[c] = (uint16_t)b;
        }
    }
    return true;
}

void OVERLAY_free(TextOverlay* o)
{
    if (o->banks) {
        o->banks->free();
        ARENA_delete(o->banks);
    }
    // Clears the list pointer too, so a second free does nothing.
    memset(o, 0, sizeof *o);
}
