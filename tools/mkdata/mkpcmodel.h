// Player model files (.pc): a writer of the format and the generated
// person, a skinned low-polygon footballer on the skeleton of the motion
// archive's rest pose ("AAAAAA"), so the generated motions move it.  Also
// simple kit, skin and common sheets to dress it with in tools and tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mkpc {

struct Texture {
    uint32_t kind = 1;      // 1: a named texture; else a colour
    std::string name;       // up to four characters
    uint8_t r = 0, g = 0, b = 0;
};

struct Corner {
    uint32_t vertex;
    double u, v;
};

struct Face {
    uint32_t texture;               // entry index
    std::vector<Corner> corners;    // three are kept by the game
};

struct Point {
    double x, y, z;
    uint32_t mesh, vertex;
    double weight;                  // percent
};

struct Node {
    int32_t type = 0;
    std::string name;
    int32_t parent = -1, second = -1, third = -1;
    uint32_t declaredVertices = 0;  // type 1
    std::vector<Face> faces;        // type 1
    std::vector<Point> points;      // type 2
};

struct File {
    uint32_t skinned = 1;
    std::vector<Texture> textures;
    std::vector<Node> nodes;
};

std::vector<uint8_t> write(const File& file);

// The six model files by level: 0 ulow, 1 low, 2 med, 3 high, 4 med_k,
// 5 high_k.
constexpr int LEVELS = 6;
const char* fileName(int level);   // "player_med.pc" ...
File person(int level);

// Sheets to dress the person: kit ("boot", "slev", "shrt", "srtf",
// "srtb", "sock"), skin ("legs", "arms", "hand"), common ("face" cells and
// "NUMB" number cells).  The shirt colours come from 'shirt' and 'shorts'.
std::vector<uint8_t> kitSheet(uint32_t shirt, uint32_t shorts, uint32_t socks);
std::vector<uint8_t> skinSheet(uint32_t skin);
std::vector<uint8_t> commonSheet();

} // namespace mkpc
