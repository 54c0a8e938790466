// The front end's face, drawn from pen strokes.  A glyph is a list of
// strokes in pixels (x to the right from the glyph's left edge, y up from
// the baseline):  M x y (move), L x y (line), C x1 y1 x2 y2 x y (cubic),
// A cx cy rx ry from to (elliptic arc, angles in multiples of 45 degrees,
// 0 right, 90 up), E cx cy rx ry (ellipse), D cx cy r (filled disc), P a b
// (the pen's half width and height from here on).  The
// pen is an ellipse two pixels wide and one high; strokes exactly upright
// or level take a box of that size, so stems and bars end square and sit on
// whole pixels.  Coverage is sampled 8 x 8 times a pixel.  Only additions
// and multiplications: the same bytes from every compiler.
#include "mkfeface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Turns character codes into 8-bit coverage bitmaps. A code is looked up in constant tables, its
// stroke string is read into straight segments and discs in glyph pixels (y up), and render
// samples those into rows from the top. Curves are flattened while being read, so the sampling
// knows only segments and discs. The public functions at the end give one glyph in either of two
// looks, a whole line of text, or the list of codes; each call builds its own stroke lists, so
// nothing carries over between calls.
struct Seg {
    double x0, y0, x1, y1;
    double a, b;                    // the pen's half width and half height
};
// A dot with its own radius, independent of the pen; the keyboard's dot is drawn with it.
struct Disc {
    double x, y, r;
};
// The order within the lists does not matter: a sample is either inside some stroke or not, so
// crossing strokes do not count twice.
struct Strokes {
    std::vector<Seg> segs;
    std::vector<Disc> discs;
};

// A stroke list read with an offset and a vertical squeeze about y = 0.5
// (the lower-case digits).
struct Reader {
    // Reading appends here and clears nothing, which is how an accent joins the letter read before
    // it.
    Strokes& out;
    double dx = 0, dy = 0, sy = 1;
    // The pen stays as the last P left it, across calls of read too. A new Reader starts with the
    // normal pen.
    double pa = 1.0, pb = 0.5;
    // The current point, already shifted and squeezed. A later change of dx or sy therefore does
    // not move it, and it must not go through X or Y again.
    double cx = 0, cy = 0;

    double X(double x) const { return x + dx; }
    // The fixed point 0.5 is the centre line of a bar resting on the baseline, so squeezed digits
    // keep their feet there. With sy 0.75 a top at 8.5 comes to 0.5 + 8 * 0.75 = 6.5, the height
    // of the small letters.
    double Y(double y) const { return 0.5 + (y - 0.5) * sy + dy; }

    void line(double x, double y)
    {
        out.segs.push_back(Seg{cx, cy, X(x), Y(y), pa, pb});
        cx = X(x);
        cy = Y(y);
    }
    void cubic(double x1, double y1, double x2, double y2, double x3, double y3)
    {
        // Copied before the loop because cx and cy move with each piece. The first point is the
        // current one and is already placed; only the other three are converted.
        const double px[4] = {cx, X(x1), X(x2), X(x3)}, py[4] = {cy, Y(y1), Y(y2), Y(y3)};
        // Sixteen straight pieces. The last has t = 1 and s = 0, so the curve ends exactly on its
        // end point and the next stroke joins without a gap.
        for (int i = 1; i <= 16; ++i) {
            const double t = i / 16.0, s = 1 - t;
            const double bx = s * s * s * px[0] + 3 * s * s * t * px[1] + 3 * s * t * t * px[2] + t * t * t * px[3];
            const double by = s * s * s * py[0] + 3 * s * s * t * py[1] + 3 * s * t * t * py[2] + t * t * t * py[3];
            out.segs.push_back(Seg{cx, cy, bx, by, pa, pb});
            cx = bx;
            cy = by;
        }
    }
    // Eighth turns as cubics: control distance 4/3 tan(pi/16) of the radius.
    void arc(double ox, double oy, double rx, double ry, int from, int to)
    {
        // Cosines of the eight directions, from a table rather than the maths library, whose last
        // digits may differ between platforms.
        static const double COS[8] = {1, 0.70710678118654752, 0, -0.70710678118654752,
                                      -1, -0.70710678118654752, 0, 0.70710678118654752};
        constexpr double H = 0.26521648983954400;
        // The second remainder brings negative angles into 0 to 7: -90 gives -2, then 6, the same
        // direction as 270.
        auto at = [](int deg) { return ((deg / 45) % 8 + 8) % 8; };
        // The sine is the cosine 90 degrees earlier, two entries back, written as + 6 to keep the
        // index positive.
        auto sin = [&](int k) { return COS[(k + 6) % 8]; };
        // The order of the two angles sets the direction: 90 to -90 runs clockwise. They must
        // differ by a multiple of 45, since the loop below ends only on reaching 'to' exactly.
        // Equal angles draw nothing and just move the current point.
        const int step = to > from ? 45 : -45;
        const double sign = step > 0 ? 1 : -1;
        int k = at(from);
        // Jumps to the start of the arc without drawing a line to it, so a stroke that should run
        // into the arc has to end there itself. In 'D' the top bar ends at 3 8.5, where its arc
        // about 3 4.5 with height 4 begins.
        cx = X(ox + rx * COS[k]);
        cy = Y(oy + ry * sin(k));
        for (int deg = from; deg != to; deg += step) {
            const int n = at(deg + step);
            // Left in the string's coordinates, because cubic does the placing; placing here as
            // well would shift and squeeze twice.
            const double x0 = ox + rx * COS[k], y0 = oy + ry * sin(k);
            const double x3 = ox + rx * COS[n], y3 = oy + ry * sin(n);
            // The control points lie along the tangents at both ends, forward from the first and
            // back from the second. 'sign' turns the tangents round for clockwise arcs.
            cubic(x0 - sign * H * rx * sin(k), y0 + sign * H * ry * COS[k], x3 + sign * H * rx * sin(n),
                  y3 - sign * H * ry * COS[n], x3, y3);
            k = n;
        }
    }

