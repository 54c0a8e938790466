// The match camera's script "dataingame/camera.scr": 27 records framing
// play as a television camera does.  Open play follows the ball from the
// side stand at three heights (rows) and three distances (columns);
// restarts look over the taker's shoulder, turned by his facing; replays
// circle the highlighted player; out of play is wide and high; half time
// turns slowly from over the centre spot, looking at the stands.
//
// Every eye stays inside the camera's stadium limit (half the pitch plus
// 480 on each axis) on the smallest pitch for the target at the centre
// spot, and over the touch line, corner and goal line for the restarts.
#include "mkcamera.h"

#include <cmath>
#include <cstdio>

namespace {

struct Entry {
    const char* key;
    int target;
    double x, y, z;
    int mode;
    int lookHeight;
    const char* move;
    double damping;
    const char* view;
};

// Target kinds and offset modes of the camera.
constexpr int BALL = 0, TAKER = 24, HIGHLIGHT = 25;
constexpr int OFFSET = 0, TURNED = 1;

// An offset in the taker's own frame (x to his right, z ahead) written for
// a record whose facing the camera first turns back by `quarter` 1024ths:
// the camera turns it forward again by his facing.
void prerotated(double x, double z, int quarter, double* ox, double* oz)
{
    const double a = 2 * M_PI * quarter / 1024.0;
    *ox = x * std::cos(a) + z * std::sin(a);
    *oz = -x * std::sin(a) + z * std::cos(a);
}

void line(std::string& out, const Entry& e)
{
    char buf[160];
    snprintf(buf, sizeof buf, "%-14s %2d %8.1f %7.1f %8.1f %d %3d %-5s %.2f %s\n", e.key, e.target, e.x, e.y, e.z, e.mode,
             e.lookHeight, e.move, e.damping, e.view);
    out += buf;
}

} // namespace

std::string mkcamera_script()
{
    std::string out;
    // Open play: rows are heights, columns distances from the ball.
    const double distance[3] = {1300, 1700, 2150};
    const double elevation[3] = {0.25, 0.40, 0.60};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            char key[16];
            snprintf(key, sizeof key, "INPLAY%d:", 3 * r + c + 1);
            const double d = distance[c];
            line(out, {key, BALL, -d, std::round(d * elevation[r]), 0, OFFSET, 40, "SWEEP", 0.85, "NONE"});
        }
    double x, z;
    // Throw-in: behind the taker's left shoulder, the camera turning his
    // facing back a quarter turn first.
    prerotated(-200, -420, 256, &x, &z);
    line(out, {"THROW_IN:", TAKER, x, 360, z, TURNED, 50, "SNAP", 0.80, "NONE"});
    // Corner: straight behind the taker, out past the corner flag.
    prerotated(0, -500, 128, &x, &z);
    line(out, {"CORNER:", TAKER, x, 420, z, TURNED, 50, "SWEEP", 0.85, "NONE"});
    line(out, {"FREEKICK:", TAKER, 0, 300, -600, TURNED, 50, "SNAP", 0.80, "NONE"});
    line(out, {"GOALKICK:", TAKER, 0, 450, -450, TURNED, 50, "SWEEP", 0.85, "NONE"});
    line(out, {"PENALTY:", TAKER, 0, 260, -480, TURNED, 60, "SWEEP", 0.80, "NONE"});
    // Replays on the highlighted player: behind and in front, low and high.
    const Entry replays[10] = {
        {"REPLAY1:", HIGHLIGHT, 0, 150, -520, TURNED, 60, "SWEEP", 0.80, "BEHIND"},
        {"REPLAY2:", HIGHLIGHT, 0, 150, 520, TURNED, 60, "SWEEP", 0.80, "FRONT"},
        {"REPLAY3:", HIGHLIGHT, 0, 700, -900, TURNED, 40, "SWEEP", 0.80, "BEHIND"},
        {"REPLAY4:", HIGHLIGHT, 0, 700, 900, TURNED, 40, "SWEEP", 0.80, "FRONT"},
        {"REPLAY5:", HIGHLIGHT, -350, 350, -650, TURNED, 50, "SWEEP", 0.80, "BEHIND"},
        {"REPLAY6:", HIGHLIGHT, 350, 350, 650, TURNED, 50, "SWEEP", 0.80, "FRONT"},
        {"REPLAY7:", HIGHLIGHT, -620, 120, 0, TURNED, 60, "SWEEP", 0.80, "SIDE"},
        {"REPLAY8:", HIGHLIGHT, 620, 800, -300, TURNED, 40, "SWEEP", 0.80, "SIDE"},
        {"REPLAY9:", HIGHLIGHT, 0, 95, -380, TURNED, 60, "SWEEP", 0.80, "BEHIND"},
        {"REPLAY10:", HIGHLIGHT, 0, 950, 1300, TURNED, 40, "SWEEP", 0.80, "FRONT"},
    };
    for (const Entry& e : replays)
        line(out, e);
    line(out, {"MANUALREPLAY:", BALL, -600, 380, -420, OFFSET, 40, "SWEEP", 0.85, "NONE"});
    line(out, {"OUTOFPLAY:", BALL, -2100, 1500, 0, OFFSET, 0, "SWEEP", 0.90, "NONE"});
    // Half and full time put the eye over the centre spot at the offset's
    // height and the look-at point at the offset, turning slowly round
    // (a turn takes two minutes); the players have left the pitch, so the
    // view looks a little down across the pitch at the side stand and its
    // crowd.  (Looking level at 2200 along the pitch, it showed an empty
    // goal end.)
    line(out, {"HALFTIME:", BALL, 2200, 600, 0, OFFSET, -300, "SWEEP", 0.85, "NONE"});
    return out;
}
