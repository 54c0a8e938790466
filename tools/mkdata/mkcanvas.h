// A small ARGB picture the generator paints its sheets' shapes on: filled
// and framed rectangles, our pixel face's text, discs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "mkface.h"
#include "mksheet.h"

// Pixels are stored row by row from the top, and px must keep w * h entries because set() trusts w
// and h for its bounds. All drawing goes through set(), so shapes are clipped at the edges, and a
// later colour replaces the earlier one, alpha included, without blending.
struct Canvas {
    int w, h;
    std::vector<uint32_t> px;
    Canvas(int width, int height, uint32_t fill) : w(width), h(height), px(size_t(width) * size_t(height), fill) {}

    void set(int x, int y, uint32_t c)
    {
        if (x >= 0 && y >= 0 && x < w && y < h)
            px[size_t(y) * size_t(w) + size_t(x)] = c;
    }
    void rect(int x, int y, int rw, int rh, uint32_t c)
    {
        for (int j = y; j < y + rh; ++j)
            for (int i = x; i < x + rw; ++i)
                set(i, j, c);
    }
    // The border is one pixel thick and lies inside the rw x rh rectangle.
    void frame(int x, int y, int rw, int rh, uint32_t c)
    {
        rect(x, y, rw, 1, c);
        rect(x, y + rh - 1, rw, 1, c);
        rect(x, y, 1, rh, c);
        rect(x + rw - 1, y, 1, rh, c);
    }
    // Our face, each face pixel scale x scale.
    void text(const char* s, int x, int y, int scale, uint32_t c)
    {
        // Characters go to the face as given, with no upper-casing as in mkbmp_text.
        for (; *s; ++s, x += (MKFACE_WIDTH + 1) * scale)
            for (int fy = 0; fy < MKFACE_ROWS; ++fy)
                for (int fx = 0; fx < MKFACE_WIDTH; ++fx)
                    if (mkfacepixel(*s, fx, fy))
                        rect(x + fx * scale, y + fy * scale, scale, scale, c);
    }
    void disc(int cx2, int cy2, int r2, uint32_t c)   // centre and radius in half pixels
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Pixel x has its centre at 2x + 1 half pixels. disc(8, 8, 6, c) paints x = 1 to 6
                // in row 4: at x = 1, 25 + 1 is within 36, while at x = 0, 49 + 1 is not.
                int dx = 2 * x + 1 - cx2, dy = 2 * y + 1 - cy2;
                if (dx * dx + dy * dy <= r2 * r2)
                    set(x, y, c);
            }
    }
    // Hands over the whole canvas; x and y are only recorded in the shape and select no part of
    // it.
    SheetShape shape(const std::string& name, int x, int y) const
    {
        SheetShape s;
        s.name = name;
        s.x = x, s.y = y;
        s.width = w, s.height = h;
        s.argb = px;
        return s;
    }
};
