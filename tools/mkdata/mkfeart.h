// The front end's art under artingame/fescreens: the font's glyph bank
// "font/QRM12.fsh", the banks every screen shares ("fsh/AR01.fsh"
// ... "fsh/PI01.fsh": buttons, colour bars, cursor, arrows, badge masks,
// panels, sparkle, icons, logo, pitch, highlights and the selection
// panel's frames), and the team badges: large
// backdrop badges "fsh/BBLG.fsh", "fsh/BBnn.fsh" and medium ones
// "fsh/MBnn.fsh" (shape "BADG") for teams 1-20 and the custom designs
// 81-89.  Bevelled, in strong kit colours, anti-aliased; 32-bit shapes
// throughout.  Deterministic.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct MkFeFile {
    std::string path;               // below the data folder
    std::vector<uint8_t> bytes;
};

// A team whose badges are drawn: its id, name (for the initials) and two
// kit colours (ARGB).
struct MkFeTeam {
    int id;
    std::string name;
    uint32_t primary, secondary;
};

// Sizes of the badge shapes and of the masks "FILT" (the large size).
constexpr int MKFE_BADGEW = 200, MKFE_BADGEH = 232;
constexpr int MKFE_MEDIUMW = 40, MKFE_MEDIUMH = 48;
// The small badges "fsh/SBnn.fsh" of the match statistics pages.
constexpr int MKFE_SMALLW = 32, MKFE_SMALLH = 38;

// A team's badge in the design all its badges share, w x h pixels (ARGB,
// clear around the shield, top row first), the initials at 'textScale'.
std::vector<uint32_t> mkfe_badgePixels(const MkFeTeam& team, int w, int h, int textScale);
// The initials drawn on a team's badge ("Kalby United": "KU").
std::string mkfe_initials(const std::string& name);
// The nine custom badge designs (ids 81-89).
std::vector<MkFeTeam> mkfe_customTeams();
// Every front-end art file, with badges for the teams given and the
// custom designs.
std::vector<MkFeFile> mkfe_files(const std::vector<MkFeTeam>& teams);
// The font's glyph bank alone ("font/QRM12.fsh", one of mkfe_files).
MkFeFile mkfe_glyphbank();

// The statistics pages' player portraits ("fsh/fplayer2d/"): the head bank
// "HEAD.fsh" (backgrounds "BA01", "BA02"; faces "FA01".."FA24": eight
// shapes in three skin tones; hair "HA01".."HA44": eleven styles in four
// colours; beards "BE01".."BE12": three styles in four colours; each layer
// placed on the 96 x 120 portrait) and a kit file "%04d.fsh" for each
// team given (shapes "plhm", "plaw", "gkhm", "gkaw").
struct MkFeKitTeam {
    int number;                     // the kit file's number
    uint32_t home[2], away[2];      // shirt and trim colours
};
std::vector<MkFeFile> mkfe_playerfiles(const std::vector<MkFeKitTeam>& teams);
// The statistics pages' bars and panel ("fsh/AWB1.fsh": "BARH", "BARA",
// "BARM", "PANL"), and the statistics lists' column, marker and level
// shapes ("fsh/LV01.fsh": "pr01", "dp01", "pi02", "SM00".."SM02").
std::vector<MkFeFile> mkfe_statsfiles();
