// Presented frames as plain RGB pictures: conversion from the display's
// pixel formats, a checksum, a small PNG writer, and the frame dump that
// KESTO_FRAME_DUMP=DIR or DIR:N asks for.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct PaletteEntry {
    uint8_t r = 0, g = 0, b = 0, flags = 0;
};

// A picture of 8-bit red, green, blue triples, row after row.
struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Pixel formats by (bit count, depth): 8 (palette index), 16/15 (5-5-5),
// 16/16 (5-6-5), 24 (blue, green, red bytes), 32 (u32 0xAARRGGBB).
bool frame_convert(const uint8_t* pixels, int pitch, int width, int height, int bitcount, int depth,
                   const PaletteEntry* palette, Frame& out);
// Whether frame_convert takes a picture of this shape and format.
bool frame_convertible(const uint8_t* pixels, int pitch, int width, int height, int bitcount,
                       const PaletteEntry* palette);

// FNV-1a (64 bits) over the size and the RGB bytes.
uint64_t frame_checksum(const Frame& f);

// A complete PNG file (8-bit RGB; deflate of our own, fixed codes or stored).
std::vector<uint8_t> png_encode(const Frame& f);
// Writes 'data' to 'path' through a temporary file and a rename.
bool writefile_atomic(const std::string& path, const std::vector<uint8_t>& data);

// KESTO_FRAME_DUMP: "DIR" writes every presented frame, "DIR:N" every Nth
// (the 1st, N+1th, ...).  False with a message for a bad value.
struct FrameDumpTarget {
    std::string dir;
    unsigned every = 1;
};
bool framedump_parse(const std::string& value, FrameDumpTarget& out, std::string& err);

// Writes frames as DIR/frame_NNNNNN.png (the frame's number, from 1).
class FrameDumper {
public:
    explicit FrameDumper(FrameDumpTarget target) : target_(std::move(target)) {}
    // Dumps frame 'number' when it is due; on the first failure reports it
    // on standard error and dumps nothing more.  True when a file was written.
    bool offer(uint64_t number, const Frame& f);
    // Whether offer would write frame 'number' (so a caller converts only those).
    bool due(uint64_t number) const { return !failed_ && number != 0 && (number - 1) % target_.every == 0; }
    static std::string filename(uint64_t number);
    bool failed() const { return failed_; }

private:
    FrameDumpTarget target_;
    bool failed_ = false;
    bool madedir_ = false;
};

} // namespace plat
