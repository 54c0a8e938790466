// Model files and section records.
#include "mksdf.h"

#include <cstring>

#include "mkdata.h"

namespace {

void putf(std::vector<uint8_t>& b, float f)
{
    // Copying the bytes keeps the exact bit pattern; converting the value to uint32_t would drop
    // the fraction.
    uint32_t bits;
    memcpy(&bits, &f, 4);
    mkdata_put32(b, bits);
}

// Four code bytes, first character first; 'pad' fills what the name leaves.
void putCode(std::vector<uint8_t>& b, const std::string& code, uint8_t pad)
{
    // Characters past the fourth are dropped, and an empty name yields four pad bytes.
    for (size_t k = 0; k < 4; ++k)
        b.push_back(k < code.size() ? uint8_t(code[k]) : pad);
}

} // namespace

std::vector<uint8_t> mksdf(const SdfModel& m)
{
    std::vector<uint8_t> b;
    // The list is flat, so three floats make one vertex. The loop below stops at the last whole
    // triple, which keeps it in step with this count: 7 floats give a count of 2 and 6 floats
    // written.
    mkdata_put32(b, uint32_t(m.vertices.size() / 3));
    mkdata_put32(b, uint32_t(m.faces.size()));
    mkdata_put32(b, m.spare);
    for (const auto& p : m.refs)
        for (float c : p)
            putf(b, c);
    for (size_t i = 0; i + 2 < m.vertices.size(); i += 3)
        for (int k = 0; k < 3; ++k)
            putf(b, m.vertices[i + size_t(k)]);
    for (const SdfModel::Face& f : m.faces) {
        // Indices go out unchecked, so the caller must keep them below the vertex count. A face is
        // 12 bytes of indices, 24 of texture coordinates and 4 of code.
        for (uint32_t v : f.v)
            mkdata_put32(b, v);
        for (float c : f.uv)
            putf(b, c);
        putCode(b, f.code, 0);
    }
    return b;
}

std::vector<uint8_t> mksection(const SectionModel& s)
{
    std::vector<uint8_t> b;
    // Unlike the model file, the record starts with its corners (96 bytes), has the counts after
    // them and carries no spare word.
    for (const auto& p : s.corners)
        for (float c : p)
            putf(b, c);
    mkdata_put32(b, uint32_t(s.vertices.size() / 3));
    mkdata_put32(b, uint32_t(s.faces.size()));
    for (size_t i = 0; i + 2 < s.vertices.size(); i += 3)
        for (int k = 0; k < 3; ++k)
            putf(b, s.vertices[i + size_t(k)]);
    for (const SectionModel::Face& f : s.faces) {
        for (uint32_t v : f.v)
            mkdata_put32(b, v);
        for (float c : f.uv)
            putf(b, c);
        for (float c : f.luv)
            putf(b, c);
        putCode(b, f.code, '_');
        putCode(b, f.lightCode, 0);
        // This single byte makes the face 12 + 24 + 24 + 4 + 4 + 1 = 69 bytes, so later faces are
        // not 4-byte aligned.
        b.push_back(f.flags);
    }
    return b;
}

SdfModel mksdf_box(float sx, float sy, float sz, const std::vector<std::string>& codes)
{
    SdfModel m;
    const float h[3] = {sx / 2, sy / 2, sz / 2};
    // The reference points: the box's floor corners.
    const float floor[4][3] = {{-h[0], -h[1], -h[2]}, {h[0], -h[1], -h[2]}, {h[0], -h[1], h[2]}, {-h[0], -h[1], h[2]}};
    memcpy(m.refs, floor, sizeof floor);
    for (int side = 0; side < 6; ++side) {
        const int axis = side / 2;
        const float sign = side % 2 ? 1.0f : -1.0f;
        // The two axes that span the side. Side 3 gives axis 1 with sign +1, so y is fixed at
        // +h[1] while a = 2 (z) and c = 0 (x) vary.
        const int a = (axis + 1) % 3, c = (axis + 2) % 3;
        // Taken before the side's four corners are added. Sides share no vertices, so the box ends
        // with 24 vertices and 12 faces.
        const uint32_t first = uint32_t(m.vertices.size() / 3);
        const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& k : corner) {
            float p[3];
            p[axis] = sign * h[axis];
            p[a] = k[0] * h[a];
            p[c] = k[1] * h[c];
            m.vertices.insert(m.vertices.end(), p, p + 3);
        }
        // The codes repeat when there are fewer than six: two codes alternate between the negative
        // and positive sides. An empty list leaves the code empty, which mksdf writes as four zero
        // bytes.
        const std::string& code = codes.empty() ? std::string() : codes[size_t(side) % codes.size()];
        SdfModel::Face f1, f2;
        f1.v[0] = first, f1.v[1] = first + 1, f1.v[2] = first + 2;
        const float uv1[6] = {0, 1, 1, 1, 1, 0};
        memcpy(f1.uv, uv1, sizeof uv1);
        f1.code = code;
        // Both triangles use corners 0 and 2, with the same texture coordinates there, so the
        // picture runs unbroken across the diagonal.
        f2.v[0] = first, f2.v[1] = first + 2, f2.v[2] = first + 3;
        const float uv2[6] = {0, 1, 1, 0, 0, 0};
        memcpy(f2.uv, uv2, sizeof uv2);
        f2.code = code;
        m.faces.push_back(f1);
        m.faces.push_back(f2);
    }
    return m;
}

SdfModel mksdf_grid(int columns, int rows, float cell, const std::string& code)
{
    SdfModel m;
    const float w = float(columns) * cell, d = float(rows) * cell;
    const float corners[4][3] = {{0, 0, 0}, {w, 0, 0}, {w, 0, d}, {0, 0, d}};
    memcpy(m.refs, corners, sizeof corners);
    for (int z = 0; z <= rows; ++z)
        for (int x = 0; x <= columns; ++x)
            m.vertices.insert(m.vertices.end(), {float(x) * cell, 0.0f, float(z) * cell});
    // Each row has one vertex more than it has cells. This must match the order of the vertex loop
    // above, x running fastest.
    const uint32_t stride = uint32_t(columns + 1);
    auto corner = [&](SdfModel::Face& f, int k, int x, int z) {
        f.v[k] = uint32_t(z) * stride + uint32_t(x);
        // The divisions are reached only from inside the cell loops, so a grid with no columns or
        // rows never divides by zero; it just has no faces.
        f.uv[2 * k] = float(x) / float(columns);
        f.uv[2 * k + 1] = float(z) / float(rows);
    };
    for (int z = 0; z < rows; ++z)
        for (int x = 0; x < columns; ++x) {
            SdfModel::Face f1, f2;
            // In a 2 x 1 grid the stride is 3, so the cell at x = 1, z = 0 gets the triangles 1,
            // 2, 5 and 1, 5, 4.
            corner(f1, 0, x, z), corner(f1, 1, x + 1, z), corner(f1, 2, x + 1, z + 1);
            corner(f2, 0, x, z), corner(f2, 1, x + 1, z + 1), corner(f2, 2, x, z + 1);
            f1.code = f2.code = code;
            m.faces.push_back(f1);
            m.faces.push_back(f2);
        }
    return m;
}
