// The generator's writers write through mkdata_write; a fuzz target that
// runs them includes this once for the writer.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../../tools/mkdata/mkdata.h"
#include "fuzztemp.h"

bool mkdata_write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return fuzzrewrite(path, bytes.data(), bytes.size());
}
