// Goal nets: creation and settling, the pins, the spring step, the contact
// test and dent, and drawing in one call or clipped.
#include "scene/effects/goalnet.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "7limra/inithal.h"
#include "match/pitch.h"
#include "scene/meshes/idxclip.h"
#include "scene/meshes/meshmem.h"
#include "scene/pipeline/r3dgoal.h"
#include "scene/pipeline/r3dview.h"
#include "scene/textures/batch.h"
#include "scene/textures/dtexture.h"
#include "scene/textures/texbank.h"
#include "system/arena.h"
#include "system/settings.h"

namespace {

constexpr float TOPDEPTH = 76, BOTTOMDEPTH = 152;
// The last ball position seen between the goal lines, shared by all nets.
float lastInField[3];

float* at(float* array, int32_t n)
{
    return array + 3 * n;
}

} // namespace

void GOALNET_forgetBall()
{
    lastInField[0] = lastInField[1] = lastInField[2] = 0;
}

GoalNet* GoalNet::make()
{
    GoalNet* n = static_cast<GoalNet*>(ARENA_alloc(sizeof(GoalNet), "goal net", __FILE__));
    if (!n)
        return nullptr;
    memset(static_cast<void*>(n), 0, sizeof *n);
    n->positions = MESH_alloc<float>(3 * GOALNET_POINTS, "goal net");
    n->restPositions = MESH_alloc<float>(3 * GOALNET_POINTS, "goal net");
    n->velocities = MESH_alloc<float>(3 * GOALNET_POINTS, "goal net");
    n->indices = MESH_alloc<uint16_t>(GOALNET_INDICES, "goal net");
    n->vertices = MESH_alloc<R3DVertex>(GOALNET_POINTS, "goal net");
    n->outcodes = MESH_alloc<uint8_t>(GOALNET_POINTS, "goal net");
    if (!n->positions || !n->restPositions || !n->velocities || !n->indices || !n->vertices || !n->outcodes)
        release(n);
    return n;
}

void GoalNet::release(GoalNet*& n)
{
    if (!n)
        return;
    MESH_free(n->positions);
    MESH_free(n->restPositions);
    MESH_free(n->velocities);
    MESH_free(n->indices);
    MESH_free(n->vertices);
    MESH_free(n->outcodes);
    ARENA_free(n);
    n = nullptr;
}

void GoalNet::create(float sp, float st, float dm, float gr, float sd, TextureBank* b)
{
    columns = GOALNET_COLUMNS, rows = GOALNET_ROWS, pointCount = GOALNET_POINTS, indexCount = GOALNET_INDICES;
    if (b) {
        b->getUVTopLeft("net1", &texTopLeft[0], &texTopLeft[1]);
        b->getUVTopRight("net1", &texTopRight[0], &texTopRight[1]);
        b->getUVBottomLeft("net1", &texBottomLeft[0], &texBottomLeft[1]);
        b->getUVBottomRight("net1", &texBottomRight[0], &texBottomRight[1]);
    }
    spacing = sp, stiffness = st, damping = dm, gravity = gr, side = sd, bank = b;
    memset(velocities, 0, sizeof(float) * 3 * GOALNET_POINTS);
    for (int32_t n = 0; n < GOALNET_POINTS; ++n) {
        const int r = n / GOALNET_COLUMNS, c = n % GOALNET_COLUMNS;
        const float* uv = r % 2 == 0 ? (c % 2 == 0 ? texTopLeft : texTopRight) : (c % 2 == 0 ? texBottomLeft : texBottomRight);
        vertices[n] = R3DVertex{0, 0, 0, 0, 0xFFFFFFFFu, 0, uv[0], uv[1]};
    }
    uint16_t* t = indices;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 37; ++c) {
            // Each cell between two rows is two triangles: cell 0 uses 0, 1, 38 and 1, 39, 38. The
            // 8 by 37 cells write 1776 indices, which GOALNET_INDICES must allow for.
            const uint16_t v = (uint16_t)(r * GOALNET_COLUMNS + c);
            t[0] = v, t[1] = (uint16_t)(v + 1), t[2] = (uint16_t)(v + 38);
            t[3] = (uint16_t)(v + 1), t[4] = (uint16_t)(v + 39), t[5] = (uint16_t)(v + 38);
            t += 6;
        }
    const PitchGeometry& g = pitchgeom;
    const float L = (float)g.length, W = (float)g.goalWidth, H = (float)g.goalHeight;
    goalLineZ = L / 2;
    leftPostX = -W / 2, rightPostX = W / 2, crossbarY = H;
    topDepth = L / 2 + TOPDEPTH, bottomDepth = L / 2 + BOTTOMDEPTH;
    const float front = side * L / 2, back = side * bottomDepth, top = H + 10, x = W / 2 + 10;
    const float corners[8][3] = {{x, 0, front},   {-x, 0, front},   {-x, 0, back},   {x, 0, back},
                                 {x, top, front}, {-x, top, front}, {-x, top, back}, {x, top, back}};
    memcpy(boxCorners, corners, sizeof corners);
    boxCentre[0] = 0, boxCentre[1] = H / 2, boxCentre[2] = side * (bottomDepth + L / 2) / 2;
    // Row 0 follows the frame: up the left post, along the bar, down the right post.
    for (int i = 0; i < 8; ++i) {
        float* p = at(positions, i);
        // Heights run 0, 20 and so on to 120 and end on the bar; the next loop takes points 8 to
        // 29 along it and the last one points 30 to 37 back down to 0, which makes the 38 columns.
        p[0] = -W / 2, p[1] = i < 7 ? 20.0f * i : H, p[2] = L / 2;
    }
    for (int i = 0; i < 22; ++i) {
        float* p = at(positions, 8 + i);
        p[0] = i == 0 ? -W / 2 : i == 21 ? W / 2 : -190.0f + 20.0f * (i - 1);
        p[1] = H, p[2] = L / 2;
    }
    for (int i = 0; i < 8; ++i) {
        float* p = at(positions, 30 + i);
        p[0] = W / 2, p[1] = i == 0 ? H : 20.0f * (7 - i), p[2] = L / 2;
    }
    for (int n = GOALNET_COLUMNS; n < GOALNET_POINTS; ++n) {
        const float* above = at(positions, n - GOALNET_COLUMNS);
        float* p = at(positions, n);
        // The other rows start as the frame moved straight back, one spacing a row. All is built
        // for positive z and mirrored by side afterwards.
        p[0] = above[0], p[1] = above[1], p[2] = above[2] + spacing;
    }
    for (int n = 0; n < GOALNET_POINTS; ++n)
        at(positions, n)[2] *= side;
    // step does nothing at zero, so the count is set for exactly the calls below and is zero again
    // after them. The settled shape becomes the rest shape that push measures from.
    stepsLeft = GOALNET_SETTLE;
    for (int i = 0; i < GOALNET_SETTLE; ++i)
        step();
    memcpy(restPositions, positions, sizeof(float) * 3 * GOALNET_POINTS);
}

