// The sample set's front-end files linked into a game folder of a test's
// own, the current folder until the record ends (the folder before comes
// back then, ahead of the temporary folder's removal when the record is
// declared after it).  Layouts are read from the folder's files, not from
// memory.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Frontend/layman.h"
#include "cmn/memstd.h"
#include "platform/hostfs.h"
#include "sampledata.h"

namespace fetest {

struct GameFolder {
    std::string olddir;

    // After the front end's set-up: the library memory the screens'
    // pictures take, then the links and the change of folder.
    void enter(const std::string& data)
    {
        if (!memclasses[0].load())
            initmem(8 << 20);
        LAYMAN_setLoader(nullptr);
        ASSERT_TRUE(testutil::linkfrontend(data));
        olddir = plat::host_curdir();
        ASSERT_TRUE(plat::host_setcurdir(data));
    }
    ~GameFolder()
    {
        if (!olddir.empty())
            plat::host_setcurdir(olddir);
    }
};

// One more of the sample set's picture folders (below
// "artingame/fescreens/fsh") linked into the game folder.
inline void linkpictures(const std::string& data, const std::string& folder)
{
    namespace fs = std::filesystem;
    const fs::path from = fs::path(testutil::sampledata()) / "artingame/fescreens/fsh" / folder;
    const fs::path to = fs::path(data) / "artingame/fescreens/fsh" / folder;
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from))
        fs::create_symlink(e.path(), to / e.path().filename());
}

} // namespace fetest
