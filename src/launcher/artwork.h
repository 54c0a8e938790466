// Windows .bmp artwork for the launcher's dialogs and slide shows: loading
// (checked against the file's size), palettes for bitmaps of up to 8 bits
// per pixel, remapping onto another image's palette, and pixel reads for
// drawing.  The image record, `ArtworkImage`, is the one the script
// objects hold (object.h); its info and bits point into its own data, so
// an image is never copied, only loaded and freed in place.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "launcher/object.h"

inline bool artwork_loaded(const ArtworkImage& img) { return img.info != nullptr; }
// The picture's size (the height's magnitude), bit count and DIB row size;
// 0 when nothing is loaded.
int artwork_width(const ArtworkImage& img);
int artwork_height(const ArtworkImage& img);
int artwork_bitcount(const ArtworkImage& img);
uint32_t artwork_row_size(const ArtworkImage& img);

// Largest picture side we take (larger headers are refused as malformed).
constexpr int32_t ARTWORK_MAX_SIDE = 16384;

// Parses a whole .bmp file into the image (its earlier contents freed).
// False, and nothing loaded, for a malformed file: bad magic, a header,
// colour table or pixel rows beyond the data, more than 256 colours, a zero
// or impossible size, an unknown bit count or a compressed bitmap.  'why'
// says what was wrong.
bool artwork_parse(std::vector<uint8_t> data, ArtworkImage& img, std::string* why = nullptr);

// Loads the named file from disk, the archives or HTTP; 1 or 0.  An empty
// disk file counts as not loaded.
int load_artwork(const std::string& name, ArtworkImage& img);

// Frees the data and the palette unless it is another image's.
void artwork_free(ArtworkImage& img);

// Remaps an image with a 256-entry palette onto another palette: each pixel
// becomes the nearest colour of 'target', the colour table takes the
// target's entries, the image's own palette is deleted and it uses the
// target's (not owned).  Other images are left alone.  False when nothing
// was remapped.  The target must outlive the image's use of it.
bool artwork_remap(ArtworkImage& img, ArtworkPalette* target);

// The colour at (x, y) counted from the top-left, as 0x00RRGGBB.
uint32_t artwork_pixel(const ArtworkImage& img, int x, int y);

// Images that are freed when the holder goes (slide shows).
struct ArtworkSet {
    explicit ArtworkSet(size_t n) : images(n) {}
    ~ArtworkSet()
    {
        for (ArtworkImage& i : images)
            artwork_free(i);
    }
    ArtworkSet(const ArtworkSet&) = delete;
    ArtworkSet& operator=(const ArtworkSet&) = delete;
    std::vector<ArtworkImage> images;
};
