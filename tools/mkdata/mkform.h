// The formation table archive "dataingame/gen4tbls.t": kick-off, open-play,
// free-kick and penalty positions for the 17 formation slots, hold levels
// and pull factors, with positions of our own made from a few parameters.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The archive's bytes, the same on every run.
std::vector<uint8_t> mkform_archive();
