// The game's movies and the legal screen, in the folders the game opens
// them from.
#include "mkdata.h"
#include "mkmovie.h"
#include "mksheet.h"
#include "mkteamart.h"

#include <set>

#include "win/madplay.h"

namespace {

// A shape file ("SHPP") of one 32-bit shape.
std::vector<uint8_t> shapefile(const char name[4], const std::vector<uint32_t>& pixels, int width, int height)
{
    std::vector<uint8_t> b;
    mksheet_entry(b, mksheet_header(b, "SHPP", 1), 0, std::string(name, 4));
    mksheet_block(b, 0x7D, 0, width, height, 0, 0, 0);   // 32 bits a pixel
    for (uint32_t p : pixels)
        mkdata_put32(b, p);
    mksheet_size(b);
    return b;
}

// The film of team 'team''s ground: its picture, the crowd astir.
std::vector<uint8_t> teamclip(int team)
{
    static_assert(MKMOVIE_CLIPW == MKTEAM_GROUNDW && MKMOVIE_CLIPH == MKTEAM_GROUNDH);
    madenc::MovieLayout s;
    s.width = MKMOVIE_CLIPW;
    s.height = MKMOVIE_CLIPH;
    s.frames = 10;
    s.q = 4;
    return madenc::encodemovie(s, [team](int n, madenc::Picture& out) {
        out = madenc::fromrgb(mkteam_ground(team, n / 3), MKMOVIE_CLIPW, MKMOVIE_CLIPH);
    });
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
        if (names.insert(name).second && !mkdata_write(video + name + ".mad", teamclip((int)id)))
            return false;
    return mkdata_write(dir + "/artingame/fescreens/fsh/legalscreen.fsh",
                        shapefile("SC00", mkmovie_legalnotice(), MKMOVIE_LEGALW, MKMOVIE_LEGALH));
}
