// A 15-, 16- or 32-bit window over exactly its own pixels, in a heap block
// of that size, so the sanitizers catch any write outside it.  'offset'
// starts pixel 0 that many bytes into the block; unwritten bytes are 0xAA.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "cmn/createw.h"

struct ExactWindow {
    std::vector<uint8_t> mem;
    std::vector<uint32_t> rows, cols;
    WIND w{};
    ExactWindow(int width, int height, int bpp, int offset = 0)
    {
        int bytes = bpp == 32 ? 4 : 2;
        mem.assign(offset + size_t(width) * height * bytes, 0xAA);
        for (int y = 0; y < height; ++y)
            rows.push_back(offset + y * width * bytes);
        for (int x = 0; x < width; ++x)
            cols.push_back(x * bytes);
        w.id = WIND_ID;
        w.width = w.maxx = width;
        w.height = w.maxy = height;
        w.bpp = (uint8_t)bpp;
        w.base = mem.data();
        w.rowbytes = width * bytes;
        w.rowtable = rows.data();
        w.coltable = cols.data();
    }
    uint32_t at(int x, int y) const
    {
        const uint8_t* p = w.base + rows[y] + cols[x];
        if (w.bpp == 32) {
            uint32_t v;
            memcpy(&v, p, 4);
            return v;
        }
        uint16_t v;
        memcpy(&v, p, 2);
        return v;
    }
    bool untouched(int x, int y) const { return at(x, y) == (w.bpp == 32 ? 0xAAAAAAAAu : 0xAAAAu); }
};
