// Library start-up.
#include "win/initlib.h"

#include "cmn/capture.h"
#include "cmn/crcfile.h"
#include "cmn/memdisp.h"
#include "cmn/memstd.h"
#include "cmn/project.h"
#include "font/fontobj.h"
#include "font/text.h"
#include "platform/process.h"
#include "win/abort.h"
#include "win/cpu.h"
#include "win/file.h"
#include "win/initgrf.h"
#include "win/keys.h"
#include "win/palette.h"
#include "win/threads.h"
#include "win/timer.h"
#include "win/window.h"

#include <cstdlib>

// Starts the library's services in the order they depend on each other: threads and memory first,
// since graphics start-up stops the program without memory classes, then graphics, and after that
// palette, timer, text, input and files. If graphics fail, the rest is left unstarted and
// graphicsstate tells the caller.
void setenvvar(const char* name, const char* value)
{
    plat::setenvironment(name, value);
}

// The 3D card's driver: no splash, neutral gamma, both heads.
static void setcarddriverenvironment()
{
    static const char* const vars[][2] = {
        {"SST_VIDEO_24BPP", ""}, {"FX_GLIDE_SHAMELESS_PLUG", ""}, {"FX_GLIDE_NO_SPLASH", "1"},
        {"SST_RGAMMA", "1.0"},   {"SST_GGAMMA", "1.0"},           {"SST_BGAMMA", "1.0"},
        {"SST_GAMMA", "1.0"},    {"SST_DUALHEAD", "1"},           {"SSTV2_RGAMMA", "1.0"},
        {"SSTV2_GGAMMA", "1.0"}, {"SSTV2_BGAMMA", "1.0"},         {"SSTV2_GAMMA", "1.0"},
        {"SSTV2_DUALHEAD", "1"},
    };
    for (const auto& v : vars)
        setenvvar(v[0], v[1]);
}

void initlibrary()
{
    initthreads();
    // Default memory is set up only if class 0 is empty, so a program's earlier choice stays.
    if (!memclasses[0].load())
        initmemdefault();
    capturestartup();
    if (graphicsstate.load() == GRAPHICS_NONE) {
        // Set before initgraphics, so that a driver started from there already finds the
        // variables.
        setcarddriverenvironment();
        initgraphics((int)displaywidth.load(), (int)displayheight.load(), (int)displaydepth.load());
        if (graphicsstate.load() == GRAPHICS_NONE)
            return;
    }
    // Needed when graphics were already up, as the start-up above is then skipped.
    setpalette(0, 256, DEFAULTPALETTE);
    inittimer(timerrate.load());
    cpudetect();
    getcpuspeed();
    inittext();
    setfont(builtinfont2d());
    textcolour(rgbcolour(0xFFFFFFFF), rgbcolour(0xFF000000));
    FONT_initdefault();
    if (!getmousestate().initialised)
        initmouse();
    setkeylight(1, 0);
    initkeys();
    checkkeyboardtype();
    setkeysource(readkeysub);
    abortokhook = printdefaultmemmap;
    installkeysubs();
    FILE_init(0, 0, 0);
    installcrccheck();
    // The size is read again because initgraphics may have replaced the starting zeros, for
    // instance by 640 and 480.
    setprojection(30, 20, (int32_t)displaywidth.load(), (int32_t)displayheight.load());
    setprojectionoffset(0, 0);
}
