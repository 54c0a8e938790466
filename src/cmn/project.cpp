#include "cmn/project.h"

#include "cmn/fixmath.h"
#include "cmn/math64.h"

Projection projection;

namespace {

std::int32_t coarseangle(std::int32_t degrees) { return std::int32_t(std::int64_t(degrees) * 1024 / 360); }

// half / tan(angle): a half-angle of 0 or a half turn has no finite scale and
// gets the largest one of the right sign.
std::int32_t scalefor(std::int32_t angle, std::int32_t half)
{
    std::int64_t n = std::int64_t(fixcos(angle)) * half;
    Fixed s = fixsin(angle);
    if (s == 0) return n < 0 ? INT32_MIN : INT32_MAX;
    return sat32(n / s);
}

void setcentre()
{
    projection.centrex = projection.offsetx + projection.halfwidth;
    projection.centrey = projection.offsety + projection.halfheight;
}

std::int32_t onscreen(std::int32_t v, std::int32_t scale, std::int32_t z, std::int32_t centre)
{
    // Screen positions are 32-bit: a point far off the screen wraps there
    // instead of trapping (callers clip what they get), and unsigned
    // arithmetic keeps the wrap defined.
    return std::int32_t(std::uint32_t(std::int64_t(v) * scale / z) + std::uint32_t(centre));
}

}  // namespace

void setprojection(std::int32_t hdegrees, std::int32_t vdegrees, std::int32_t width, std::int32_t height)
{
    Projection &p = projection;
    p.hangle = coarseangle(hdegrees);
    p.vangle = coarseangle(vdegrees);
    p.halfwidth = width >> 1;
    p.halfheight = height >> 1;
    setcentre();
    p.hscale = scalefor(p.hangle, p.halfwidth);
    if (p.vangle != 0) {
        p.vscale = sat32(-std::int64_t(scalefor(p.vangle, p.halfheight)));
    } else {
        p.vscale = sat32(-std::int64_t(fixmul(p.hscale, p.aspect)));
        p.vangle = fixatan2(p.vscale, p.halfheight);
    }
}

void setprojectionoffset(std::int32_t x, std::int32_t y)
{
    projection.offsetx = x;
    projection.offsety = y;
    setcentre();
}

void projectpoint(const std::int32_t point[3], std::int32_t *sx, std::int32_t *sy)
{
    const Projection &p = projection;
    if (point[2] <= 0) {
        *sx = *sy = PROJ_NOWHERE;
        projection.flags |= PROJ_BEHIND;
        return;
    }
    *sx = onscreen(point[0], p.hscale, point[2], p.centrex);
    *sy = onscreen(point[1], p.vscale, point[2], p.centrey);
}
