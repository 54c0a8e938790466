/*
 * Mixes a reverb from what the voices send. While the bus is on, the mixer's send hook adds voices
 * into bus.input, and once a block the process hook runs that sum through the filter chains, adds
 * the result to the output channels and clears the input. SNDfxinitbus only stores the choice of
 * bus; SNDFX_setup builds the filters and installs the hooks, at once if sound is running and
 * otherwise when the driver layer calls back. The master level stays outside the filters: it is
 * multiplied into every channel's send, so changing it means setting the sends again.
 */
#include "mix/sndfx.h"

#include <cstring>

#include "mix/mixer.h"
#include "mix/sndchan.h"
#include "mix/snddrv.h"
#include "mix/sndmem.h"
#include "mix/sndplatform.h"
#include "mix/sndsys.h"

// Counts 4, 0, 0 and decay 250, so k = 350 / 350 = 1. The delays are 100, 70, 49 and 34 ms, and
// the second and fourth filters damp with 95 / 127, about 0.75.
const uint8_t SNDFX_builtin[SNDFX_HEADER + 4 * SNDFX_FILTERBYTES] = {
    'F', 'X', 0, 0, 4, 0, 0, 250,
    0, 100, 64, 0,
    0, 70, 64, 95,
    0, 49, 76, 0,
    0, 34, 76, 95,
};

int32_t SNDFX_masterlevel;

