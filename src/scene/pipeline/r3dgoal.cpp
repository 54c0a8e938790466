// The goal-mouth test, in plain single precision with strict comparisons.
#include "scene/pipeline/r3dgoal.h"

namespace {

// Where the segment meets the plane z = line (f measured back from B).
int inside(const float* a, const float* b, float line, float halfWidth, float height)
{
    float f = (b[2] - line) / (b[2] - a[2]);
    float x = b[0] - (b[0] - a[0]) * f;
    float y = b[1] - (b[1] - a[1]) * f;
    return -halfWidth < x && x < halfWidth && y < height;
}

} // namespace

int R3D_goalCrossing(const R3DGoalMouth& mouth, const float* a, const float* b)
{
    float h = (float)mouth.length / 2, w = (float)mouth.goalWidth / 2, g = (float)mouth.goalHeight;
    if (b[2] > h && a[2] < h)
        return inside(a, b, h, w, g) ? 1 : 0;
    if (b[2] < -h && a[2] > -h)
        return inside(a, b, -h, w, g) ? 2 : 0;
    return 0;
}
