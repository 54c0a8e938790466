// Windows .bmp artwork for the launcher's dialogs and slide shows: loading
// (checked against the file's size), palettes for bitmaps of up to 8 bits
// per pixel, remapping onto another image's palette, and pixel reads for
// drawing.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/framedump.h"

using ArtworkPalette = std::vector<plat::PaletteEntry>;

struct ArtworkImage {
    std::vector<uint8_t> data;   // the whole file; empty: nothing loaded
    uint32_t info = 14;          // offset of the info header
    uint32_t bits = 0;           // offset of the pixel bits
    int32_t width = 0;
    int32_t height = 0;          // as stored: positive rows bottom-up, negative top-down
    int bitcount = 0;
    uint32_t row_size = 0;       // bytes a row, rounded up to 4
    // None for bitmaps of more than 8 bits per pixel.  A palette taken from
    // another image (after a remap) is shared, never this image's own.
    std::shared_ptr<const ArtworkPalette> palette;
    bool palette_not_owned = false;
};

inline bool artwork_loaded(const ArtworkImage& img) { return !img.data.empty(); }
inline int artwork_height(const ArtworkImage& img) { return img.height < 0 ? -img.height : img.height; }

// Largest picture side we take (larger headers are refused as malformed).
constexpr int32_t ARTWORK_MAX_SIDE = 16384;

// Parses a whole .bmp file.  False (and the image cleared) for a file that
// is malformed: bad magic, a header or colour table or pixel rows beyond the
// data, more than 256 colours, a zero or impossible size, an unknown bit
// count or a compressed bitmap.  'why' says what was wrong.
bool artwork_parse(std::vector<uint8_t> data, ArtworkImage& img, std::string* why = nullptr);

// Loads the named file from disk, the archives or HTTP; 1 or 0.  An empty
// disk file counts as not loaded.
int load_artwork(const std::string& name, ArtworkImage& img);

void artwork_free(ArtworkImage& img);

// Remaps an image with a 256-entry palette onto another palette: each pixel
// becomes the nearest colour of 'target', the colour table takes the
// target's entries and the image shares the target palette.  Other images
// are left alone.  False when nothing was remapped.
bool artwork_remap(ArtworkImage& img, const std::shared_ptr<const ArtworkPalette>& target);

// The colour at (x, y) counted from the top-left, as 0x00RRGGBB.
uint32_t artwork_pixel(const ArtworkImage& img, int x, int y);
