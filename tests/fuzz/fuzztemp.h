// A fresh folder under /tmp for a fuzz target's files ("/tmp/NAME-XXXXXX"),
// removed with everything in it when the process exits; a crash leaves it
// to be looked at.  "" when it could not be made.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

inline std::string fuzztempdir(const char* name)
{
    struct Made {
        std::string path;
        ~Made()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static std::vector<std::unique_ptr<Made>> made;
    std::string dir = std::string("/tmp/") + name + "-XXXXXX";
    if (!mkdtemp(dir.data()))
        return "";
    made.push_back(std::make_unique<Made>());
    made.back()->path = dir;
    return dir;
}
