// The game's movies and the legal screen, in the folders the game opens
// them from.
#include "mkdata.h"
#include "mkmovie.h"

#include <set>

#include "win/madplay.h"

namespace {

// A shape file ("SHPP") of one 32-bit shape.
std::vector<uint8_t> shapefile(const char name[4], const std::vector<uint32_t>& pixels, int width, int height)
{
    std::vector<uint8_t> b = {'S', 'H', 'P', 'P'};
    mkdata_put32(b, 0);            // size, filled in below
    mkdata_put32(b, 1);
    b.insert(b.end(), {'K', 'S', 'T', 'O'});
    b.insert(b.end(), name, name + 4);
    mkdata_put32(b, 24);           // the shape follows the directory
    b.push_back(0x7D);             // 32 bits a pixel
    b.insert(b.end(), {0, 0, 0});  // no attached block
    mkdata_put16(b, (uint32_t)width);
    mkdata_put16(b, (uint32_t)height);
    mkdata_put16(b, 0);
    mkdata_put16(b, 0);
    mkdata_put32(b, 0);
    for (uint32_t p : pixels)
        mkdata_put32(b, p);
    const uint32_t size = (uint32_t)b.size();
    for (int i = 0; i < 4; ++i)
        b[4 + i] = (uint8_t)(size >> (8 * i));
    return b;
}

} // namespace

bool mkvideo(const std::string& dir)
{
    const std::string video = dir + "/data/video/";
    if (!mkdata_write(video + "vz_sting.mad", mkmovie_intro()) ||
        !mkdata_write(video + "complete.mad", mkmovie_complete()))
        return false;
    std::set<std::string> names;
    uint32_t id;
    const char* name;
    for (int i = 0; MAD_movieentry(i, &id, &name); ++i)
        if (names.insert(name).second && !mkdata_write(video + name + ".mad", mkmovie_teamclip((int)names.size())))
            return false;
    return mkdata_write(dir + "/artingame/fescreens/fsh/legalscreen.fsh",
                        shapefile("SC00", mkmovie_legalnotice(), MKMOVIE_LEGALW, MKMOVIE_LEGALH));
}
