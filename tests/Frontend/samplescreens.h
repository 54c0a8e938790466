// A front end of the real screen handlers over the sample data: the
// front-end files linked into a temporary game folder that is the current
// folder, the database loaded and the font open.  Shared by the tests of
// the screens that read the database.
#pragma once
#include <filesystem>

#include "Frontend/fefont.h"
#include "Frontend/screens/fescreens.h"
#include "cmn/memstd.h"
#include "database/fcdbview.h"
#include "database/loadsave.h"
#include "platform/msgbox.h"
#include "fetest.h"
#include "platform/hostfs.h"
#include "sampledata.h"
#include "testutil.h"

namespace fetest {

// Custom team 'id' edited in the database: its name, and its first
// player's surname.
inline void makecustomteam(int id, const char* name, const char* surname)
{
    TeamView t;
    ASSERT_TRUE(FCDB_getTeam(&t, id));
    snprintf(t.name, sizeof t.name, "%s", name);
    ASSERT_TRUE(FCDB_putTeam(&t, id));
    PlayerView p;
    ASSERT_TRUE(FCDB_getPlayer(&p, t.squad[0]));
    snprintf(p.surname, sizeof p.surname, "%s", surname);
    ASSERT_TRUE(FCDB_putPlayer(&p, t.squad[0]));
}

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

// The same with the database loaded, no save file read yet and message
// boxes quiet; a screen still entered is purged at the end.
struct SaveScreens : SampleScreens {
    // Files the save-file layer wrote: each is written to a temporary file
    // first and renamed over the old one, counted between the two.
    static inline int written;
    void SetUp() override
    {
        SampleScreens::SetUp();
        written = 0;
        loadsavebeforerename = [] { written++; };
        LOADSAVE_freeImage();
        FE_loadDatabase(1);
        plat::msgbox_reset();
        plat::msgbox_quiet(true);
    }
    void TearDown() override
    {
        if (FE_getScreen()->name[0])
            FE_callHandler(FE_getScreen(), FEMSG_PURGE, 0);
        plat::msgbox_reset();
        plat::msgbox_quiet(false);
        loadsavebeforerename = nullptr;
        LOADSAVE_freeImage();
        FE_unloadDatabase();
        SampleScreens::TearDown();
    }
};

} // namespace fetest
