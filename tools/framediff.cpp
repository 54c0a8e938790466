// framediff A.png B.png [--threshold T] [--limit L]: compares two frames the
// frame dump (KESTO_FRAME_DUMP) or sceneview wrote.  A pixel differs when
// one of its channels differs by more than T (default 24); the tool prints
// the share of differing pixels and exits 1 when it is above L (a share,
// default 0.01), 2 for frames that cannot be read or differ in size.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/framedump.h"
#include "pngread.h"

namespace {

bool load(const char* path, plat::Frame& f)
{
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof())
        return false;
    return pngread::readpng(data, f);
}

} // namespace

int main(int argc, char** argv)
{
    int threshold = 24;
    double limit = 0.01;
    const char* files[2] = {nullptr, nullptr};
    int n = 0;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--threshold") && i + 1 < argc)
            threshold = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--limit") && i + 1 < argc)
            limit = atof(argv[++i]);
        else if (n < 2)
            files[n++] = argv[i];
        else
            n = 3;
    }
    if (n != 2) {
        fprintf(stderr, "usage: framediff A.png B.png [--threshold T] [--limit L]\n");
        return 2;
    }
    plat::Frame a, b;
    if (!load(files[0], a) || !load(files[1], b)) {
        fprintf(stderr, "framediff: cannot read %s\n", !load(files[0], a) ? files[0] : files[1]);
        return 2;
    }
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size()) {
        fprintf(stderr, "framediff: %dx%d against %dx%d\n", a.width, a.height, b.width, b.height);
        return 2;
    }
    size_t pixels = a.rgb.size() / 3, differing = 0;
    for (size_t p = 0; p < pixels; ++p)
        for (int k = 0; k < 3; ++k)
            if (abs(int(a.rgb[3 * p + k]) - int(b.rgb[3 * p + k])) > threshold) {
                ++differing;
                break;
            }
    const double share = pixels ? double(differing) / double(pixels) : 0.0;
    printf("framediff: %zu of %zu pixels differ (%.4f)\n", differing, pixels, share);
    return share > limit ? 1 : 0;
}