void GoalNet::pin()
{
    const float W = rightPostX - leftPostX;
    for (int i = 0; i <= 22; ++i) {
        // 122 is row 3, column 8 (3 * 38 + 8): 23 points are spread across the goal at bar height.
        // Only the two ends have their depth fixed; those between may move back and forth. In the
        // next loop 274 is row 7, column 8, held on the floor in all three axes.
        float* t = at(positions, 122 + i);
        t[0] = leftPostX + W * (float)i / 22.0f;
        t[1] = crossbarY;
        if (i == 0 || i == 22)
            t[2] = side * topDepth;
    }
    for (int i = 0; i <= 22; ++i) {
        float* b = at(positions, 274 + i);
        b[0] = leftPostX + W * (float)i / 22.0f;
        b[1] = GOALNET_FLOOR;
        b[2] = side * bottomDepth;
    }
    // The rows are taken in order because each side point is placed from the one above, which must
    // already be in position.
    for (int r = 1; r < GOALNET_ROWS; ++r)
        for (int c : {0, GOALNET_COLUMNS - 1}) {
            const float* above = at(positions, (r - 1) * GOALNET_COLUMNS + c);
            float* p = at(positions, r * GOALNET_COLUMNS + c);
            p[0] = above[0], p[1] = above[1], p[2] = above[2] + spacing * side;
        }
}

// One step sets the pins, then the velocities, then moves the points. Velocities are worked out
// for the whole net before any point moves, so the result does not depend on the order of the
// points.
void GoalNet::step()
{
    if (stepsLeft == 0)
        return;
    --stepsLeft;
    pin();
    for (int r = 1; r < GOALNET_ROWS; ++r)
        for (int c = 0; c < GOALNET_COLUMNS; ++c) {
            const int n = r * GOALNET_COLUMNS + c;
            const float* p = at(positions, n);
            float* v = at(velocities, n);
            int links[4], count = 0;
            links[count++] = n - GOALNET_COLUMNS;
            if (r < GOALNET_ROWS - 1)
                links[count++] = n + GOALNET_COLUMNS;
            if (c > 0)
                links[count++] = n - 1;
            if (c < GOALNET_COLUMNS - 1)
                links[count++] = n + 1;
            for (int k = 0; k < count; ++k) {
                const float* q = at(positions, links[k]);
                const float d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
                const float len = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                // Links only pull; a slack one adds nothing. With spacing 20, length 25 and
                // stiffness 0.1 the point gains 0.5 toward its neighbour.
                if (len > spacing + 0.01f)
                    for (int i = 0; i < 3; ++i)
                        v[i] += d[i] / len * (len - spacing) * stiffness;
            }
        }
    for (int n = GOALNET_COLUMNS; n < GOALNET_POINTS; ++n) {
        float* p = at(positions, n);
        float* v = at(velocities, n);
        // On the floor gravity is left out and the springs' vertical pull is dropped, so a point
        // that has landed can slide but does not rise by itself.
        if (p[1] <= GOALNET_FLOOR) {
            v[1] = 0;
            p[1] = GOALNET_FLOOR;
        } else
            v[1] -= gravity;
        for (int i = 0; i < 3; ++i) {
            v[i] *= damping;
            p[i] += v[i];
        }
    }
}