    // Runs through the string one command letter at a time, each taking the numbers it needs.
    // Characters that are no command are passed over, and a missing number reads as 0 without
    // moving on, so a mistake in a table shows up as a wrong shape and not as an error.
    void read(const char* s)
    {
        auto num = [&]() {
            char* end;
            // strtod takes an E straight after a digit as an exponent, so the strings need a space
            // before the ellipse command. It also needs a locale whose decimal mark is a dot, as
            // do the accents that snprintf writes.
            const double v = strtod(s, &end);
            s = end;
            return v;
        };
        while (*s) {
            const char c = *s++;
            if (c == ' ')
                continue;
            if (c == 'M') {
                // Separate declarators are evaluated from left to right. Passing num() twice as
                // arguments of one call would leave it open which number is read first.
                const double x = num(), y = num();
                cx = X(x);
                cy = Y(y);
            } else if (c == 'L') {
                const double x = num(), y = num();
                line(x, y);
            } else if (c == 'C') {
                double v[6];
                for (double& d : v)
                    d = num();
                cubic(v[0], v[1], v[2], v[3], v[4], v[5]);
            } else if (c == 'A' || c == 'E') {
                const double ox = num(), oy = num(), rx = num(), ry = num();
                // An ellipse carries no angles in the string: it is a full turn from 0 to 360,
                // eight cubics or 128 segments.
                const int from = c == 'E' ? 0 : (int)num(), to = c == 'E' ? 360 : (int)num();
                arc(ox, oy, rx, ry, from, to);
            } else if (c == 'P') {
                pa = num();
                pb = num();
            } else if (c == 'D') {
                const double x = num(), y = num(), r = num();
                // The centre follows the offset and squeeze, the radius does not: a disc stays
                // round.
                out.discs.push_back(Disc{X(x), Y(y), r});
            }
        }
    }
};

// Width is the whole cell in pixels, not the advance, which advanceOf derives from it. Strokes are
// placed from the cell's left edge.
struct Def {
    int code;
    int width;
    const char* strokes;
};

// Shared by code 163 and by the plain-text '%'; on the screens '%' itself is the delete key's
// picture.
const char* const PERCENT = "M1.5 0.5 L7.5 8.5 E2.4 6.9 1.2 1.3 E6.6 2.1 1.2 1.3";

