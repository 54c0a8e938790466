// The sequence table's rules, checked on a motion archive and sequence table
// pair bound through the match's own loaders.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One line a problem, each naming the sequence id where there is one.
std::vector<std::string> seqcheck_run(const void* motions, uint64_t motionsSize, const void* table,
                                      uint64_t tableSize);
