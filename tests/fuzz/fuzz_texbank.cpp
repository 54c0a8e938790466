// Texture banks and bank lists from arbitrary bytes: loaded as a sheet
// file, built through the headless software driver (pages drawn, reduced,
// textures made and uploaded), every look-up asked, rebuilt and freed.
// Stops are cancelled so the paths behind each report run too.  A sheet
// whose pages together would pass a 256-square page's pixels is only
// loaded and asked, not built, so that thousands of inputs run a minute.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "7limra/glimrastate.h"
#include "7limra/initgrf.h"
#include "7limra/inithal.h"
#include "cmn/memstd.h"
#include "cmn/row.h"
#include "fuzztemp.h"
#include "scene/pipeline/r3dmath.h"
#include "scene/textures/batch.h"
#include "scene/textures/dtexture.h"
#include "scene/textures/texbank.h"
#include "system/arena.h"
#include "system/settings.h"
#include "win/abort.h"

namespace {

std::string sheetPath;

void setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    aborthook = [](const char*) { return 0; };
    abortonerror = 0;
    const size_t size = 16 << 20;
    initmemadr(aligned_alloc(64, size), size);
    initrow();
    ARENA_reserve(ARENA_SIZE);
    R3D_initConstants();
    GLIMRA_host = GLIMRA_defaulthost();
    GLIMRA_host.addexitfunc = [](void (*)()) {};
    if (!GLIMRA_setdriver("!GlimraSoftwareR") || !inithal() || !GLIMRA_initgraphics(0, 0, 0))
        abort();
    GLIMRA_TABLE.setstate(GLS_TEXBUDGET, 1 << 20);   // a small texture budget: takeovers happen
    // The sheet is named from inside its folder: the game lowers a path's
    // case, and a mixed-case folder name would send every load through a
    // search of /tmp's entries.
    const std::string dir = fuzztempdir("fuzz-texbank");
    if (dir.empty() || chdir(dir.c_str()) != 0)
        abort();
    sheetPath = "sheet.fsh";
}

bool writeSheet(const uint8_t* data, size_t size)
{
    return fuzzrewrite(sheetPath, data, size);
}

void askEverything(const TextureBank& b, uint32_t extra)
{
    float u, v;
    int32_t w, h, x, y, flags;
    char name[5];
    for (int32_t i = -1; i <= b.count() && i < 64; ++i) {
        uint32_t code = b.codeAt(i);
        b.getCodeName(i, name);
        b.getUVTopLeft(name, &u, &v);
        b.getUVTopRight(name, &u, &v);
        b.getUVBottomLeft(name, &u, &v);
        b.getUVBottomRight(name, &u, &v);
        b.getRect(code, &w, &h, &x, &y);
        b.getRectFlags(extra, &w, &h, &x, &y, &flags);
        b.indexOf(name);
        b.hasName(name);
        b.hasCode(code);
        b.flagsAt(i);
        b.shapeAt(i);
    }
}

// The pixels of a bank's page: the side is its larger extent rounded up
// (32 at least); negative extents count as none.
uint64_t pagePixels(const TextureBank& b)
{
    uint64_t side = 32, extent = (uint64_t)std::max(0, std::max(b.pageWidth, b.pageHeight));
    while (side < extent && side < 512)
        side *= 2;
    return side * side;
}

constexpr uint64_t PIXEL_BUDGET = 256 * 256;

} // namespace

// The fuzzer's paths made absolute before the set-up changes folder.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzabsolutepaths(argc, argv);
    setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setup();
    if (size > (1 << 20) || !writeSheet(data, size))
        return 0;
    // The last bytes choose the settings the size rules read.
    uint8_t knobs = size ? data[size - 1] : 0;
    gamesettings.texdetail = knobs & 3;
    gamesettings.cardtype = (knobs >> 2) & 3;
    gamesettings.software = (knobs >> 4) & 1;
    uint32_t extra = size >= 5 ? (uint32_t)data[size - 2] | (uint32_t)data[size - 3] << 8 |
                                     (uint32_t)data[size - 4] << 16 | (uint32_t)data[size - 5] << 24
                               : 0;
    int32_t kind = (knobs >> 5) % 7;

    ArenaMark mark;
    ARENA_mark(&mark);
    {
        TextureBank bank(sheetPath.c_str(), kind);
        askEverything(bank, extra);
        TextureBankList list;
        const bool listed = list.load(sheetPath.c_str(), kind);
        uint64_t pixels = pagePixels(bank);
        for (int32_t i = 0; listed && i < list.bankCount; ++i)
            pixels += pagePixels(*list.banks[i]);
        const bool small = pixels <= PIXEL_BUDGET;
        if (small) {
            bank.build();
            askEverything(bank, extra);
            bank.rebuild();
        }
        if (listed) {
            if (small)
                list.buildAll();
            for (int32_t i = 0; i < list.bankCount; ++i) {
                askEverything(*list.banks[i], extra);
                for (int32_t k = 0; k < list.banks[i]->count() && k < 8; ++k)
                    list.findByCode(list.banks[i]->codeAt(k));
            }
            list.findByName("NONE");
        }
        DTEX_uploadAll();
        if (bank.batchA)
            bank.batchA->flush();
        bank.free();
        list.free();
    }
    BatchRegistry::clear();
    DTEX_reset();
    ARENA_release(&mark);
    return 0;
}
