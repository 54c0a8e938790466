// The longest names of the sample database and where drawn texts end up,
// for the checks that a text keeps to its place, clear of its neighbours
// and of the screen's edge, with the names a match can show.
#pragma once
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "database/fcdb.h"
#include "sampledata.h"
#include "scene/overlay/gamefont.h"
#include "scene/scenetest.h"
#include "testutil.h"

namespace sampletexts {

// Every team name and surname of the sample database (English edition).
struct Names {
    std::vector<std::string> teams, surnames;
};

inline Names read()
{
    Names n;
    const std::string dir = testutil::sampledata() + "/dataingame/";
    const std::string images[3] = {testutil::readfile(dir + "fcdbeng.dbi"), testutil::readfile(dir + "fcdbteng.dbi"),
                                   testutil::readfile(dir + "fcdbpeng.dbi")};
    FCDB_free();
    FCDB_init(0, 0, 0, 0, 0, 0, 0, 7000);
    if (FCDB_attachImages(images[0].data(), (uint32_t)images[0].size(), images[1].data(), (uint32_t)images[1].size(),
                          images[2].data(), (uint32_t)images[2].size()) == 1) {
        for (int i = 0; const uint8_t* t = FCDB_teamTextAt(i); ++i)
            n.teams.emplace_back((const char*)t + 17, strnlen((const char*)t + 17, 32));
        for (int i = 0; const char* s = FCDB_surnameAt(i); ++i)
            n.surnames.emplace_back(s);
    }
    FCDB_free();
    return n;
}

// Upper-cased as the match shows names (Latin-1 small letters too).
inline std::string upper(std::string s)
{
    for (char& c : s) {
        const uint8_t b = (uint8_t)c;
        if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7))
            c = (char)(b - 0x20);
    }
    return s;
}

// The widest of the names in the font at a horizontal scale, upper-cased.
inline std::string widest(const std::vector<std::string>& names, const GameFont& font, float scale)
{
    std::string best;
    float most = -1;
    for (const std::string& name : names) {
        const std::string u = upper(name);
        float w = 0;
        for (char c : u)
            w += (float)font.glyphs[(uint8_t)c].width * scale + 1.0f;
        if (w > most)
            most = w, best = u;
    }
    return best;
}

// The left and right screen x of the quads one drawquadmesh call drew.
struct Extent {
    float left = 1e9f, right = -1e9f;
};

// Each drawquadmesh call's extent, in the order the recorder saw them.
inline std::vector<Extent> textExtents(const scenetest::Recorder& r)
{
    std::vector<Extent> out;
    size_t tri = 0;
    for (const std::string& line : r.log) {
        const auto count = [&](const char* call) {
            return line.compare(0, strlen(call), call) == 0 ? (size_t)std::stoul(line.substr(strlen(call))) : 0;
        };
        if (line == "drawquad")
            tri += 2;
        else if (line == "drawtri")
            tri += 1;
        else if (const size_t n = count("drawtrimesh "))
            tri += n;
        else if (const size_t m = count("drawpointmesh "))
            tri += m;
        else if (const size_t q = count("drawquadmesh ")) {
            Extent e;
            for (size_t t = tri; t < tri + 2 * q && t < r.triangles.size(); ++t)
                for (const R3DVertex& v : r.triangles[t].v)
                    e.left = std::min(e.left, v.x), e.right = std::max(e.right, v.x);
            out.push_back(e);
            tri += 2 * q;
        }
    }
    return out;
}

} // namespace sampletexts
