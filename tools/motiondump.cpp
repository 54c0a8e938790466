// motiondump FILE [NAME] [--png OUT]: the motions of a motion archive.
// Without a name it lists the entries; with one it prints the motion's
// header, marks and every decoded frame, and --png draws a contact sheet:
// each frame seen from the side (forward to the right) and from above
// (forward up), the contact point marked.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cmn/bigfile.h"
#include "match/mo.h"
#include "match/moframe.h"
#include "match/mopose.h"
#include "platform/framedump.h"
#include "system/arena.h"
#include "win/abort.h"

namespace {

struct Canvas {
    plat::Frame f;
    Canvas(int w, int h)
    {
        f.width = w;
        f.height = h;
        f.rgb.assign(size_t(w) * size_t(h) * 3, 24);
    }
    void dot(int x, int y, const uint8_t c[3])
    {
        if (x < 0 || y < 0 || x >= f.width || y >= f.height)
            return;
        uint8_t* p = &f.rgb[(size_t(y) * size_t(f.width) + size_t(x)) * 3];
        p[0] = c[0], p[1] = c[1], p[2] = c[2];
    }
    void line(double x0, double y0, double x1, double y1, const uint8_t c[3], int thick = 1)
    {
        int n = int(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
        for (int i = 0; i <= n; ++i) {
            double x = x0 + (x1 - x0) * i / n, y = y0 + (y1 - y0) * i / n;
            for (int dx = 0; dx < thick; ++dx)
                for (int dy = 0; dy < thick; ++dy)
                    dot(int(x) + dx, int(y) + dy, c);
        }
    }
    void disc(double x, double y, int r, const uint8_t c[3])
    {
        for (int dx = -r; dx <= r; ++dx)
            for (int dy = -r; dy <= r; ++dy)
                if (dx * dx + dy * dy <= r * r)
                    dot(int(x) + dx, int(y) + dy, c);
    }
};

const uint8_t GROUND[3] = {40, 110, 40}, GRID[3] = {45, 45, 45}, TORSO[3] = {230, 230, 230};
const uint8_t LEFT[3] = {90, 150, 255}, RIGHT[3] = {255, 110, 90}, CONTACT[3] = {255, 230, 0};
const uint8_t FRAME[3] = {70, 70, 90}, PLANT[3] = {120, 255, 120};

const uint8_t* bonecolour(int j)
{
    if (j == 4 || j == 5 || j == 6 || j == 10 || j == 11 || j == 12)
        return LEFT;
    if (j >= 7)
        return RIGHT;
    return TORSO;
}

double unit(Fixed v)
{
    return v / 65536.0;
}

// One cell of three views, the pelvis in the middle of each: from the side
// (forward to the right), from behind (the player's right to the right) and
// from above (forward up).
void drawcell(Canvas& cv, int cx, int cy, int cw, int chh, const JointTransform* jt, const Fixed contact[3],
              uint32_t events)
{
    const int pw = cw / 3;
    cv.line(cx, cy, cx + cw - 1, cy, FRAME);
    cv.line(cx, cy, cx, cy + chh - 1, FRAME);
    for (int i = 1; i < 3; ++i)
        cv.line(cx + i * pw, cy + 4, cx + i * pw, cy + chh - 4, GRID);
    const double px = unit(jt[0].pos[0]), pz = unit(jt[0].pos[2]);
    const double ground = cy + chh - 12.0;
    auto view = [&](int panel, const Fixed* p, double& x, double& y) {
        const double mx = cx + pw * panel + pw / 2.0;
        switch (panel) {
        case 0: x = mx + (unit(p[2]) - pz), y = ground - unit(p[1]); break;
        case 1: x = mx + (unit(p[0]) - px), y = ground - unit(p[1]); break;
        default: x = mx + (unit(p[0]) - px), y = cy + chh / 2.0 - (unit(p[2]) - pz); break;
        }
    };
    for (int panel = 0; panel < 3; ++panel) {
        if (panel < 2)
            cv.line(cx + panel * pw + 2, ground, cx + (panel + 1) * pw - 2, ground, GROUND);
        for (int j = 1; j < MO_JOINTS; ++j) {
            double x0, y0, x1, y1;
            view(panel, jt[MO_parent[j]].pos, x0, y0);
            view(panel, jt[j].pos, x1, y1);
            cv.line(x0, y0, x1, y1, bonecolour(j), 2);
        }
        double x, y;
        view(panel, jt[3].pos, x, y);
        if (panel < 2) {
            // The head sits along the head joint's own up axis.
            Fixed top[3];
            for (int i = 0; i < 3; ++i)
                top[i] = jt[3].pos[i] + 5 * jt[3].m[i];
            view(panel, top, x, y);
        }
        cv.disc(x, y, 4, TORSO);
        view(panel, contact, x, y);
        cv.disc(x, y, 3, CONTACT);
    }
    if (events & 0x2)
        cv.disc(cx + 6, cy + 6, 3, LEFT);
    if (events & 0x4)
        cv.disc(cx + 14, cy + 6, 3, RIGHT);
    if (events & 0x120)
        cv.disc(cx + 22, cy + 6, 3, PLANT);
}

int usage()
{
    fprintf(stderr, "usage: motiondump FILE [NAME] [--png OUT]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string file, name, png;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--png") && i + 1 < argc)
            png = argv[++i];
        else if (file.empty())
            file = argv[i];
        else if (name.empty())
            name = argv[i];
        else
            return usage();
    }
    if (file.empty())
        return usage();
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    abortonerror = 0;
    if (!in.good() && !in.eof()) {
        fprintf(stderr, "motiondump: cannot read %s\n", file.c_str());
        return 1;
    }
    if (!bigfilecheck(bytes.data(), bytes.size(), bytes.size())) {
        fprintf(stderr, "motiondump: %s is not a big-file archive\n", file.c_str());
        return 1;
    }
    // One descriptor for every entry, named as the entry.
    const uint32_t count = bigfilecount(bytes.data());
    std::vector<MotionDescriptor> descs(count + 1);
    memset(descs.data(), 0, descs.size() * sizeof(MotionDescriptor));
    for (uint32_t i = 0; i < count && i < MO_HASHSLOTS - 1; ++i) {
        char n[260];
        if (bigentryname(bytes.data(), int(i), n, sizeof n))
            memcpy(descs[i].name, n, std::min(strlen(n), size_t(MO_NAMELEN)));
    }
    if (name.empty()) {
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t off = 0, size = 0;
            findbigentry(bytes.data(), nullptr, int(i), &off, &size);
            printf("%-12.10s %8u bytes\n", descs[i].name, size);
        }
        return 0;
    }
    ARENA_reserve(1 << 22);
    MO_init(4, 0);
    MO_markmissing(descs.data(), int32_t(descs.size()));
    MO_bindnames(descs.data(), int32_t(descs.size()));
    MO_loadarchive(bytes.data(), bytes.size());
    MO_restpose(nullptr);
    const MotionDescriptor* d = MO_find(name.c_str());
    const uint8_t* h = MO_lockheader(d);
    if (!h) {
        fprintf(stderr, "motiondump: no motion %s in %s\n", name.c_str(), file.c_str());
        return 1;
    }
    const MotionHeaderInfo m = MO_headerinfo(h);
    printf("motion %.10s: %d frames, %d ticks, %s rate, coding 0x%02x, %d values, vectors 0x%04x, "
           "rotations 0x%04x\n",
           d->name, m.frameCount, MO_duration(d) / 256, (m.rate & MO_HALFRATE) ? "half" : "full", m.coding,
           m.valueCount, m.vecMask, m.rotMask);
    printf("marks: A %d, B %d (contact event at %d), C %d\n", m.markA, m.markB, m.markB - 2, m.markC);
    FrameCache cache{};
    cache.tag = -1;
    MO_bindcache(&cache, d);
    for (int32_t f = 0; f < m.frameCount; ++f) {
        const uint8_t* fr = MO_decodeframe(&cache, f);
        printf("%3d %s", f, (mo_rd16(fr, 2) & MO_EVADPCM) ? "a" : f && !(m.coding & MO_ALLPLAIN) ? "d" : "p");
        printf(" ev %04x face %5d phase %5d root %7.2f %7.2f %7.2f contact %7.2f %7.2f %7.2f |",
               mo_rd16(fr, 2), mo_word(fr, 2), mo_word(fr, 3), mo_word(fr, 4) / 16.0, mo_word(fr, 5) / 16.0,
               mo_word(fr, 6) / 16.0, mo_word(fr, 7) / 16.0, mo_word(fr, 8) / 16.0, mo_word(fr, 9) / 16.0);
        for (int k = 10; k <= m.valueCount; ++k)
            printf(" %d", mo_word(fr, k));
        printf("\n");
    }
    if (png.empty())
        return 0;
    const int cw = 450, chh = 200, cols = 3;
    const int rows = (m.frameCount + cols - 1) / cols;
    Canvas cv(cw * cols, chh * rows);
    const int step = 512 << (m.rate & MO_HALFRATE);
    for (int32_t f = 0; f < m.frameCount; ++f) {
        JointTransform jt[MO_JOINTS];
        Pose pose;
        const Fixed root[3] = {0, 0, 0};
        MO_sampleworld(d, root, f * step, 0, 0, jt, &pose);
        Fixed contact[3], r0[3];
        MO_contactat(d, f * step, 0, contact);
        MO_rootat(d, 0, 0, r0);
        contact[0] -= r0[0];
        contact[2] -= r0[2];
        drawcell(cv, (f % cols) * cw, (f / cols) * chh, cw, chh, jt, contact,
                 mo_rd16(MO_framedata(d, f), 2));
    }
    if (!plat::writefile_atomic(png, plat::png_encode(cv.f))) {
        fprintf(stderr, "motiondump: cannot write %s\n", png.c_str());
        return 1;
    }
    printf("contact sheet: %s\n", png.c_str());
    return 0;
}
