// The sample data generator: writes a small, complete data set of our own
// in the formats the game and its tools read.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "mkkits.h"

// Writes a file (and its folders) through a temporary name.
bool mkdata_write(const std::string& path, const std::vector<uint8_t>& bytes);
bool mkdata_write(const std::string& path, const std::string& text);

// Little-endian fields appended to a file image.
inline void mkdata_put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void mkdata_put32(std::vector<uint8_t>& b, uint32_t v)
{
    mkdata_put16(b, v & 0xFFFF);
    mkdata_put16(b, v >> 16);
}

// Sections.
bool mkcd(const std::string& out);      // the launcher's sample CD folder OUTDIR/cd, once the set is written
bool mkfonts(const std::string& dir);   // font files (FNTx)
bool mkshapes(const std::string& dir);  // shape banks (SHPx)
bool mkshell(const std::string& dir);   // 3D options file and a match command file
bool mkfcdb(const std::string& dir);    // the football database, both editions
bool mklang(const std::string& dir);    // the language strings, both languages
bool mkmotions(const std::string& dir); // the motion archive "moai.viv" (mkmotion.h)
bool mkseq(const std::string& dir);     // the sequence table "aiseqs.tbi" (mkseq.cpp)
bool mkvideo(const std::string& dir);   // the movies and the legal screen (mkmovie.h)
bool mkforms(const std::string& dir);
bool mkworld(const std::string& dir);   // the match world's stadiums and models (mkworld.h)   // the formation tables "gen4tbls.t" (mkform.h)
bool mkpopups(const std::string& dir);  // the in-match popups' shape sheets
bool mkmenus(const std::string& dir);   // the in-match menus' and replay controls' sheets, the badges
bool mkfrontart(const std::string& dir); // the front end's font glyphs, shared banks and team badges (mkfeart.h)
// The database's teams 1..last as the badges draw them (mkfeart.h).
struct MkFeTeam;
std::vector<MkFeTeam> mkfront_teams(int last);
bool mksfx(const std::string& dir);     // the match audio's effect banks and parameters (mkgamesfx.h)
bool mkfelayouts(const std::string& dir);   // the front end's layouts and make run-fe's input (mkfelayout.h)

bool mkmusic(const std::string& dir);   // the music folder's tracks (mkaudio.h)
bool mkcommentary(const std::string& dir);   // the commentary's speech set (mkcommentary.h)

// The names the database generator gives its teams and players, with
// their speech ids: the full and the short name of a team, a player's
// surname and his initial with it.
struct MkSpokenName {
    uint32_t id;
    std::string name;
    std::string other;
};
std::vector<MkSpokenName> mkfcdb_teamnames();
std::vector<MkSpokenName> mkfcdb_playernames();
// Every generated team's kit words and colours (the kit files' seam).
std::vector<mkkit::TeamKits> mkfcdb_kits();
bool mkkits(const std::string& dir);    // the team kit files (mkkits.h)

// The two teams the sample match command file names: clubs of the
// generated database.
constexpr int MKDATA_HOMETEAM = 9;
constexpr int MKDATA_AWAYTEAM = 1;
