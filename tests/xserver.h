// The virtual X server ctest starts for the tests that open a real window
// (the xserver fixture: scripts/xserver.sh, kesto_tests' XSERVER), and a
// private one a test may start and end itself.
#pragma once
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "commandoutput.h"
#include "testutil.h"

// In the build's generated test paths: the fixture's folder.
extern const char kesto_xserver_dir[];

namespace testutil {

// Why a test of a real window did not run.
constexpr const char* NO_XSERVER = "no X server to open a window on (scripts/deps.sh installs xvfb)";

// The display (":N") the server of folder 'dir' took, "" without one.
inline std::string xserverdisplay(const std::string& dir)
{
    std::string d = readfile(dir + "/display");
    while (!d.empty() && (d.back() == '\n' || d.back() == ' '))
        d.pop_back();
    return d;
}

// The fixture's display, "" where the machine has no Xvfb.
inline std::string xdisplay()
{
    return xserverdisplay(kesto_xserver_dir);
}

// A server of a test's own in 'dir' (no window manager), ended by id at
// the end of its scope or by end(); display() is "" without Xvfb.
struct PrivateXServer {
    std::string dir;
    explicit PrivateXServer(std::string folder) : dir(std::move(folder))
    {
        commandoutput("sh " + script() + " start " + dir + " --bare");
    }
    ~PrivateXServer() { end(); }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;
    std::string display() const { return xserverdisplay(dir); }
    void end() { commandoutput("sh " + script() + " stop " + dir); }
    static std::string script() { return std::string(KESTO_TEST_DATA) + "/../../scripts/xserver.sh"; }
};

// In a fixture of SDL's real window: DISPLAY names the fixture's server
// and SDL takes its X driver, for the fixture's life.  Without a server
// (ready() false) the test is to be skipped with NO_XSERVER.
struct OnXServer {
    std::string display = xdisplay();
    ScopedEnv x{"DISPLAY", display.empty() ? nullptr : display.c_str()};
    ScopedEnv driver{"SDL_VIDEODRIVER", "x11"};
    // No OpenGL: the software renderer draws straight into the window.
    // (The X server's OpenGL is Mesa's, whose libraries, let go at the
    // end, leave allocations the leak checker cannot place.)
    ScopedEnv renderer{"SDL_RENDER_DRIVER", "software"};
    ScopedEnv framebuffer{"SDL_FRAMEBUFFER_ACCELERATION", "0"};
    bool ready() const { return !display.empty(); }
};

// Whether a program runs on this machine (xdotool, say).
inline bool haveprogram(const std::string& name)
{
    int status = -1;
    commandoutput("command -v " + name + " >/dev/null 2>&1", &status);
    return status == 0;
}

} // namespace testutil