// Capitals stand from y 0 to 9, small letters to 7 (ascenders 10),
// descenders reach -3.
const Def FACE[] = {
    {' ', 3, ""},
    {'!', 2, "M1 8.5 L1 3 M1 0.5 L1 1.5"},
    {'"', 6, "D3 3 2.3"},                                            // the keyboard's dot
    {'#', 10, "M1 4.3 L3.6 1 L3.9 1 L9 8.2"},                        // done: a tick
    {'$', 7, "M6 7.3 C5.4 8.1 4.6 8.5 3.5 8.5 C2 8.5 1 7.8 1 6.6 C1 4.2 6 5 6 2.5 C6 1.3 5 0.5 3.5 0.5 "
             "C2.3 0.5 1.4 0.9 0.8 1.7 M3.5 9.5 L3.5 -0.5"},
    {'%', 13, "M4 8.5 L11.5 8.5 L11.5 0.5 L4 0.5 M4 8.5 L0.8 4.5 L4 0.5 P0.65 0.65 M6.2 6.3 L9.5 2.7 "
              "M9.5 6.3 L6.2 2.7"},  // delete
    {'&', 8, "M7.2 0.5 L2.6 5.6 C1.8 6.4 1.6 6.9 1.6 7.3 C1.6 8.1 2.3 8.5 3.2 8.5 C4.1 8.5 4.8 8 4.8 7.2 "
             "C4.8 6.2 3.8 5.6 2.6 4.8 C1.5 4.1 1 3.3 1 2.4 C1 1.2 2 0.5 3.3 0.5 C4.9 0.5 6 1.6 6.8 3.3"},
    {'\'', 2, "M1 8.5 L1 6"},
    {'(', 4, "M3.4 9.5 C1.9 7.8 1.1 5.8 1.1 3.5 C1.1 1.2 1.9 -0.8 3.4 -2.5"},
    {')', 4, "M0.6 9.5 C2.1 7.8 2.9 5.8 2.9 3.5 C2.9 1.2 2.1 -0.8 0.6 -2.5"},
    {'*', 6, "M3 8.5 L3 4.5 M1 7.7 L5 5.3 M5 7.7 L1 5.3"},
    {'+', 6, "M3 5.5 L3 1.5 M1 3.5 L5 3.5"},
    {',', 2, "M1 1.5 L1 0.6 L0.4 -1.5"},
    {'-', 5, "M1 3.5 L4 3.5"},
    {'.', 2, "M1 0.5 L1 1.5"},
    {'/', 6, "M1 -0.5 L5 9.5"},
    {'0', 7, "E3.5 4.5 2.5 4"},
    {'1', 7, "M4 8.5 L4 0.5 M4 8.5 L1.8 6.9"},
    {'2', 7, "M1.2 7.2 C1.7 8.1 2.5 8.5 3.5 8.5 C5 8.5 6 7.6 6 6.3 C6 4.1 1 3 1 0.5 L6 0.5"},
    {'3', 7, "M1 8.5 L6 8.5 L3.3 5.1 C5 5.1 6 4.2 6 2.8 C6 1.4 5 0.5 3.4 0.5 C2.3 0.5 1.4 0.9 0.9 1.7"},
    {'4', 7, "M5 0.5 L5 8.5 L1 2.5 L6 2.5"},
    {'5', 7, "M5.8 8.5 L1.6 8.5 L1.3 4.8 C1.9 5.3 2.7 5.5 3.5 5.5 C5.1 5.5 6 4.4 6 3 C6 1.4 5 0.5 3.4 0.5 "
             "C2.3 0.5 1.4 0.9 0.9 1.7"},
    {'6', 7, "M5.5 8.2 C5 8.4 4.5 8.5 4 8.5 C2.1 8.5 1 6.8 1 4.2 L1 3 C1 1.4 2 0.5 3.5 0.5 C5 0.5 6 1.5 6 2.9 "
             "C6 4.4 5 5.3 3.6 5.3 C2.5 5.3 1.6 4.8 1 3.8"},
    {'7', 7, "M1 8.5 L6 8.5 L2.8 0.5"},
    {'8', 7, "E3.5 6.6 2.1 1.9 E3.5 2.6 2.5 2.1"},
    {'9', 7, "M1.5 0.8 C2 0.6 2.5 0.5 3 0.5 C4.9 0.5 6 2.2 6 4.8 L6 6 C6 7.6 5 8.5 3.5 8.5 C2 8.5 1 7.5 1 6.1 "
             "C1 4.6 2 3.7 3.4 3.7 C4.5 3.7 5.4 4.2 6 5.2"},
    {':', 2, "M1 0.5 L1 1.5 M1 5 L1 6"},
    {';', 2, "M1 1.5 L1 0.6 L0.4 -1.5 M1 5 L1 6"},
    {'<', 6, "M5 6.5 L1 3.5 L5 0.5"},
    {'=', 6, "M1 5.5 L5 5.5 M1 2.5 L5 2.5"},
    {'>', 6, "M1 6.5 L5 3.5 L1 0.5"},
    {'?', 6, "M0.9 7.2 C1.4 8.1 2.2 8.5 3.2 8.5 C4.6 8.5 5.5 7.7 5.5 6.5 C5.5 4.7 3 4.6 3 3 L3 2.8 "
             "M3 0.5 L3 1.5"},
    {'@', 11, "M7.4 5.8 L7 2.5 C7 1.5 7.6 1.2 8.3 1.2 C9.4 1.2 10 2.6 10 4.3 C10 6.8 7.9 8.5 5.5 8.5 "
              "C3 8.5 1 6.5 1 4 C1 1.5 3 -0.5 5.7 -0.5 C6.8 -0.5 7.8 -0.2 8.6 0.3 M7.2 4 C7.2 5.3 6.5 6 5.5 6 "
              "C4.3 6 3.6 5 3.6 3.7 C3.6 2.5 4.3 1.8 5.2 1.8 C6.2 1.8 7 2.6 7.2 4"},
    {'A', 8, "M1 0.5 L3.6 8.5 L4.4 8.5 L7 0.5 M2.4 3.5 L5.6 3.5"},
    {'B', 7, "M1 0.5 L1 8.5 L4.3 8.5 C6.2 8.5 6.2 4.5 4.3 4.5 L1 4.5 M4.4 4.5 C6.5 4.5 6.5 0.5 4.4 0.5 L1 0.5"},
    {'C', 7, "A4 4.5 3 4 45 315"},
    {'D', 7, "M1 0.5 L1 8.5 L3 8.5 A3 4.5 3 4 90 -90 M3 0.5 L1 0.5"},
    {'E', 6, "M5 8.5 L1 8.5 L1 0.5 L5 0.5 M1 4.5 L4.5 4.5"},
    {'F', 6, "M5 8.5 L1 8.5 L1 0.5 M1 4.5 L4.5 4.5"},
    {'G', 8, "A4 4.5 3 4 45 360 M4.5 4.5 L6.5 4.5"},
    {'H', 7, "M1 0.5 L1 8.5 M6 0.5 L6 8.5 M1 4.5 L6 4.5"},
    {'I', 2, "M1 0.5 L1 8.5"},
    {'J', 6, "M5 8.5 L5 2.6 A3 2.6 2 2.1 0 -180"},
    {'K', 7, "M1 0.5 L1 8.5 M6.3 8.5 L1.8 4 M3.4 5.4 L6.5 0.5"},
    {'L', 6, "M1 8.5 L1 0.5 L5 0.5"},
    {'M', 9, "M1 0.5 L1 8.5 L4.5 3.4 L8 8.5 L8 0.5"},
    {'N', 7, "M1 0.5 L1 8.5 L6 0.5 L6 8.5"},
    {'O', 8, "E4 4.5 3 4"},
    {'P', 7, "M1 0.5 L1 8.5 L4.3 8.5 C6.4 8.5 6.4 4 4.3 4 L1 4"},
    {'Q', 8, "E4 4.5 3 4 M4.6 2.3 L7.2 -0.6"},
    {'R', 7, "M1 0.5 L1 8.5 L4.3 8.5 C6.4 8.5 6.4 4 4.3 4 L1 4 M3.9 4 L6.4 0.5"},
    {'S', 7, "M6 7.3 C5.4 8.1 4.6 8.5 3.5 8.5 C2 8.5 1 7.8 1 6.6 C1 4.2 6 5 6 2.5 C6 1.3 5 0.5 3.5 0.5 "
             "C2.3 0.5 1.4 0.9 0.8 1.7"},
    {'T', 8, "M1 8.5 L7 8.5 M4 8.5 L4 0.5"},
    {'U', 7, "M1 8.5 L1 2.6 A3.5 2.6 2.5 2.1 180 360 M6 2.6 L6 8.5"},
    {'V', 8, "M1 8.5 L3.6 0.5 L4.4 0.5 L7 8.5"},
    {'W', 11, "M1 8.5 L2.8 0.5 L3.4 0.5 L5.5 6.6 L7.6 0.5 L8.2 0.5 L10 8.5"},
    {'X', 8, "M1 8.5 L7 0.5 M7 8.5 L1 0.5"},
    {'Y', 8, "M1 8.5 L4 4.3 L7 8.5 M4 4.3 L4 0.5"},
    {'Z', 7, "M1 8.5 L6 8.5 L1 0.5 L6 0.5"},
    {'[', 4, "M3 9.5 L1 9.5 L1 -2.5 L3 -2.5"},
    {'\\', 6, "M1 9.5 L5 -0.5"},
    {']', 4, "M1 9.5 L3 9.5 L3 -2.5 L1 -2.5"},
    {'^', 6, "M1 6.3 L3 8.5 L5 6.3"},
    {'_', 6, "M1 -1.5 L5 -1.5"},
    {'`', 3, "M0.7 9.5 L2.2 8.2"},
    {'a', 6, "M1.2 5.8 C1.7 6.3 2.4 6.5 3.2 6.5 C4.5 6.5 5 5.8 5 4.8 L5 0.5 M5 3.5 L2.8 3.5 C1.5 3.5 1 2.9 1 2 "
             "C1 1.1 1.7 0.5 2.8 0.5 C3.9 0.5 4.6 1 5 1.8"},
    {'b', 6, "M1 9.5 L1 0.5 M1 4.8 C1.5 5.9 2.3 6.5 3.2 6.5 C4.4 6.5 5 5.2 5 3.5 C5 1.8 4.4 0.5 3.2 0.5 "
             "C2.3 0.5 1.5 1 1 2.1"},
    {'c', 6, "A3.6 3.5 2.6 3 45 315"},
    {'d', 6, "M5 9.5 L5 0.5 M5 4.8 C4.5 5.9 3.7 6.5 2.8 6.5 C1.6 6.5 1 5.2 1 3.5 C1 1.8 1.6 0.5 2.8 0.5 "
             "C3.7 0.5 4.5 1 5 2.1"},
    {'e', 6, "M1.3 3.5 L5 3.5 C5 5.4 4.2 6.5 3 6.5 C1.7 6.5 1 5.2 1 3.5 C1 1.6 1.8 0.5 3.2 0.5 "
             "C4 0.5 4.6 0.8 5 1.4"},
    {'f', 5, "M4.8 9.2 C4.4 9.4 4 9.5 3.6 9.5 C2.5 9.5 2 8.9 2 7.8 L2 0.5 M1 6.5 L4 6.5"},
    {'g', 6, "M5 6.5 L5 -1 C5 -2 4.3 -2.5 3 -2.5 C2.1 -2.5 1.4 -2.2 1 -1.7 M5 4.8 C4.5 5.9 3.7 6.5 2.8 6.5 "
             "C1.6 6.5 1 5.2 1 3.5 C1 1.8 1.6 0.5 2.8 0.5 C3.7 0.5 4.5 1 5 2.1"},
    {'h', 6, "M1 9.5 L1 0.5 M1 4.8 C1.5 5.9 2.3 6.5 3.2 6.5 C4.4 6.5 5 5.8 5 4.5 L5 0.5"},
    {'i', 2, "M1 6.5 L1 0.5 M1 8.5 L1 9.5"},
    {'j', 4, "M3 6.5 L3 -1.3 C3 -2.1 2.5 -2.5 1.7 -2.5 L1 -2.5 M3 8.5 L3 9.5"},
    {'k', 6, "M1 9.5 L1 0.5 M5.3 6.5 L1.8 3.1 M3 4.2 L5.5 0.5"},
    {'l', 3, "M1 9.5 L1 1.7 C1 0.9 1.4 0.5 2.1 0.5 L2.4 0.5"},
    {'m', 10, "M1 6.5 L1 0.5 M1 4.8 C1.4 5.9 2.1 6.5 3 6.5 C4.3 6.5 5 5.8 5 4.5 L5 0.5 M5 4.8 C5.4 5.9 6.1 6.5 7 6.5 "
              "C8.3 6.5 9 5.8 9 4.5 L9 0.5"},
    {'n', 6, "M1 6.5 L1 0.5 M1 4.8 C1.5 5.9 2.3 6.5 3.2 6.5 C4.4 6.5 5 5.8 5 4.5 L5 0.5"},
    {'o', 6, "E3 3.5 2 3"},
    {'p', 6, "M1 6.5 L1 -2.5 M1 4.8 C1.5 5.9 2.3 6.5 3.2 6.5 C4.4 6.5 5 5.2 5 3.5 C5 1.8 4.4 0.5 3.2 0.5 "
             "C2.3 0.5 1.5 1 1 2.1"},
    {'q', 6, "M5 6.5 L5 -2.5 M5 4.8 C4.5 5.9 3.7 6.5 2.8 6.5 C1.6 6.5 1 5.2 1 3.5 C1 1.8 1.6 0.5 2.8 0.5 "
             "C3.7 0.5 4.5 1 5 2.1"},
    {'r', 5, "M1 6.5 L1 0.5 M1 4.4 C1.5 5.7 2.4 6.5 3.5 6.5 L4.2 6.5"},
    {'s', 6, "M5 5.7 C4.6 6.2 3.9 6.5 3 6.5 C1.8 6.5 1.1 5.9 1.1 5 C1.1 3.4 5 4 5 2 C5 1 4.2 0.5 3 0.5 "
             "C2 0.5 1.2 0.8 0.8 1.4"},
    {'t', 5, "M2 8.5 L2 1.8 C2 0.9 2.5 0.5 3.3 0.5 L4 0.5 M1 6.5 L4 6.5"},
    {'u', 6, "M1 6.5 L1 2.2 C1 1.1 1.6 0.5 2.8 0.5 C3.7 0.5 4.5 1 5 2.1 M5 6.5 L5 0.5"},
    {'v', 6, "M1 6.5 L2.7 0.5 L3.3 0.5 L5 6.5"},
    {'w', 10, "M1 6.5 L2.6 0.5 L3.1 0.5 L5 5.2 L6.9 0.5 L7.4 0.5 L9 6.5"},
    {'x', 6, "M1 6.5 L5 0.5 M5 6.5 L1 0.5"},
    {'y', 6, "M1 6.5 L3.1 1 M5 6.5 L2.5 -1.4 C2.2 -2.1 1.7 -2.5 1 -2.5"},
    {'z', 6, "M1 6.5 L5 6.5 L1 0.5 L5 0.5"},
    {'{', 5, "M4 9.5 L3.3 9.5 C2.5 9.5 2 9 2 8 L2 5 C2 4 1.6 3.5 1 3.5 C1.6 3.5 2 3 2 2 L2 -1 C2 -2 2.5 -2.5 3.3 -2.5 "
             "L4 -2.5"},
    {'|', 2, "M1 9.5 L1 -2.5"},
    {'}', 5, "M1 9.5 L1.7 9.5 C2.5 9.5 3 9 3 8 L3 5 C3 4 3.4 3.5 4 3.5 C3.4 3.5 3 3 3 2 L3 -1 C3 -2 2.5 -2.5 1.7 -2.5 "
             "L1 -2.5"},
    {'~', 7, "M1 3.2 C1.5 4.6 2.6 5 3.5 4 C4.4 3 5.5 3.4 6 4.8"},
    {163, 9, PERCENT},  // drawn as the percent sign
    {198, 11, "M1 0.5 L5 8.5 L10 8.5 M6 8.5 L6 0.5 L10 0.5 M6 4.5 L9.5 4.5 M2.5 3.5 L6 3.5"},
    {208, 8, "M2 0.5 L2 8.5 L4 8.5 A4 4.5 3 4 90 -90 M4 0.5 L2 0.5 M0.5 4.5 L3.5 4.5"},
    {230, 10, "M1.2 5.8 C1.7 6.3 2.4 6.5 3.2 6.5 C4.5 6.5 5 5.8 5 4.8 L5 1.4 M5 3.5 L2.8 3.5 C1.5 3.5 1 2.9 1 2 "
              "C1 1.1 1.7 0.5 2.8 0.5 C3.9 0.5 4.6 1 5 1.8 M5.3 3.5 L9 3.5 C9 5.4 8.2 6.5 7 6.5 C5.7 6.5 5 5.2 5 3.5 "
              "C5 1.6 5.8 0.5 7.2 0.5 C8 0.5 8.6 0.8 9 1.4"},
    {240, 6, "E3 3.3 2 2.8 M1.8 9.3 C3.9 8.6 5 6.8 5 3.7 M2.2 7.2 L4.6 8.6"},
};

