// Pad words and analogue values, as local devices or linked machines hand
// them over every step: a match with the stand-in players and one human
// controller on each side plays its first steps (a short match, so that
// thousands of inputs run a minute) on whatever the input holds, and
// nothing reads outside a table.
//
// Input: a 32-bit seed, the controller type (any byte), the analogue bits
// of the two records, then records of a pad word, a stick length and its
// angle and the camera's angle (32, 32, 16 and 16 bits, little-endian),
// read round for record 0 and record 1 in turn, one pair a step.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "fuzztemp.h"
#include "match/ctl.h"
#include "match/match.h"
#include "mkform.h"
#include "simrun.h"

namespace {

std::string datadir;

struct Input {
    uint32_t word;
    int32_t length;
    int16_t angle, camera;
};
std::vector<Input> inputs;

// The steps a match plays; the records beyond them are never read.
constexpr int STEPS = 24;

const Input& current(int device)
{
    static const Input none{};
    if (inputs.empty())
        return none;
    size_t step = (size_t)(uint32_t)matchclock.totalTicks / 2;
    return inputs[(step * 2 + (size_t)(device & 1)) % inputs.size()];
}

uint32_t buttons(int device) { return current(device).word; }

void stick(int device, Fixed* length, int32_t* angle, int32_t* camera)
{
    const Input& in = current(device);
    *length = in.length;
    *angle = in.angle;
    *camera = in.camera;
}

uint32_t le32(const uint8_t* p) { return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }

// The formation tables the match needs, written once a process; the
// stand-in players need no motions.
void setup()
{
    if (!datadir.empty())
        return;
    const std::string dir = fuzztempdir("fuzz-matchinput");
    if (dir.empty())
        abort();
    const std::string folder = std::string(dir) + "/dataingame";
    const std::vector<uint8_t> tables = mkform_archive();
    if (mkdir(folder.c_str(), 0700) != 0 || !fuzzrewrite(folder + "/gen4tbls.t", tables.data(), tables.size()))
        abort();
    datadir = dir;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setup();
    if (size < 6)
        return 0;
    inputs.clear();
    for (size_t at = 6; at + 12 <= size && inputs.size() < 2 * STEPS; at += 12) {
        const uint8_t* p = data + at;
        inputs.push_back({le32(p), (int32_t)le32(p + 4), (int16_t)(p[8] | p[9] << 8), (int16_t)(p[10] | p[11] << 8)});
    }
    SimOptions o;
    o.data = datadir;
    o.seed = le32(data);
    o.half = 1;
    o.human = 0;
    o.human2 = 1;
    o.pad = data[4];
    o.analogue = data[5] & 3;
    o.buttons = buttons;
    o.stick = stick;
    o.maxSteps = STEPS;
    SimResult r = sim_playmatch(o, nullptr);
    if (r.failed)
        abort();
    for (const ControllerRecord& c : controllers) {
        if (c.queueCount < 0 || c.queueCount > CTL_QUEUE || c.dirCode < 0 || c.dirCode > 8 || c.stickX < -80 ||
            c.stickX > 80 || c.stickZ < -80 || c.stickZ > 80)
            abort();
    }
    return 0;
}
