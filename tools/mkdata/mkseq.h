// The sequence table "aiseqs.tbi" for the generated motion archive.
#pragma once
#include <cstdint>
#include <vector>

// The file's bytes; empty when an entry names a motion the archive lacks.
std::vector<uint8_t> mkseq_table();