// An accented letter: base letter and accent.
enum Accent { GRAVE, ACUTE, CIRCUMFLEX, TILDE, DIAERESIS, RING, CEDILLA, CARON };
// A base of 0 stands for the dotless i, so that the accent does not land on the letter's own dot.
// Any other base must be in FACE, as composed uses the result of find unchecked.
struct Composed {
    int code, base;
    Accent accent;
};
const Composed ACCENTED[] = {
    {192, 'A', GRAVE},     {193, 'A', ACUTE},     {194, 'A', CIRCUMFLEX}, {195, 'A', TILDE},
    {196, 'A', DIAERESIS}, {197, 'A', RING},      {199, 'C', CEDILLA},    {200, 'E', GRAVE},
    {201, 'E', ACUTE},     {202, 'E', CIRCUMFLEX}, {203, 'E', DIAERESIS}, {204, 'I', GRAVE},
    {205, 'I', ACUTE},     {206, 'I', CIRCUMFLEX}, {207, 'I', DIAERESIS}, {209, 'N', TILDE},
    {210, 'O', GRAVE},     {211, 'O', ACUTE},     {212, 'O', CIRCUMFLEX}, {213, 'O', TILDE},
    {214, 'O', DIAERESIS}, {217, 'U', GRAVE},     {218, 'U', ACUTE},      {219, 'U', CIRCUMFLEX},
    {220, 'U', DIAERESIS}, {138, 'S', CARON},     {153, 'Z', CARON},      {224, 'a', GRAVE},
    {225, 'a', ACUTE},     {226, 'a', CIRCUMFLEX}, {227, 'a', TILDE},     {228, 'a', DIAERESIS},
    {229, 'a', RING},      {231, 'c', CEDILLA},   {232, 'e', GRAVE},      {233, 'e', ACUTE},
    {234, 'e', CIRCUMFLEX}, {235, 'e', DIAERESIS}, {236, 0, GRAVE},       {237, 0, ACUTE},
    {238, 0, CIRCUMFLEX},  {239, 0, DIAERESIS},   {241, 'n', TILDE},      {242, 'o', GRAVE},
    {243, 'o', ACUTE},     {244, 'o', CIRCUMFLEX}, {245, 'o', TILDE},     {246, 'o', DIAERESIS},
    {249, 'u', GRAVE},     {250, 'u', ACUTE},     {251, 'u', CIRCUMFLEX}, {252, 'u', DIAERESIS},
    {152, 's', CARON},     {148, 'z', CARON},
};
// Plain text (the game font) shows the keyboard's symbols as the
// characters they are, and the capitals upper-casing gives that the front
// end never draws.
const Def TEXTFORMS[] = {
    {'"', 5, "M1 8.5 L1 6 M4 8.5 L4 6"},
    {'#', 9, "M3 0.5 L4 8.5 M5.5 0.5 L6.5 8.5 M1 6 L8 6 M0.7 3 L7.7 3"},
    {'%', 9, PERCENT},
    {216, 8, "E4 4.5 3 4 M1.2 0.2 L6.8 8.8"},
    {222, 7, "M1 0.5 L1 8.5 M1 6.5 L4.3 6.5 C6.4 6.5 6.4 2.5 4.3 2.5 L1 2.5"},
    {223, 7, "M1 0.5 L1 6.5 C1 7.9 1.9 8.5 3.3 8.5 C4.6 8.5 5.5 7.8 5.5 6.7 C5.5 5.6 4.7 4.9 3.5 4.8 "
             "C5.1 4.7 6 3.7 6 2.5 C6 1.3 5.1 0.5 3.7 0.5 L3 0.5"},
};
// Kept apart from ACCENTED so that the screens' set, and with it mkfeface_codes, does not contain
// this letter.
const Composed TEXTACCENTED[] = {{221, 'Y', ACUTE}};

