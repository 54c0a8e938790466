// The goal-mouth test, in plain single precision.
#include "scene/pipeline/goalcross.h"

namespace {

// Whether the segment meets the plane z = line inside the posts and under
// the bar (f measured back from b).
bool throughmouth(const float* a, const float* b, float line, float halfWidth, float height)
{
    float f = (b[2] - line) / (b[2] - a[2]);
    float x = b[0] - (b[0] - a[0]) * f;
    float y = b[1] - (b[1] - a[1]) * f;
    return -halfWidth < x && x < halfWidth && y < height;
}

}  // namespace

int R3D_goalCrossing(const R3DGoalMouth& mouth, const float* a, const float* b)
{
    float h = (float)mouth.length / 2.0f, w = (float)mouth.goalWidth / 2.0f, g = (float)mouth.goalHeight;
    if (b[2] > h && a[2] < h)
        return throughmouth(a, b, h, w, g) ? 1 : 0;
    if (b[2] < -h && a[2] > -h)
        return throughmouth(a, b, -h, w, g) ? 2 : 0;
    return 0;
}
