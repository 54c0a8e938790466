// A front end of the real screen handlers over the sample data: the
// front-end files linked into a temporary game folder that is the current
// folder, the database loaded and the font open.  Shared by the tests of
// the screens that read the database.
#pragma once
#include <filesystem>

#include "Frontend/fefont.h"
#include "Frontend/screens/fescreens.h"
#include "cmn/memstd.h"
#include "fetest.h"
#include "platform/hostfs.h"
#include "sampledata.h"
#include "testutil.h"

namespace fetest {

struct SampleScreens : FrontEnd {
    testutil::TempDir dir;
    std::string olddir;
    void SetUp() override
    {
        if (!memclasses[0].load())
            initmem(8 << 20);
        FrontEnd::SetUp();
        FE_registerScreens();
        LAYMAN_setLoader(nullptr);
        ASSERT_TRUE(testutil::linkfrontend(dir / "data"));
        olddir = plat::host_curdir();
        ASSERT_TRUE(plat::host_setcurdir(dir / "data"));
        ASSERT_TRUE(FE_openFont());
    }
    void TearDown() override
    {
        FE_closeFont();
        plat::host_setcurdir(olddir);
        FrontEnd::TearDown();
    }
    static void tick() { FE_callHandler(FE_getScreen(), FEMSG_TICK_SCREEN, 0); }
    static int send(int message, const char* object)
    {
        return FE_callHandler(FE_getScreen(), message, object ? id(object) : 0);
    }
    static std::string screen() { return FE_getScreen()->name; }
};

} // namespace fetest
