// The generated sample set, for the tests that read it.  ctest writes it
// once a build folder (the sample_data test, which every test program that
// reads it requires); a test program run by hand before that, or after
// mkdata was rebuilt, writes a copy of its own, which is slow under the
// sanitizers.  The set is shared: a test that changes files in it works on
// a copy (sample_data_untouched fails otherwise).
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

extern const char kesto_sample_data[];   // in the build's generated test paths

namespace testutil {

// The folder, "" when mkdata failed.
inline const std::string& sampledata()
{
    struct Own {
        std::string path;
        ~Own()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static std::unique_ptr<Own> own;
    static const std::string dir = []() -> std::string {
        namespace fs = std::filesystem;
        const std::string shared = kesto_sample_data;
        const std::string mkdata = std::string(KESTO_BIN_DIR) + "/mkdata";
        std::error_code ec1, ec2;
        const auto written = fs::last_write_time(shared + ".stamp", ec1);
        const auto built = fs::last_write_time(mkdata, ec2);
        if (!ec1 && !ec2 && written > built)
            return shared;
        char buf[] = "/tmp/kesto-sample-XXXXXX";
        if (!mkdtemp(buf))
            return "";
        own = std::make_unique<Own>(Own{buf});
        const std::string cmd = mkdata + " " + own->path + " >/dev/null";
        return std::system(cmd.c_str()) == 0 ? own->path : "";
    }();
    return dir;
}

// What the front end reads of the sample set, linked into a data folder of
// a test's own: the database and language files, the layouts, the font
// and the shape banks.  The links lead into the shared set: write no file
// through them.
inline bool linkfrontend(const std::string& data)
{
    namespace fs = std::filesystem;
    const std::string from = sampledata();
    if (from.empty())
        return false;
    std::error_code ec;
    for (const char* sub : {"dataingame", "artingame/fescreens", "artingame/fescreens/menus",
                            "artingame/fescreens/font", "artingame/fescreens/fsh"}) {
        const fs::path source = fs::path(from) / sub;
        if (!fs::is_directory(source, ec))
            continue;
        fs::create_directories(fs::path(data) / sub, ec);
        for (const auto& e : fs::directory_iterator(source, ec)) {
            const std::string name = e.path().filename().string();
            if (e.is_regular_file() && (std::string(sub) == "dataingame" || e.path().extension() == ".lay" ||
                                        std::string(sub).ends_with("menus") ||
                                        std::string(sub).ends_with("font") || std::string(sub).ends_with("fsh")))
                fs::create_symlink(e.path(), fs::path(data) / sub / name, ec);
        }
    }
    return true;
}

} // namespace testutil
