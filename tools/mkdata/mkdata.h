// The sample data generator: writes a small, complete data set of our own
// in the formats the game and its tools read.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes a file (and its folders) through a temporary name.
bool mkdata_write(const std::string& path, const std::vector<uint8_t>& bytes);
bool mkdata_write(const std::string& path, const std::string& text);

// Sections.
bool mkcd(const std::string& dir);    // the launcher's sample CD folder
