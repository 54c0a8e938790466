// A font renderer that records what the font objects hand it, and the
// fixture that installs it.
#pragma once
#include <cstdlib>
#include <vector>

#include "fontfixture.h"
#include "font/fontobj.h"
#include "font/fontsoft.h"

namespace fonttest {

// Stands in for a real font renderer: each callback notes its arguments in static lists and
// counters that a test can read afterwards. The state is static because a FONTRENDERER is a table
// of plain functions with no object passed along. FontObjFixture clears that state and installs
// the table before each test, and afterwards puts the soft renderer back.
struct Capture {
    struct Image {
        int32_t width, height;
        std::vector<uint8_t> pixels;
        uint32_t ramp[16];
        int uploads;
    };
    static inline std::vector<Image*> images;
    static inline std::vector<void*> selects;
    static inline std::vector<FONTVERTEX> vertices;
    static inline int draws = 0;
    static inline int allocations = 0;       // outstanding
    // A value of 2 lets two more allocations succeed and fails the ones after them; -1 never runs
    // down and sets no limit.
    static inline int allocationsleft = -1;  // fail once this reaches 0
    // Once false it stays false until reset, so one check at the end covers every draw.
    static inline bool indicesok = true;

    // Deletes whatever images are still listed, so their pointers are dead afterwards.
    static void reset()
    {
        for (Image* im : images)
            delete im;
        images.clear();
        selects.clear();
        vertices.clear();
        draws = allocations = 0;
        allocationsleft = -1;
        indicesok = true;
    }
    static void* create(int32_t w, int32_t h)
    {
        auto* im = new Image{w, h, {}, {}, 0};
        images.push_back(im);
        return im;
    }
    static int32_t upload(void* image, const uint8_t* pixels, const uint32_t ramp[16])
    {
        auto* im = static_cast<Image*>(image);
        // Two pixels share a byte and an odd width rounds up: 5 pixels take 3 bytes a row. The
        // copy lets the caller reuse its buffer.
        im->pixels.assign(pixels, pixels + (size_t)(im->width + 1) / 2 * im->height);
        memcpy(im->ramp, ramp, sizeof im->ramp);
        ++im->uploads;
        return 1;
    }
    static void freeimage(void* image)
    {
        // Taken off the list before it is deleted, or reset would delete it a second time.
        std::erase(images, static_cast<Image*>(image));
        delete static_cast<Image*>(image);
    }
    static void select(void* image) { selects.push_back(image); }
    static int32_t draw(int32_t quads, const FONTVERTEX* v, const uint32_t* indices)
    {
        ++draws;
        for (int32_t i = 0; i < 4 * quads; ++i)
            indicesok = indicesok && indices[i] == (uint32_t)i;
        vertices.insert(vertices.end(), v, v + 4 * quads);
        // The result depends on the count, so a caller that passes it on can be checked: 3 quads
        // give 103.
        return 100 + quads;
    }
    static void* allocate(int32_t bytes)
    {
        if (allocationsleft == 0)
            return nullptr;
        if (allocationsleft > 0)
            --allocationsleft;
        ++allocations;
        return malloc((size_t)bytes);
    }
    static void release(void* p)
    {
        --allocations;
        free(p);
    }
};

inline const FONTRENDERER capturerenderer = {Capture::create, Capture::upload,   Capture::freeimage,
                                              Capture::select, Capture::draw,     Capture::allocate,
                                              Capture::release};

struct FontObjFixture : shapetest::WinFixture {
    void SetUp() override
    {
        WinFixture::SetUp();
        Capture::reset();
        fontrenderer = &capturerenderer;
    }
    void TearDown() override
    {
        // Runs while the capture table is still installed, so whatever it frees goes back to the
        // functions that made it. Reset comes later, as it deletes the images left over.
        FONT_restoredefault();
        fontrenderer = &softfontrenderer;
        Capture::reset();
        WinFixture::TearDown();
    }
};

} // namespace fonttest
