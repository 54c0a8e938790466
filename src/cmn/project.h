#pragma once
// The library's small integer perspective projection.
#include <cstdint>

struct Projection {
    std::int32_t halfwidth = 160;
    std::int32_t halfheight = 100;
    std::int32_t offsetx = 0;
    std::int32_t offsety = 0;
    std::int32_t centrex = 160;
    std::int32_t centrey = 100;
    std::int32_t hangle = 0;  // half-angles, coarse (1024 a turn)
    std::int32_t vangle = 0;
    std::int32_t hscale = 0;  // vscale is negative: screen y grows downward
    std::int32_t vscale = 0;
    std::int32_t aspect = 65536;
    std::uint32_t flags = 0;
};

// Set in Projection::flags when a point at or behind the viewer was projected.
constexpr std::uint32_t PROJ_BEHIND = 1;
// Both screen coordinates of a point at or behind the viewer.
constexpr std::int32_t PROJ_NOWHERE = INT32_MIN;

extern Projection projection;

// Half-angles in whole degrees; a vertical half-angle of 0 derives the
// vertical scale from the horizontal one and the aspect.
void setprojection(std::int32_t hdegrees, std::int32_t vdegrees, std::int32_t width, std::int32_t height);
void setprojectionoffset(std::int32_t x, std::int32_t y);
void projectpoint(const std::int32_t point[3], std::int32_t *sx, std::int32_t *sy);
