// The match's heads-up pictures: the text overlay's big white letters
// ("artingame/Text_Overlay/IngameENGLISH.fsh"), the player bars' sheet
// ("artingame/popups/playerbars.fsh") and the goal celebration's star and
// glow ("artingame/Goalstar/GOALstar.fsh", "GOALstar.sdf", "GOALglow.fsh",
// "GOALglow.sdf").
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "mksdf.h"
#include "mksheet.h"

// The characters of the end-of-match captions, in first-use order.
std::string mkhud_captionChars();
// One shape a caption character named by the character, then "Gbig",
// "Obig", "Abig", "Lbig"; letters in the first 256 x 256 cell, the big ones
// in the second.
std::vector<SheetShape> mkhud_overlayShapes();
// The bars' shapes on one sheet 256 wide.
std::vector<SheetShape> mkhud_barShapes();
// The star's picture "star" and the glows "01gl".."04gl".
std::vector<SheetShape> mkhud_starShapes();
std::vector<SheetShape> mkhud_glowShapes();
// A flat five-pointed star and a flat disc on the x-y plane, both sides.
SdfModel mkhud_starModel();
SdfModel mkhud_glowModel();

struct MkHudFile {
    std::string path;              // below the data folder, '/' separated
    std::vector<uint8_t> bytes;
};
std::vector<MkHudFile> mkhud_files();