// Decides whether the ball touches the net and, if so, dents it and restarts the steps. A
// previousBall outside the goal lines is overwritten, in the caller's array, with the last
// position between them, so the crossing test starts from the field.
void GoalNet::touch(float* previousBall, const float* ball)
{
    if (previousBall[2] > -goalLineZ && previousBall[2] < goalLineZ)
        memcpy(lastInField, previousBall, sizeof lastInField);
    else
        memcpy(previousBall, lastInField, sizeof lastInField);
    const bool behind = side > 0 ? ball[2] > goalLineZ : ball[2] < -goalLineZ;
    if (!ballBehind) {
        if (!behind)
            return;
        ballBehind = 1;
        // The crossing is judged when the ball is first found behind the line, and the answer is
        // kept until it comes back in front.
        if (!mouthCrossed) {
            const R3DGoalMouth mouth{pitchgeom.length, pitchgeom.goalWidth, pitchgeom.goalHeight};
            mouthCrossed = R3D_goalCrossing(mouth, previousBall, ball);
        }
    }
    if (!behind) {
        ballBehind = 0;
        mouthCrossed = 0;
        return;
    }
    const float H = crossbarY;
    // The net's back slopes: 76 behind the line at bar height, 114 halfway down, 152 on the
    // ground.
    const float depth = topDepth + (bottomDepth - topDepth) * (H - ball[1]) / H;
    const bool inside = leftPostX < ball[0] && ball[0] < rightPostX && ball[1] < H;
    const float z = side * ball[2];
    // A ball that came through the mouth meets the net from within, so it touches on leaving the
    // volume; one that came around or over touches on entering it.
    const bool contact = mouthCrossed == 0 ? inside && z < depth : !inside || z >= depth;
    if (contact) {
        push(ball);
        stepsLeft = GOALNET_CONTACT;
    }
}

void GoalNet::push(const float* ball)
{
    int32_t k = -1;
    float best = 1e14f;
    for (int32_t n = GOALNET_COLUMNS; n < GOALNET_POINTS; ++n) {
        // Distances are taken to the rest shape, so an earlier dent does not change which point is
        // found. Floor points are passed over, and a tie goes to the later point.
        const float* r = at(restPositions, n);
        if (r[1] <= GOALNET_FLOOR)
            continue;
        const float d[3] = {ball[0] - r[0], ball[1] - r[1], ball[2] - r[2]};
        const float s = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        if (s <= best)
            best = s, k = n;
    }
    nearest = k;
    nearestDistance = best;
    if (k < 0)
        return;
    const float* r = at(restPositions, k);
    float d[3] = {ball[0] - r[0], ball[1] - r[1], ball[2] - r[2]};
    const float len = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // The ball exactly on the rest point gives no direction: nothing to push.
    if (!(len > 0.0f))
        return;
    float* p = at(positions, k);
    for (int i = 0; i < 3; ++i) {
        // The point lands 16 units beyond the ball, seen from its rest place, and d becomes its
        // whole displacement. With the ball 10 away that is 26; direct neighbours are then moved
        // 20.8 and diagonal ones 13.
        const float o = 16.0f * d[i] / len;
        p[i] = ball[i] + o;
        d[i] += o;
    }
    auto move = [&](int32_t n, float share) {
        // Row 0 lies on the frame and must not move; the upper limit keeps the index inside the
        // arrays.
        if (n < GOALNET_COLUMNS || n > GOALNET_POINTS - GOALNET_COLUMNS)
            return;
        const float* rest = at(restPositions, n);
        float* q = at(positions, n);
        for (int i = 0; i < 3; ++i)
            q[i] = rest[i] + share * d[i];
    };
    for (int32_t n : {k - 38, k + 38, k - 1, k + 1})
        move(n, 0.8f);
    for (int32_t n : {k - 39, k - 37, k + 37, k + 39})
        move(n, 0.5f);
}

void GoalNet::draw(const R3DTransform* view)
{
    const int visible = R3D_classifyPoints(8, &boxCorners[0][0], view);
    if (visible == 0)
        return;
    if (bank)
        DTEX_select(bank->current);
    GLIMRA_TABLE.setstate(2, 0);
    GLIMRA_TABLE.setstate(706, 0);
    R3D_setOutputStride(32);
    R3D_setCamera(view->m, view->t);
    // The unclipped call is only for a net at rest and wholly in view: a dent can push points
    // outside the fixed box that was tested.
    if (visible == 1 && stepsLeft == 0) {
        R3D_project(GOALNET_POINTS, positions, vertices);
        PrimitiveBatch::submit(vertices, GOALNET_POINTS, indices, GOALNET_INDICES);
    } else {
        R3D_projectCoded(GOALNET_POINTS, positions, vertices, outcodes);
        drawIndexedClipped(vertices, GOALNET_POINTS, indices, GOALNET_INDICES, outcodes);
    }
    GLIMRA_TABLE.setstate(2, 1);
    GLIMRA_TABLE.setstate(706, 1);
}
