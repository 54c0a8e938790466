// The generated sample set, for the tests that read it.  ctest writes it
// once a build folder (the sample_data test, which every test program that
// reads it requires); a test program run by hand before that, or after
// mkdata was rebuilt, writes a copy of its own.  The set is shared: a test that changes files in it works on
// a copy (sample_data_untouched fails otherwise).
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "testutil.h"

// In the build's generated test paths: the folder, and the mkdata that
// writes it (the release build's when the tests play its programs).
extern const char kesto_sample_data[];
extern const char kesto_sample_mkdata[];

namespace testutil {

// Whether the set in 'shared' was written after its mkdata was built, and
// after 'since' when given (a program's own file).
inline bool samplewritten(const std::string& shared, const char* since = nullptr)
{
    namespace fs = std::filesystem;
    std::error_code ec1, ec2, ec3;
    const auto written = fs::last_write_time(shared + ".stamp", ec1);
    const auto built = fs::last_write_time(kesto_sample_mkdata, ec2);
    if (ec1 || ec2 || written <= built)
        return false;
    return !since || (fs::last_write_time(since, ec3) < written && !ec3);
}

// The set in 'shared' when it was written after its mkdata was built, else
// a copy of the test program's own; "" when mkdata failed.
inline std::string sampleset(const std::string& shared)
{
    struct Own {
        std::string path;
        pid_t maker = getpid();
        ~Own()
        {
            // A forked child leaves its parent's copy to the parent.
            if (getpid() != maker)
                return;
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static std::vector<std::unique_ptr<Own>> own;
    if (samplewritten(shared))
        return shared;
    const std::string mkdata = kesto_sample_mkdata;
    std::string buf = tempfolder() + "/kesto-sample-XXXXXX";
    if (!mkdtemp(buf.data()))
        return "";
    own.push_back(std::make_unique<Own>(Own{buf}));
    const std::string cmd = mkdata + " " + own.back()->path + " >/dev/null";
    return std::system(cmd.c_str()) == 0 ? own.back()->path : "";
}

// The folder, "" when mkdata failed.
inline const std::string& sampledata()
{
    static const std::string dir = sampleset(kesto_sample_data);
    return dir;
}

// A second copy written by a second run of mkdata, for the checks that two
// runs write the same bytes (the sampleagain fixture writes it once).
inline const std::string& sampleagain()
{
    static const std::string dir = sampleset(std::string(kesto_sample_data) + "-again");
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