namespace {

// Each chain's count is one header byte, so no header can describe more filters than this.
constexpr int MAXFILTERS = SNDFX_CHAINS * 255;

struct FILTER {
    float* line;
    int32_t length;
    int32_t pos;      // read, then written: the delay is the whole line
    float g;
    float state;
    float dk;         // d x k
    float rk;         // (1 - d) x k
};

struct BUS {
    int type;
    // The caller's pointer, not a copy: each set-up of the caller's type reads it again, so the
    // header must outlive the bus.
    const uint8_t* header;
    int32_t extra;
    int on;
    FILTER filters[MAXFILTERS];
    // The chains lie one after another in filters, so these counts also give where each chain
    // starts.
    int counts[SNDFX_CHAINS];
    int nfilters;
    int32_t idle;
    alignas(16) float input[MIX_BLOCK];
    alignas(16) float chain[2][MIX_BLOCK];
} bus;

// Gives every delay line back to the sound heap. The hooks must be off by then, since they run on
// these lines.
void freelines()
{
    for (int i = 0; i < bus.nfilters; ++i) {
        if (bus.filters[i].line)
            SNDMEMI_free(bus.filters[i].line);
        bus.filters[i].line = nullptr;
    }
    bus.nfilters = 0;
    memset(bus.counts, 0, sizeof bus.counts);
}

bool isprime(int32_t n)
{
    if (n < 2)
        return false;
    // The product is taken in 64 bits so that it cannot overflow for n near the top of the 32-bit
    // range.
    for (int32_t d = 2; int64_t(d) * d <= n; ++d) {
        if (n % d == 0)
            return false;
    }
    return true;
}

// Prime lengths keep the delays from sharing factors, so their echoes seldom fall together. For
// example, 100 ms at 22050 Hz is 2205 frames and becomes 2207. Anything below 2 becomes 2, so a
// delay of 0 ms still gets a line.
int32_t primeatleast(int32_t n)
{
    if (n < 2)
        n = 2;
    while (!isprime(n))
        ++n;
    return n;
}

int32_t mixrate()
{
    return mixstate.inited ? mixstate.set.rate : sndsys.opts.rate;
}

// Builds the filters in chain order from a header. The old lines are freed first, so their heap
// space can serve the new ones.
void build(const uint8_t* h)
{
    if (!h || h[0] != 'F' || h[1] != 'X')
        SNDFATAL("SNDfxinitbus - EFFECT HEADER ID IS INCORRECT.\n");
    if (h[2] != 0)
        SNDFATAL("SNDfxinitbus - EFFECT HEADER VERSION IS NOT SUPPORTED.\n");
    freelines();
    float k = float(h[7] + 100) / 350.0f;
    const uint8_t* f = h + SNDFX_HEADER;
    for (int c = 0; c < SNDFX_CHAINS; ++c) {
        for (int i = 0; i < h[4 + c]; ++i, f += SNDFX_FILTERBYTES) {
            int32_t ms = f[0] << 8 | f[1];
            FILTER& x = bus.filters[bus.nfilters];
            // Needs 64 bits: 65535 ms at 48000 Hz is 3145680000 before the division.
            x.length = primeatleast(int32_t(int64_t(mixrate()) * ms / 1000));
            x.line = static_cast<float*>(SNDMEMI_alloc(x.length * int32_t(sizeof(float))));
            memset(x.line, 0, sizeof(float) * size_t(x.length));
            x.pos = 0;
            x.g = float(int8_t(f[2])) / 127.0f;
            float d = float(int8_t(f[3])) / 127.0f;
            x.state = 0.0f;
            // The damping is a one-pole low-pass inside the feedback, with the decay k folded into
            // both factors. With d = 0.75 and k = 1, the state keeps 0.75 of itself and takes 0.25
            // of the new value.
            x.dk = d * k;
            x.rk = (1.0f - d) * k;
            ++bus.nfilters;
            ++bus.counts[c];
        }
    }
}

// One damped all-pass filter over a block, in place.
void runfilter(FILTER& x, float* b, int n)
{
    float* line = x.line;
    int32_t pos = x.pos;
    float g = x.g, state = x.state, dk = x.dk, rk = x.rk;
    // The cell at pos holds what was stored a whole line length ago. It is read for the output and
    // then overwritten with the damped feedback, and pos steps down, wrapping from 0 to the top.
    for (int i = 0; i < n; ++i) {
        float in = b[i];
        float y = line[pos] - g * in;
        float w = in + g * y;
        state = state * dk + w * rk;
        line[pos] = state;
        pos = pos == 0 ? x.length - 1 : pos - 1;
        b[i] = y;
    }
    x.pos = pos;
    x.state = state;
}

constexpr int GROUP = 4;

// Up to GROUP filters in series over a block whose frames are fewer than
// every line's length: no filter then reads what it writes in the block,
// so the outputs run through the filters first and their damped feedback
// states step together afterwards, each free of the others' wait.
void rungroup(FILTER* f, int m, float* b, int n)
{
    alignas(16) float fb[GROUP][MIX_BLOCK];
    for (int j = m; j < GROUP; ++j)
        memset(fb[j], 0, sizeof fb[j]);   // the group's unused rows step too
    for (int j = 0; j < m; ++j) {
        const FILTER& x = f[j];
        const float g = x.g, rk = x.rk;
        // The line read backwards from pos, in at most two runs.
        int first = x.pos + 1 < n ? x.pos + 1 : n;
        const float* z = x.line + x.pos;
        for (int i = 0; i < first; ++i) {
            float y = z[-i] - g * b[i];
            // Only the input half of the feedback step. The part that depends on the previous
            // frame is added in the loop over s below, which gives the same sum as runfilter.
            fb[j][i] = (b[i] + g * y) * rk;
            b[i] = y;
        }
        // The second run starts at the top of the line. With length 7, pos 2 and n 5, the first
        // run reads cells 2, 1, 0 and this one cells 6 and 5.
        z = x.line + x.length - 1 + first;
        for (int i = first; i < n; ++i) {
            float y = z[-i] - g * b[i];
            fb[j][i] = (b[i] + g * y) * rk;
            b[i] = y;
        }
    }
    float s[GROUP] = {}, dk[GROUP] = {};
    for (int j = 0; j < m; ++j) {
        s[j] = f[j].state;
        dk[j] = f[j].dk;
    }
    // Each state waits for its own previous frame but not for the other filters, so one frame of
    // the whole group can be computed side by side.
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < GROUP; ++j) {
            s[j] = s[j] * dk[j] + fb[j][i];
            fb[j][i] = s[j];
        }
    }
    for (int j = 0; j < m; ++j) {
        FILTER& x = f[j];
        int first = x.pos + 1 < n ? x.pos + 1 : n;
        float* z = x.line + x.pos;
        for (int i = 0; i < first; ++i)
            z[-i] = fb[j][i];
        z = x.line + x.length - 1 + first;
        for (int i = first; i < n; ++i)
            z[-i] = fb[j][i];
        // Moved only after the write-back, which must hit the cells that were read. In the example
        // above, (2 - 5 + 7) % 7 = 4, the cell below the last one used.
        x.pos = int32_t((int64_t(x.pos) - n + x.length) % x.length);
        x.state = s[j];
    }
}