// The dotless i the small accented i's stand on.
const Def DOTLESS = {0, 2, "M1 6.5 L1 0.5"};

// Code 0 yields the dotless i and not null, so a caller that takes codes from outside has to rule
// out 0 first.
const Def* find(int code)
{
    for (const Def& d : FACE)
        if (d.code == code)
            return &d;
    return code == 0 ? &DOTLESS : nullptr;
}

// The accent's strokes about centre x, over a capital or a small letter.
void accent(Reader& r, Accent kind, double cx, bool capital, int width)
{
    // Leaves one clear row above the letter. Capitals fill up to 9 and a level or upright accent
    // starts at 10.5 - 0.5 = 10; small letters fill up to 7 and it starts at 8.
    const double t = capital ? 11.5 : 9.5, b = t - 1;
    char s[160];
    switch (kind) {
    case GRAVE: snprintf(s, sizeof s, "M%g %g L%g %g", cx - 1.5, t, cx + 0.4, b); break;
    case ACUTE: snprintf(s, sizeof s, "M%g %g L%g %g", cx - 0.4, b, cx + 1.5, t); break;
    case CIRCUMFLEX: snprintf(s, sizeof s, "M%g %g L%g %g L%g %g", cx - 2, b, cx, t, cx + 2, b); break;
    case CARON: snprintf(s, sizeof s, "M%g %g L%g %g L%g %g", cx - 2, t, cx, b, cx + 2, t); break;
    case TILDE:
        snprintf(s, sizeof s, "M%g %g L%g %g L%g %g L%g %g", cx - 2.4, b, cx - 1, t, cx + 1, b, cx + 2.4, t);
        break;
    case DIAERESIS: {
        // Dots on whole columns, symmetric about the centre.
        const double d = cx == std::floor(cx) ? 2 : 1.5, l = cx - d, rr = cx + d;
        // Each dot is an upright stroke one pixel long, which the pen widens to a 2 x 2 square. A
        // centre of 3 puts them at 1 and 5, a centre of 3.5 at 2 and 5; whole numbers here keep
        // the edges sharp.
        snprintf(s, sizeof s, "M%g %g L%g %g M%g %g L%g %g", l, b, l, t, rr, b, rr, t);
        break;
    }
    case RING:
        // The normal pen would all but close so small a ring: its half width of 1.0 leaves 0.1 of
        // the 1.1 radius open, the thin one leaves 0.55.
        r.pa = 0.55, r.pb = 0.45;
        snprintf(s, sizeof s, "E%g %g 1.1 0.55", cx, t - 0.5);
        break;
    // Starts in the letter's bottom bar and hangs below it, so unlike the others it does not
    // depend on the letter's height.
    case CEDILLA: snprintf(s, sizeof s, "M%g 0.5 L%g -0.8 L%g -2.2", cx, cx + 0.4, cx - 1); break;
    }
    (void)width;
    r.read(s);
    // Puts the normal pen back after the ring's thin one, so that whatever this reader reads next
    // is not thinned.
    r.pa = 1.0, r.pb = 0.5;
}

