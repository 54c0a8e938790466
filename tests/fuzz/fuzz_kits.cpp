// The kit manager from arbitrary bytes: one kit file (chosen by the last
// byte: the kit sheet, a strip, faces, hair, beards or numbers) replaced by
// the input, the others from the generator, and the teams' kit words and
// appearance bytes taken from the input; then a whole build through the
// pipeline's counting driver table, a substitution's repaint and the
// teardown.  The good kit sheet's entries and the strip files' shapes are
// shrunk to small places in their cells, and the good faces, hair, beards
// and numbers are small shapes under the generator's names, so its six
// pages are small, little is read an input and thousands of inputs run a
// minute; an input standing for one of them picks its own sizes.  The
// texture pool is emptied, not given back, between inputs.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "../../tools/mkdata/mkkits.h"
#include "database/matchside.h"
#include "fuzzquarantine.h"
#include "fuzzscene.h"
#include "fuzztemp.h"
#include "match/team.h"
#include "scene/players/kits.h"
#include "scene/players/matchplayers.h"
#include "scene/textures/batch.h"
#include "scene/textures/dtexture.h"

namespace {

std::string root;
TeamView teams[2];
PlayerView views[2][11];
PlayerRecord records[2][11];
MatchPlayers* players;

// The files the input may stand in for.
const char* const TARGETS[] = {"strip.fsh",   "shirtfronthome0.fsh", "shirtbackaway0.fsh", "sockhome0.fsh",
                               "faces.fsh",   "hair.fsh",            "beards.fsh",         "numbers.fsh",
                               "numberseng.fsh", "shirtbackrefeng.fsh"};

void put(const std::string& name, const uint8_t* data, size_t size)
{
    if (!fuzzscene::writeFile(root + "/artingame/models/strips/" + name, data, size))
        abort();
}

// The generated set for kit words 1..4 (file 0 of both sides).
std::vector<mkkit::File> good;

// A small stand-in for a head-part or number file: 'count' shapes named
// as the generator names them ("%04d" from 1, or "%02d" from 0), 8 x 8,
// half of each clear so that blends and draws pass both kinds of pixel.
std::vector<uint8_t> smallParts(const char* format, int first, int count, uint32_t argb)
{
    std::vector<SheetShape> shapes;
    for (int n = first; n < first + count; ++n) {
        char name[8];
        snprintf(name, sizeof name, format, n);
        SheetShape sh;
        sh.name = name;
        sh.width = sh.height = 8;
        sh.argb.assign(64, 0);
        for (int i = 0; i < 32; ++i)
            sh.argb[(size_t)i] = argb + (uint32_t)n;
        shapes.push_back(sh);
    }
    return mksheet(shapes);
}

bool endsWith(const std::string& s, const char* tail)
{
    const size_t n = strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}
// The good copy of the file the last input replaced.
void restore(const char* name)
{
    for (const mkkit::File& f : good)
        if (f.path.substr(f.path.rfind('/') + 1) == name)
            put(name, f.bytes.data(), f.bytes.size());
}

void setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    fuzzscene::startScene();
    root = fuzztempdir("fuzz-kits");
    if (root.empty())
        abort();
    std::filesystem::create_directories(root + "/artingame/models/strips");
    good = mkkit::files({{1, 2, 3, 4, {3, 0, 0}, {12, 0, 0}}, {3, 4, 1, 2, {9, 0, 0}, {16, 0, 0}}}, 8);
    for (mkkit::File& f : good) {
        if (endsWith(f.path, "/faces.fsh"))
            f.bytes = smallParts("%04d", 1, 27, 0xFFC08060u);
        else if (endsWith(f.path, "/hair.fsh"))
            f.bytes = smallParts("%04d", 1, 48, 0xFF201000u);
        else if (endsWith(f.path, "/beards.fsh"))
            f.bytes = smallParts("%04d", 1, 12, 0xFF402000u);
        else if (endsWith(f.path, "/numbers.fsh") || endsWith(f.path, "/numberseng.fsh"))
            f.bytes = smallParts("%02d", 0, 100, 0xFFFFFF00u);
    }
    for (const mkkit::File& f : good)
        put(f.path.substr(f.path.rfind('/') + 1), f.bytes.data(), f.bytes.size());
    if (chdir(root.c_str()) != 0)
        abort();
    players = static_cast<MatchPlayers*>(calloc(1, sizeof(MatchPlayers)));
    for (int t = 0; t < 2; ++t) {
        matchteamsetup[t].view = &teams[t];
        for (int i = 0; i < 11; ++i) {
            records[t][i].view = &views[t][i];
            matchteams[t].players[i] = &records[t][i];
        }
    }
}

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
    if (size > (1 << 20))
        return 0;
    static const char* replaced = nullptr;
    const uint8_t pick = size ? data[size - 1] : 0;
    const char* target = TARGETS[pick % (sizeof TARGETS / sizeof TARGETS[0])];
    // The last input's file back to good, unless this one replaces it too.
    if (replaced && replaced != target)
        restore(replaced);
    replaced = target;
    put(replaced, data, size);
    // Teams: kit words and appearance from the input's first bytes.
    auto byte = [&](size_t i) { return i < size ? data[i] : (uint8_t)0; };
    for (int t = 0; t < 2; ++t) {
        teams[t] = TeamView{};
        teams[t].homeKit1 = (uint16_t)(1 + (byte(t) & 3));
        teams[t].homeKit2 = (uint16_t)(byte(2 + t) & 7);
        teams[t].awayKit1 = (uint16_t)(1 + (byte(4 + t) & 3));
        teams[t].awayKit2 = (uint16_t)(byte(6 + t) & 7);
        teams[t].homeColours[0] = (uint8_t)(byte(8 + t) % 23);
        teams[t].awayColours[0] = (uint8_t)(byte(10 + t) % 23);
        teams[t].nationCode = byte(12 + t) & 1 ? 10 : 1;
        matchteams[t].playerCount = byte(14 + t) % 13;
        for (int i = 0; i < 11; ++i) {
            views[t][i] = PlayerView{};
            views[t][i].id = (uint16_t)(t * 100 + i);
            uint8_t* v = reinterpret_cast<uint8_t*>(&views[t][i]);
            for (int k = 15; k <= 21; ++k)
                v[k] = byte(16 + (size_t)(t * 11 + i) * 3 + (size_t)k % 3) * (uint8_t)k;
            views[t][i].shirtNumber = byte(90 + (size_t)i);
            views[t][i].position = i == 0 ? 0 : 3;
        }
    }
    ArenaMark mark;
    ARENA_mark(&mark);
    memset(static_cast<void*>(players), 0, sizeof(MatchPlayers));
    {
        KitManager* kits = new (ARENA_NEW) KitManager(players);
        if (kits) {
            kits->mode = 1;
            kits->build();
            DTEX_uploadAll();
            views[0][1].id = 999;   // a substitution
            KIT_handleEvent(7);
            ARENA_delete(kits);
        }
    }
    BatchRegistry::clear();
    DTEX_clear();   // the pool's pages kept for the next input
    ARENA_release(&mark);
    return 0;
}
