// Test tool: builds archive tree files, with encoders for the own LZ
// method and the imploded method.
#pragma once
#include "launcher/tree.h"

#include <string>
#include <utility>
#include <vector>

namespace treebuild {

enum Method { STORED, LZ, IMPLODE };

struct File {
    std::string name;
    std::string data;
    Method method = STORED;
};

// An archive before it is written out: tests may change any part.
struct Layout {
    uint32_t version = TREEFILE_VERSION;
    std::vector<std::string> blobs;      // stored bytes, one per entry
    std::vector<TreeEntry> table;        // data_offset filled when written
    std::vector<TreeHashNode> nodes;     // level order
    std::vector<std::pair<std::string, uint32_t>> collisions;
};

Layout layout(const std::vector<File>& files);
// Header, entry data, entry table, hash table, collision list.
std::string serialize(const Layout& l);
inline std::string build(const std::vector<File>& files) { return serialize(layout(files)); }

std::string lz_encode(const std::string& data);
// 'coded' chooses coded literals; 'dictbits' is 4, 5 or 6; 'matches' off
// writes literals only.
std::string implode_encode(const std::string& data, bool coded, int dictbits, bool matches = true);

// Reads or patches a little-endian word of an image.
uint32_t get32(const std::string& img, size_t at);
void put32(std::string& img, size_t at, uint32_t v);

} // namespace treebuild
