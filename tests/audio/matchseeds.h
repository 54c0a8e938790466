// The sample data's match.cmd played by the release build's Kesto on
// several seeds side by side, headless in fast pace with the commentary's
// log raised (KESTO_AUDIO_LOG=2): each seed in a folder of its own (its
// lock too), its output in "out", its exit status in "status" and, when
// recorded, its sound in "match.wav".  Nothing looks at the pictures, so
// the driver draws none (KESTO_DRAW=off).
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include "sampledata.h"
#include "system/regopts.h"
#include "testutil.h"

namespace matchseeds {

inline std::string folder(const std::string& dir, int seed)
{
    return dir + "/" + std::to_string(seed);
}

// The sample data and the game's registry key copied into 'dir', then the
// matches, and beside them 'beside' (a shell command) when given;
// std::system's result for the lot.  'frame': the game milliseconds a drawn
// frame steps the clock (KESTO_PACE=fast:MS), 0 for the game's default.
template <class Seeds>
int play(const std::string& dir, const Seeds& seeds, bool record, const std::string& beside = "", int frame = 0)
{
    const std::string pace = frame ? "KESTO_PACE=fast:" + std::to_string(frame) + " " : std::string();
    std::filesystem::copy(testutil::sampledata(), dir + "/data", std::filesystem::copy_options::recursive);
    testutil::writefile(dir + "/registry.txt", std::string("[") + SETUP_REGKEY + "]\n");
    std::string all;
    for (int seed : seeds) {
        const std::string own = folder(dir, seed);
        std::filesystem::create_directories(own);
        const std::string sound = record ? "wav:" + own + "/match.wav" : "null";
        all += "(cd " + dir + "/data && env -u DISPLAY -u WAYLAND_DISPLAY -u GLIMRA_DRIVERNAME -u KESTO_PACE " +
               pace + "KESTO_DRAW=off KESTO_VIDEO=null KESTO_AUDIO=" + sound + " KESTO_AUDIO_LOG=2 KESTO_SEED=" + std::to_string(seed) +
               " KESTO_INPUT=input/match.txt KESTO_REGISTRY=" + dir + "/registry.txt XDG_RUNTIME_DIR=" + own + " " +
               testutil::programs() + "/Kesto match.cmd >" + own + "/out 2>&1; echo $? >" + own + "/status) & ";
    }
    if (!beside.empty())
        all += "(" + beside + ") & ";
    return std::system((all + "wait").c_str());
}

} // namespace matchseeds