// Whether the pen of segment s covers point (px, py).
bool covers(const Seg& s, double px, double py)
{
    // Square ends: the pen's box is swept along the stroke and sticks out past both ends. The stem
    // from 1 0.5 to 1 8.5 covers x 0 to 2 and y 0 to 9, whole pixels throughout.
    if (s.x0 == s.x1 || s.y0 == s.y1) {
        const double cx = std::clamp(px, std::min(s.x0, s.x1), std::max(s.x0, s.x1));
        const double cy = std::clamp(py, std::min(s.y0, s.y1), std::max(s.y0, s.y1));
        return std::fabs(px - cx) <= s.a && std::fabs(py - cy) <= s.b;
    }
    // Distance to the segment with the pen scaled to a unit circle.
    const double qx = px / s.a, qy = py / s.b;
    // Dividing by the pen's half sizes requires both to be above zero, a rule for each P in the
    // tables.
    const double ax = s.x0 / s.a, ay = s.y0 / s.b, bx = s.x1 / s.a, by = s.y1 / s.b;
    const double vx = bx - ax, vy = by - ay, len = vx * vx + vy * vy;
    double t = len > 0 ? ((qx - ax) * vx + (qy - ay) * vy) / len : 0;
    // Holding t to the segment makes the ends round: beyond an end the distance is taken to the
    // end point itself.
    t = std::clamp(t, 0.0, 1.0);
    const double dx = qx - (ax + t * vx), dy = qy - (ay + t * vy);
    return dx * dx + dy * dy <= 1.0;
}

