// Test helpers: an "SHPx" shape bank built in memory, and a fixture with a
// memory class, the row space and an in-memory display.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cmn/memstd.h"
#include "cmn/shape.h"

namespace shapetest {

// One shape block: header fields, pixel bytes (rows as given) and attached
// blocks (each a full block of header and data, linked in order).
struct Block {
    uint8_t type = 0x7B;
    uint16_t width = 0, height = 0;
    int16_t hotx = 0, hoty = 0;
    std::vector<uint8_t> data;
};
struct Shape {
    std::string name;        // four bytes, padded with NULs
    Block picture;
    std::vector<Block> attached;
};

inline void putblock(std::vector<uint8_t>& out, const Block& b, int32_t link)
{
    size_t at = out.size();
    out.resize(at + 16);
    uint32_t word = (uint32_t)b.type | (uint32_t)link << 8;
    memcpy(&out[at], &word, 4);
    memcpy(&out[at + 4], &b.width, 2);
    memcpy(&out[at + 6], &b.height, 2);
    memcpy(&out[at + 8], &b.hotx, 2);
    memcpy(&out[at + 10], &b.hoty, 2);
    out.insert(out.end(), b.data.begin(), b.data.end());
}

// A shape bank: header, directory, then each shape and its attached blocks.
inline std::vector<uint8_t> makebank(const std::vector<Shape>& shapes)
{
    std::vector<uint8_t> out(16 + 8 * shapes.size());
    memcpy(out.data(), "SHPI", 4);
    uint32_t n = (uint32_t)shapes.size();
    memcpy(&out[8], &n, 4);
    memcpy(&out[12], "GIMX", 4);
    for (size_t i = 0; i < shapes.size(); ++i) {
        char name[4] = {};
        memcpy(name, shapes[i].name.data(), shapes[i].name.size() < 4 ? shapes[i].name.size() : 4);
        uint32_t off = (uint32_t)out.size();
        memcpy(&out[16 + 8 * i], name, 4);
        memcpy(&out[20 + 8 * i], &off, 4);
        std::vector<const Block*> chain{&shapes[i].picture};
        for (const Block& b : shapes[i].attached)
            chain.push_back(&b);
        for (size_t k = 0; k < chain.size(); ++k) {
            int32_t link = k + 1 < chain.size() ? (int32_t)(16 + chain[k]->data.size()) : 0;
            putblock(out, *chain[k], link);
        }
    }
    uint32_t size = (uint32_t)out.size();
    memcpy(&out[4], &size, 4);
    return out;
}

// A single shape block (header and pixels) of a type.
inline std::vector<uint8_t> makeshape(uint8_t type, uint16_t w, uint16_t h, const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> out;
    Block b;
    b.type = type;
    b.width = w;
    b.height = h;
    b.data = pixels;
    putblock(out, b, 0);
    return out;
}

// Copies bytes into a named block of the default class (the way a loaded
// file lies in memory).
inline uint8_t* loadblock(const std::vector<uint8_t>& bytes, const char* name = "test.fsh")
{
    auto* p = static_cast<uint8_t*>(reservememadr(name, (int32_t)bytes.size(), 0));
    memcpy(p, bytes.data(), bytes.size());
    return p;
}

inline SHAPEHDR* shapeof(uint8_t* p)
{
    return reinterpret_cast<SHAPEHDR*>(p);
}

} // namespace shapetest
