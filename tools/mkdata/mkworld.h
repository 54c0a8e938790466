// The match world's art: per stadium a texture sheet, day and night stadium
// files (.ssf) and light-map sheets; the pitch, sky and misc sheets, the
// sky dome, goal frame, corner flag, ball and trophy models.  Our own
// simple shapes in the exact formats.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Base names of every stadium written (the world's two tables name no
// others).
const std::vector<std::string>& mkworld_stadiums();
// The stadium file of a stadium for day (night = false) or night.
std::vector<uint8_t> mkworld_ssf(int stadium, bool night);
struct MkWorldFile {
    std::string path;              // below the data folder, '/' separated
    std::vector<uint8_t> bytes;
};
// Every file of the world.
std::vector<MkWorldFile> mkworld_files();