void runchain(int first, int count, float* b, int n)
{
    FILTER* f = bus.filters + first;
    bool longer = true;
    // A line of exactly n frames still qualifies, as frame n would be the first to read a cell
    // written in this block. One shorter line sends the whole chain through the frame-by-frame
    // filter.
    for (int i = 0; i < count; ++i)
        longer = longer && f[i].length >= n;
    if (!longer) {
        for (int i = 0; i < count; ++i)
            runfilter(f[i], b, n);
        return;
    }
    for (int at = 0; at < count; at += GROUP)
        rungroup(f + at, count - at < GROUP ? count - at : GROUP, b, n);
}

// The bus may be set up before the lock exists, hence the test. SNDfxinitbus holds the lock while
// SNDFX_setup takes it again, so it has to nest.
void lockbus()
{
    if (sndsys.lockmade)
        SNDSYS_enterservice();
}

void unlockbus()
{
    if (sndsys.lockmade)
        SNDSYS_leave();
}

void pending(int type)
{
    SNDFX_setup(type);
}

} // namespace

// 16129 is 127 x 127, so three full levels give 127. Levels 64, 127 and 100 give 812800 / 16129 =
// 50, rounded down.
int32_t SNDFX_send(int patchfx, int playfx)
{
    return int32_t(int64_t(patchfx) * SNDFX_masterlevel * playfx / 16129);
}

int32_t SNDFX_headersize(const uint8_t* h)
{
    return SNDFX_HEADER + SNDFX_FILTERBYTES * (h[4] + h[5] + h[6]);
}

void SNDFX_setup(int type)
{
    if (type < 0)
        type = bus.type;
    lockbus();
    if (snddrv.fxinit)
        snddrv.fxinit(type, bus.header, bus.extra);
    // The hooks go before the lines are freed, so that no mix block runs on freed memory. They
    // return only once the new filters stand.
    MIX_fxsendhook = nullptr;
    MIX_fxprocesshook = nullptr;
    freelines();
    bus.on = 0;
    if (type != SNDFX_OFF) {
        build(type == SNDFX_CALLER ? bus.header : SNDFX_builtin);
        memset(bus.input, 0, sizeof bus.input);
        // Starts at rest: nothing is filtered until the first send sets the count to 0.
        bus.idle = SNDFX_IDLEBLOCKS;
        bus.on = 1;
        MIX_fxsendhook = SNDFX_sendhook;
        MIX_fxprocesshook = SNDFX_processhook;
    }
    unlockbus();
}

int SNDfxinitbus(int b, int level, int type, const void* header, int32_t extra)
{
    if (b != 0)
        SNDFATAL("SNDfxinitbus - %i IS AN INVALID FX BUS.\n", b);
    lockbus();
    bus.type = type;
    bus.header = static_cast<const uint8_t*>(header);
    bus.extra = extra;
    // Lets the driver layer run the set-up later, so the bus can be chosen before sound is
    // initialised.
    SNDDRV_fxpending = pending;
    if (sndsys.initialised)
        SNDFX_setup(type);
    unlockbus();
    return SNDfxmasterlevel(0, type == SNDFX_OFF ? 0 : level);
}