// Coverage of a cell 'width' x MKFE_CELL at 'scale', 8 x 8 samples a pixel;
// each pixel tries only the strokes whose reach meets it.
std::vector<uint8_t> render(const Strokes& st, int width, int scale)
{
    // A segment's bounds widened by the pen. Both the square and the round form lie inside, so
    // leaving out strokes by this test cannot change the picture.
    struct Box {
        double x0, y0, x1, y1;
    };
    std::vector<Box> reach;
    for (const Seg& s : st.segs)
        reach.push_back(Box{std::min(s.x0, s.x1) - s.a, std::min(s.y0, s.y1) - s.b, std::max(s.x0, s.x1) + s.a,
                            std::max(s.y0, s.y1) + s.b});
    const int w = width * scale, h = MKFE_CELL * scale;
    // One byte a pixel, row by row from the top, w to a row. A width of 0 gives an empty result.
    std::vector<uint8_t> out((size_t)w * (size_t)h, 0);
    std::vector<const Seg*> near;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const double left = (double)col / scale, right = (col + 1.0) / scale;
            // Rows count down while glyph coordinates count up: row 0 has its top edge at
            // MKFE_BASELINE, and the row whose top edge is y = 0 is the first below the baseline.
            const double top = MKFE_BASELINE - (double)row / scale, bottom = MKFE_BASELINE - (row + 1.0) / scale;
            near.clear();
            for (size_t i = 0; i < st.segs.size(); ++i)
                if (reach[i].x1 >= left && reach[i].x0 <= right && reach[i].y1 >= bottom && reach[i].y0 <= top)
                    near.push_back(&st.segs[i]);
            // Discs have no reach test, so a glyph with a disc samples each of its pixels.
            if (near.empty() && st.discs.empty())
                continue;
            int hits = 0;
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i) {
                    // Samples sit in the middle of their eighths, at 1/16, 3/16 and so on, and so
                    // never on a pixel's edge. At scale 1 a box with whole-number edges therefore
                    // gives full or zero coverage with nothing between.
                    const double px = (col + (i + 0.5) / 8.0) / scale;
                    const double py = MKFE_BASELINE - (row + (j + 0.5) / 8.0) / scale;
                    bool in = false;
                    for (const Disc& d : st.discs)
                        in = in || (px - d.x) * (px - d.x) + (py - d.y) * (py - d.y) <= d.r * d.r;
                    // Stops at the first stroke that covers the sample.
                    for (size_t k = 0; k < near.size() && !in; ++k)
                        in = covers(*near[k], px, py);
                    hits += in;
                }
            // Rounded to the nearest of 0 to 255: 64 hits give 16352 / 64 = 255, 32 hits give 128,
            // one hit gives 4.
            out[(size_t)row * (size_t)w + (size_t)col] = (uint8_t)((hits * 255 + 32) / 64);
        }
    return out;
}

