// Model files (.sdf) and stadium section records for the sample data and
// the tests: box-like models of our own in the exact formats.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SdfModel {
    struct Face {
        uint32_t v[3] = {};
        float uv[6] = {};          // u, v a corner: fractions of the texture entry
        std::string code;          // up to four characters
    };
    float refs[4][3] = {};         // the four reference points
    uint32_t spare = 0;
    std::vector<float> vertices;   // x, y, z each
    std::vector<Face> faces;
};

// A stadium section: the model's vertices and faces with light-map
// coordinates, codes and flags.
struct SectionModel {
    struct Face {
        uint32_t v[3] = {};
        float uv[6] = {};
        float luv[6] = {};
        std::string code;          // '_' in the file where shorter than four
        std::string lightCode;
        uint8_t flags = 0;         // 4 hidden, 8 large texture
    };
    float corners[8][3] = {};
    std::vector<float> vertices;
    std::vector<Face> faces;
};

// The file image: counts, reference points, vertices, 40-byte faces.
std::vector<uint8_t> mksdf(const SdfModel& model);
// The section record: corners, counts, vertices, 69-byte faces.
std::vector<uint8_t> mksection(const SectionModel& section);

// A box of the given size centred on the origin, two triangles a side,
// each side spanning its texture entry once; 'codes' names the sides in
// the order -x, +x, -y, +y, -z, +z (a single code serves all six).
SdfModel mksdf_box(float sx, float sy, float sz, const std::vector<std::string>& codes);
// A flat grid of columns x rows cells on y = 0, cell by cell, two
// triangles a cell, the texture spread once over the whole grid (so the
// cells share their corners).
SdfModel mksdf_grid(int columns, int rows, float cell, const std::string& code);