int SNDfxmasterlevel(int b, int level)
{
    if (b != 0)
        SNDFATAL("SNDfxmasterlevel - %i IS AN INVALID FX BUS.\n", b);
    if (level < 0 || level > 127)
        SNDFATAL("SNDfxmasterlevel - %i IS AN INVALID LEVEL.\n", level);
    SNDFX_masterlevel = level;
    if (!sndsys.initialised)
        return 0;
    SNDSYS_enter("SNDfxmasterlevel");
    // Each channel is given its own play level again, which makes SNDfxlevel work out the send
    // with the new master level.
    for (int c = 0; c < SNDCHAN_count(); ++c) {
        const SNDCHANNEL& ch = SNDCHAN_table()[c];
        if (ch.state != SNDCHAN_FREE && ch.handle != -1)
            SNDfxlevel(ch.handle, 0, ch.playfx);
    }
    SNDSYS_leave();
    return 0;
}

// Sets the play level on every channel the handle names. Returns the low five bits of the handle,
// or an error when it names no channel.
int SNDfxlevel(int32_t handle, int b, int level)
{
    if (b != 0)
        SNDFATAL("SNDfxlevel - BUS OF %i OUT OF RANGE.\n", b);
    if (level < 0 || level > 127)
        SNDFATAL("SNDfxlevel - LEVEL OF %i OUT OF RANGE.\n", level);
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    SNDSYS_enter("SNDfxlevel");
    int list[SNDCHAN_MAX];
    int n = SNDCHAN_group(handle, list);
    for (int i = 0; i < n; ++i) {
        SNDCHANNEL& ch = SNDCHAN_table()[list[i]];
        ch.playfx = uint8_t(level);
        SNDPLATFORM_fxsend(list[i], SNDFX_send(ch.patchfx, level));
    }
    SNDSYS_leave();
    return n ? handle & 31 : SND_ERR_INVALID;
}

void SNDFX_sendhook(int, const float* frames, int offset, int n, float level)
{
    // A silent send leaves the idle count alone, so voices without effect do not keep the reverb
    // running.
    if (level == 0.0f)
        return;
    float* in = bus.input + offset;
    for (int i = 0; i < n; ++i)
        in[i] += frames[i] * level;
    bus.idle = 0;
}

void SNDFX_processhook(float* const* acc, int channels, int n)
{
    // A send sets the count to 0 and this step makes it 1 in the same block, so the filters run
    // for 1999 blocks after the last send. The count stops at the limit and cannot overflow.
    if (bus.idle < SNDFX_IDLEBLOCKS)
        ++bus.idle;
    if (bus.idle >= SNDFX_IDLEBLOCKS)
        return;
    // Chain 0 works in place, so chains 1 and 2 start from its output and not from the raw sum.
    // Each takes its own copy.
    float* c0 = bus.input;
    runchain(0, bus.counts[0], c0, n);
    float* c1 = nullptr;
    float* c2 = nullptr;
    if (bus.counts[1]) {
        c1 = bus.chain[0];
        memcpy(c1, c0, sizeof(float) * size_t(n));
        runchain(bus.counts[0], bus.counts[1], c1, n);
    }
    if (bus.counts[2]) {
        c2 = bus.chain[1];
        memcpy(c2, c0, sizeof(float) * size_t(n));
        runchain(bus.counts[0] + bus.counts[1], bus.counts[2], c2, n);
    }
    for (int c = 0; c < channels; ++c) {
        // Channel 0 hears chain 2 and channel 1 hears chain 1. Where that chain has no filters,
        // and on all further channels, chain 0 is heard.
        const float* src = c == 1 && c1 ? c1 : c == 0 && c2 ? c2 : c0;
        float* a = acc[c];
        for (int i = 0; i < n; ++i)
            a[i] += src[i];
    }
    memset(bus.input, 0, sizeof bus.input);
}

int SNDFX_delays(int32_t* lengths, int max)
{
    int n = bus.nfilters < max ? bus.nfilters : max;
    for (int i = 0; i < n; ++i)
        lengths[i] = bus.filters[i].length;
    // The full count, even when max let fewer lengths be written.
    return bus.nfilters;
}

int32_t SNDFX_idle()
{
    return bus.idle;
}
