// The formation table archive (see mkform.h).  Positions are made on the
// reference pitch (2860 wide, 5380 long, own goal at -z): kick-off, open
// play and free kicks in table units of 32, penalties in pitch units.
#include "mkform.h"

#include <algorithm>
#include <cmath>

#include "mkdata.h"

namespace {

constexpr double HALFW = 2860 / 2.0 / 32;   // 44.7 table units
constexpr double HALFL = 5380 / 2.0 / 32;   // 84.1
constexpr int SLOTS = 17;

// Across the pitch, by place in a line of five.
const double PlaceX[5] = {-38, -26, 0, 26, 38};
// Room left for the shape offsets (10 table units) inside the pitch.
constexpr double MARGIN = 11;

int lineof(int slot) { return slot == 0 ? 0 : slot == 1 ? 1 : slot <= 6 ? 2 : slot <= 11 ? 3 : 4; }
double placex(int slot) { return slot <= 1 ? 0 : PlaceX[(slot - 2) % 5]; }

int8_t unit(double v) { return (int8_t)std::lround(std::clamp(v, -127.0, 127.0)); }

// The shape with the ball at (bx, bz) in table units, own frame; `push`
// moves the outfield lines upfield (the attacking extreme).
void shape(int slot, double bx, double bz, double push, double* x, double* z)
{
    int line = lineof(slot);
    double defence = -52 + 0.25 * bz;
    switch (line) {
    case 0:
        *x = std::clamp(bx * 0.1, -6.0, 6.0);
        *z = -80 + 0.03 * bz;
        return;
    case 1:
        *x = 0.1 * bx;
        *z = defence - 7 + push * 0.7;
        return;
    case 2:
        *z = defence + push * 0.7;
        break;
    case 3:
        *z = -22 + 0.4 * bz + push;
        break;
    default:
        *z = 22 + 0.6 * bz + push * 1.5;
        break;
    }
    *x = placex(slot) + 0.12 * bx;
}

void keepin(int slot, double* x, double* z)
{
    // Only midfield and attack have variant offsets.
    double margin = lineof(slot) >= 3 ? MARGIN : 2;
    *x = std::clamp(*x, -HALFW + 1, HALFW - 1);
    *z = std::clamp(*z, -HALFL + margin, HALFL - margin);
}

// The ball in zone (column, row) of the team's own frame.
void zoneball(int zone, double* bx, double* bz)
{
    int col = zone % 13, row = zone / 13;
    *bx = (col - 6) * (2860.0 / 11) / 32;
    *bz = (row - 11) * (5380.0 / 21) / 32;
}

// Kick-off places of the kicking side's midfield and attack across the
// pitch: close to the spot, the second and fourth places crossed so the
// variant shapes' offsets (10 table units) move one of them to the spot.
const double KickX[2][5] = {{-19, 6, 0, -6, 19}, {-12, 6, 0, -6, 12}};
// The other side's attack: the inner two close enough that the kick-off
// spread of a three-man attack keeps them on the pitch.
const double OtherX[5] = {-38, -12, 8, 12, 38};

std::vector<uint8_t> kickoff()
{
    // Room for the variant shapes' offsets: the kicking side's attack stays
    // 11 units behind halfway, the other side's 24 (outside the circle).
    std::vector<uint8_t> b;
    for (int s = 0; s < SLOTS; s++) {
        int line = lineof(s);
        double x[2], z[2];
        for (int side = 0; side < 2; side++) {
            shape(s, 0, 0, 0, &x[side], &z[side]);
            if (line == 4) {
                x[side] = side == 0 ? KickX[1][(s - 2) % 5] : OtherX[(s - 2) % 5];
                z[side] = side == 0 ? -11 : -24;
            } else if (line == 3) {
                x[side] = side == 0 ? KickX[0][(s - 2) % 5] : placex(s);
                z[side] = side == 0 ? -16 : -38;
            }
        }
        for (int side = 0; side < 2; side++) {
            b.push_back((uint8_t)unit(x[side]));
            b.push_back((uint8_t)unit(z[side]));
        }
    }
    return b;
}

std::vector<uint8_t> openplay()
{
    std::vector<uint8_t> b;
    for (int s = 0; s < SLOTS; s++)
        for (int zone = 0; zone < 299; zone++) {
            double bx, bz, ax, az, x, z;
            zoneball(zone, &bx, &bz);
            shape(s, bx, bz, lineof(s) >= 2 ? 12 : 0, &ax, &az);
            shape(s, bx, bz, 0, &x, &z);
            keepin(s, &ax, &az);
            keepin(s, &x, &z);
            for (double v : {ax, az, x, z})
                b.push_back((uint8_t)unit(v));
        }
    return b;
}

// The offsets the variant shapes may add to a slot at a free kick (twice
// the shape offsets), besides none.
struct Variants {
    int n;
    int d[3][2];
};
Variants variants(int slot)
{
    switch (slot) {
    case 8: return {3, {{0, 0}, {-20, -20}, {0, -20}}};
    case 9: return {3, {{0, 0}, {0, -20}, {0, 20}}};
    case 10: return {3, {{0, 0}, {20, 20}, {0, -20}}};
    case 13: return {3, {{0, 0}, {-20, -20}, {0, 20}}};
    case 14: return {3, {{0, 0}, {0, 20}, {0, -20}}};
    case 15: return {3, {{0, 0}, {20, 20}, {0, 20}}};
    default: return {1, {{0, 0}}};
    }
}

// The free-kick spot's keep-away in table units: 480 on the smallest pitch
// plus the distance from a zone's centre to its corner on the largest.
constexpr double AWAY = 26;

// The integer table point nearest (x, z) from which every variant of the
// slot stays on the pitch, outside the spot's circle and clear of the
// places already taken.
void settle(int slot, double cx, double cz, std::vector<std::pair<int, int>>& taken, double* x, double* z)
{
    Variants v = variants(slot);
    int tx = (int)std::lround(*x), tz = (int)std::lround(*z);
    auto fits = [&](int px, int pz) {
        for (int i = 0; i < v.n; i++) {
            double qx = px + v.d[i][0], qz = pz + v.d[i][1];
            if (std::fabs(qx) > HALFW - 2 || std::fabs(qz) > HALFL - 2)
                return false;
            if (std::hypot(qx - cx, qz - cz) < AWAY)
                return false;
            for (auto& t : taken)
                if (std::fabs(qx - t.first) < 4 && std::fabs(qz - t.second) < 4)
                    return false;
        }
        return true;
    };
    for (int d = 0; d < 170; d++) {
        double best = 1e9;
        int bx = 0, bz = 0;
        // The ring at distance d, in row order: a row inside it has only
        // its two ends on the ring.
        for (int i = -d; i <= d; i++)
            for (int j = -d; j <= d; j += std::abs(i) == d ? 1 : 2 * d) {
                if (!fits(tx + i, tz + j))
                    continue;
                double e = std::hypot((double)i, (double)j);
                if (e < best) {
                    best = e;
                    bx = tx + i;
                    bz = tz + j;
                }
            }
        if (best < 1e9) {
            *x = bx;
            *z = bz;
            break;
        }
    }
    for (int i = 0; i < v.n; i++)
        taken.push_back({(int)*x + v.d[i][0], (int)*z + v.d[i][1]});
}

std::vector<uint8_t> freekick()
{
    std::vector<uint8_t> b(SLOTS * 1196);
    for (int zone = 0; zone < 299; zone++) {
        double sx, sz;
        zoneball(zone, &sx, &sz);
        std::vector<std::pair<int, int>> taken[2];
        // Goalkeeper and defence first: they have no variants.
        for (int s = 0; s < SLOTS; s++) {
            double x0, z0, x1, z1;
            shape(s, sx, sz, lineof(s) >= 2 ? 10 : 0, &x0, &z0);
            // The defenders in their own frame, where the spot is mirrored.
            shape(s, -sx, -sz, 0, &x1, &z1);
            z1 = std::min(z1, -sz - (lineof(s) >= 3 ? 4.0 : 0.0));
            settle(s, sx, sz, taken[0], &x0, &z0);
            settle(s, -sx, -sz, taken[1], &x1, &z1);
            uint8_t* r = &b[1196 * s + 4 * zone];
            r[0] = (uint8_t)unit(x0);
            r[1] = (uint8_t)unit(z0);
            r[2] = (uint8_t)unit(x1);
            r[3] = (uint8_t)unit(z1);
        }
    }
    return b;
}

std::vector<uint8_t> penalty()
{
    std::vector<uint8_t> b;
    auto put16 = [&](double v) { mkdata_put16(b, (uint32_t)(int16_t)std::lround(v)); };
    for (int s = 0; s < SLOTS; s++) {
        // [0] against the team (its own goal), [1] for it (the other end).
        for (int k = 0; k < 2; k++) {
            double sign = k == 0 ? -1 : 1;
            if (s == 0) {
                // On the line; at the far end's penalty the role moves him
                // 96 back towards his goal, so he starts that far out.
                put16(0);
                put16(k == 0 ? -2690 : -2560);
                continue;
            }
            // The two sides' rows apart: the defenders' on the arc, the
            // takers' side a step nearer and across; the sweeper between.
            int row = s <= 6 ? 0 : s <= 11 ? 1 : 2;
            double x = (s == 1 ? -240 : placex(s) * 24 + (row == 1 ? 150 : 0)) + (k == 1 ? 240 : 0);
            double z = sign * (1500 - 160 * row - (s == 1 ? 80 : 0) - (k == 1 ? 80 : 0));
            put16(x);
            put16(z);
        }
    }
    return b;
}

std::vector<uint8_t> words(std::initializer_list<uint32_t> v)
{
    std::vector<uint8_t> b;
    for (uint32_t w : v)
        mkdata_put32(b, w);
    return b;
}

std::vector<uint8_t> bigfile(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries)
{
    uint32_t hsize = 16;
    for (auto& e : entries)
        hsize += 8 + (uint32_t)e.first.size() + 1;
    uint32_t total = hsize;
    for (auto& e : entries)
        total += (uint32_t)e.second.size();
    auto be32 = [](std::vector<uint8_t>& b, uint32_t v) {
        for (int i = 3; i >= 0; --i)
            b.push_back((uint8_t)(v >> (8 * i)));
    };
    std::vector<uint8_t> out{'B', 'I', 'G', 'F'};
    be32(out, total);
    be32(out, (uint32_t)entries.size());
    be32(out, hsize);
    uint32_t at = hsize;
    for (auto& e : entries) {
        be32(out, at);
        be32(out, (uint32_t)e.second.size());
        out.insert(out.end(), e.first.begin(), e.first.end());
        out.push_back(0);
        at += (uint32_t)e.second.size();
    }
    for (auto& e : entries)
        out.insert(out.end(), e.second.begin(), e.second.end());
    return out;
}

}  // namespace

std::vector<uint8_t> mkform_archive()
{
    // Hold levels by (line, style): defensive styles (high numbers) stay
    // near the base shape; the goalkeeper always does.
    std::vector<uint8_t> at;
    const uint32_t Style[5] = {24, 40, 64, 90, 112};
    for (int style = 0; style < 5; style++)
        for (int line = 0; line < 5; line++)
            mkdata_put32(at, line == 0 ? 128 : std::min<uint32_t>(128, Style[style] + (line == 1 ? 16 : 0)));
    return bigfile({{"N83HD", {'H', 'D', '0', '1'}},
                    {"N83KO.FMT", kickoff()},
                    {"N83PL.FMT", openplay()},
                    {"N83FK.FMT", freekick()},
                    {"N83PK.FMT", penalty()},
                    {"N83AT.FMT", at},
                    {"N83DF.FMT", words({32, 48, 64, 80, 96})}});
}