// Two less than the cell: 'O' moves on by 6, and the narrowest cells, 2 wide, by 0. mkfeface_text
// does not use this but steps by the whole cell plus its gap.
int advanceOf(int width)
{
    return width - 2;
}

// An accented letter of the table, when it holds the code.
template <size_t N>
bool composed(const Composed (&table)[N], int code, Reader& r, int& width)
{
    for (const Composed& c : table) {
        if (c.code != code)
            continue;
        const Def* d = find(c.base);
        const bool capital = c.base >= 'A' && c.base <= 'Z';
        // Narrow letters move right so that the accent fits the cell.
        const int pad = d->width < 5 ? (5 - d->width + 1) / 2 : 0;
        // The padding goes on both sides to keep the stem centred. 'I' is 2 wide: pad is (5 - 2 +
        // 1) / 2 = 2, its stem moves from 1 to 3 and the cell becomes 6 wide, with the accent
        // centred on 3 as well.
        r.dx = pad;
        r.read(d->strokes);
        // The accent is worked out from the final width, in cell coordinates; with the offset
        // still on it would be shifted a second time.
        r.dx = 0;
        width = d->width + 2 * pad;
        accent(r, c.accent, width / 2.0, capital, width);
        return true;
    }
    return false;
}

// The strokes of a code and its cell width in plain text ('text') or on the
// front end's screens; false when the face lacks it.
bool strokes(int code, Strokes& st, int& width, bool text = false)
{
    // The order of the look-ups decides which shape wins: plain-text forms first, so that they
    // replace the screen's pictures for the same code, then the small digits, the face, and the
    // accented letters last. When nothing matches, 'st' and 'width' are left as they were.
    Reader r{st};
    for (const Def& d : TEXTFORMS)
        if (text && d.code == code) {
            r.read(d.strokes);
            width = d.width;
            return true;
        }
    if (text && composed(TEXTACCENTED, code, r, width))
        return true;
    // Codes 16 to 25 are the digits 0 to 9 at small-letter height, taken from the normal digits:
    // 16 finds '0', 25 finds '9'. Only the path is squeezed, not the pen, so the strokes keep
    // their thickness.
    if (code >= 16 && code <= 25) {
        const Def* d = find('0' + code - 16);
        r.sy = 0.75;
        r.read(d->strokes);
        width = d->width;
        return true;
    }
    // Without the test for 0, find would return the dotless i and the code would pass as a
    // character.
    if (const Def* d = code ? find(code) : nullptr) {
        r.read(d->strokes);
        width = d->width;
        return true;
    }
    return composed(ACCENTED, code, r, width);
}

} // namespace

// Tries each code against the screens' look-up, so the list follows the tables by itself, in
// rising order. Codes that exist only in plain text, such as 216 and 223, are not in it.
std::vector<int> mkfeface_codes()
{
    std::vector<int> codes;
    for (int c = 0; c < 256; ++c) {
        Strokes st;
        int w;
        if (c && strokes(c, st, w))
            codes.push_back(c);
    }
    return codes;
}

namespace {

MkFeGlyph glyphOf(int code, bool text)
{
    MkFeGlyph g;
    Strokes st;
    // For code 0 or a code the face lacks, the glyph goes back as it was constructed, with none of
    // its fields filled in here.
    if (!code || !strokes(code, st, g.width, text))
        return g;
    g.code = code;
    g.advance = advanceOf(g.width);
    g.cover = render(st, g.width, 1);
    return g;
}

} // namespace

// The look of the front end's screens: '#' gives the tick and '"' the keyboard's dot.
MkFeGlyph mkfeface_glyph(int code)
{
    return glyphOf(code, false);
}

// The look of plain text: '#' and '"' give the characters themselves. Codes without a form of
// their own come out as on the screens.
MkFeGlyph mkfeface_textglyph(int code)
{
    return glyphOf(code, true);
}

// Lays out one line by collecting the shifted strokes of all its characters and rendering them in
// one go, so strokes that meet between letters merge cleanly. The characters take the screens'
// look. 'width' comes back in unscaled pixels; a row of the result is width * scale bytes long.
std::vector<uint8_t> mkfeface_text(const std::string& text, int scale, int gap, int& width)
{
    Strokes st;
    int x = 0;
    // Read as unsigned, since the accented letters have codes above 127 that a signed char would
    // make negative.
    for (unsigned char c : text) {
        Strokes one;
        int w = 0;
        // A character the face lacks takes no room, not even the gap. A space is found, has no
        // strokes, and still moves on by its 3 pixels.
        if (!strokes(c, one, w))
            continue;
        for (Seg s : one.segs) {
            s.x0 += x, s.x1 += x;
            st.segs.push_back(s);
        }
        for (Disc d : one.discs) {
            d.x += x;
            st.discs.push_back(d);
        }
        x += w + gap;
    }
    // Takes off the gap after the last character: "AI" with a gap of 1 runs to 8 + 1 + 2 + 1 = 12
    // and is 11 wide. Empty text would come to -gap, hence the floor at 0.
    width = std::max(0, x - gap);
    return render(st, width, scale);
}
