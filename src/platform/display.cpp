// The display: window, modes, memory surfaces, flips and presentation.
#include "platform/display.h"
#include "platform/path.h"
#include "platform/quit.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {

// Keeps one window, one display mode and a list of pixel surfaces in ordinary memory, and turns
// flips into presented pictures. A caller opens a window, sets a mode, creates a primary surface,
// draws between lock and unlock or with blit and fill, then calls flip or present. Both end in
// showlocked, which copies the picture for the dumper, the backend, checksum and lastframe. lock_
// guards the window, mode, surfaces, palette and last picture; scriptlock_ guards the input script
// and its clock.
struct Surface {
    int width = 0, height = 0, bitcount = 0, depth = 0, pitch = 0;
    bool primary = false, back = false, locked = false, lost = false, move = false;
    // The display's modegen_ when the surface was made; restore refuses a lost surface whose value
    // is out of date.
    uint32_t modegen = 0;
    uint32_t key = 0;
    // Holds pitch times height bytes. A flip swaps these vectors between two surfaces, so the
    // pixel address changes while the Surface pointer stays.
    std::vector<uint8_t> mem;
    Surface* attached = nullptr;   // the primary surface's back buffer
};

const char* display_errtext(int r)
{
    switch (r) {
    case DISP_OK: return "ok";
    case DISP_ERR_INVALID: return "invalid argument";
    case DISP_ERR_NOWINDOW: return "no main window";
    case DISP_ERR_NOMODE: return "display mode not available";
    case DISP_ERR_NOEXCLUSIVE: return "application inactive";
    case DISP_ERR_BUSY: return "surface locked";
    case DISP_ERR_NOTLOCKED: return "surface not locked";
    case DISP_ERR_LOST: return "surface lost";
    case DISP_ERR_WRONGMODE: return "surface of another display mode";
    case DISP_ERR_NOFLIP: return "no back buffer to flip";
    case DISP_ERR_EXISTS: return "primary surface exists";
    case DISP_ERR_NOMEM: return "out of memory";
    default: return "unknown display error";
    }
}

static uint64_t steadyms()
{
    using namespace std::chrono;
    return (uint64_t)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// This clock times the input script only, and setclock can replace it.
Display::Display() : clock_(steadyms) {}

Display::~Display() = default;

std::vector<DisplayMode> Display::standardmodes(int maxw, int maxh)
{
    static const int sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
    std::vector<DisplayMode> v;
    for (const auto& s : sizes) {
        // With a limit of 1366 by 768 the first three sizes pass and 1280 by 1024 fails on its
        // height, so nine modes come out.
        if (s[0] > maxw || s[1] > maxh) {
            if (s[0] != 640)
                continue;   // the game's own mode is always offered
        }
        for (int bits : {8, 16, 32})
            v.push_back({s[0], s[1], bits, bits, 0});
    }
    return v;
}

// ---- Window --------------------------------------------------------------

uint32_t Display::openwindow(int w, int h, bool fullscreen, const std::string& title)
{
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384)
        return 0;
    uint32_t id;
    {
        std::lock_guard<std::mutex> l(lock_);
        // Opening again replaces the old window. Its surfaces go first, and the mode is cleared
        // below, so a new setmode is needed before createprimary works.
        if (window_) {
            dropsurfaces([](Surface*) { return true; });
            closewin();
            window_ = 0;
        }
        // Input stays without a window if openwin fails.
        input_.setwindow(0);
        if (!openwin(w, h, fullscreen, title))
            return 0;
        id = window_ = nextwindow_++;
        fullscreen_ = fullscreen;
        mode_ = {};
    }
    input_.activate(true);
    input_.setwindow(id);
    // lock_ has been released by now, so the two locks are not nested here.
    std::lock_guard<std::mutex> s(scriptlock_);
    // The script starts with the first window after setscript, and that moment is its time zero. A
    // later reopening does not restart it.
    if (script_ && !scriptstarted_) {
        scriptstarted_ = true;
        scriptstart_ = clock_();
        script_->start(input_);
    }
    return id;
}

void Display::closewindow()
{
    std::lock_guard<std::mutex> l(lock_);
    if (!window_)
        return;
    dropsurfaces([](Surface*) { return true; });
    closewin();
    window_ = 0;
    mode_ = {};
    input_.setwindow(0);
}

uint32_t Display::window() const
{
    std::lock_guard<std::mutex> l(lock_);
    return window_;
}

bool Display::fullscreen() const
{
    std::lock_guard<std::mutex> l(lock_);
    return fullscreen_;
}

void Display::playscript()
{
    std::lock_guard<std::mutex> s(scriptlock_);
    if (!script_ || !scriptstarted_ || script_->done())
        return;
    uint64_t now = clock_();   // an injected clock may step back: nothing is due then
    // With a start of 1000, a clock at 1250 plays the script up to 250, and a clock at 900 gives 0
    // instead of a huge unsigned difference.
    script_->advance(now > scriptstart_ ? now - scriptstart_ : 0, input_);
}

bool Display::scriptplaying()
{
    std::lock_guard<std::mutex> s(scriptlock_);
    // When pumpscript_ is off, pump leaves the script alone, so getmessage has no reason to wake
    // early for it.
    return pumpscript_ && script_ && scriptstarted_ && !script_->done();
}

void Display::pump()
{
    // Once the window is lost the backend's events are no longer pumped, but posted messages and
    // the script go on.
    if (!lost_)
        pumpevents();
    if (pumpscript_)
        playscript();
}

bool Display::getmessage(WinMsg& m, int timeout_ms)
{
    // The message taken last time has been handled.
    handled_ = queue_.taken();
    // The timeout runs on the real clock, so a clock injected for the script cannot stretch or cut
    // the wait.
    uint64_t start = steadyms();
    for (;;) {
        pump();
        if (queue_.get(m))
            return true;
        // A script plays by the clock, so it is looked at this often; the
        // backend's events and posted messages end the wait themselves.
        int slice = scriptplaying() ? 10 : timeout_ms;
        // A negative timeout skips this block and waits without end. A timeout of 0 pumps and
        // looks once. With a script playing, 25 ms is waited in slices of about 10, 10 and 5.
        if (timeout_ms >= 0) {
            uint64_t spent = steadyms() - start;
            if (spent >= (uint64_t)timeout_ms)
                return false;
            slice = (int)std::min<uint64_t>(slice, timeout_ms - spent);
        }
        if (lost_)
            queue_.waitnonempty(slice);
        else
            waitevents(slice);
    }
}

void Display::setlosthook(std::function<void(const std::string&, bool)> fn)
{
    std::lock_guard<std::mutex> l(losthooklock_);
    losthook_ = std::move(fn);
}

void Display::lose(const std::string& why, bool connection)
{
    // The exchange lets just the first report through, even when two threads notice the loss
    // together.
    if (lost_.exchange(true))
        return;
    std::function<void(const std::string&, bool)> hook;
    {
        // The hook is copied out and called without the lock, so it may itself call setlosthook
        // without a deadlock.
        std::lock_guard<std::mutex> l(losthooklock_);
        hook = losthook_;
    }
    if (hook) {
        hook(why, connection);
        return;
    }
    // A program that did not say how to end without its window (the
    // launcher's dialogs would wait for ever for a press) ends here.
    endnow((programname() + ": " + why + "\n").c_str(), 3);
}

bool Display::post(uint32_t message, uint32_t wparam, uint32_t lparam)
{
    uint32_t w = window();
    // Id 0 means no window, and then nothing is queued.
    return w && queue_.post({w, message, wparam, lparam});
}

// ---- Modes ---------------------------------------------------------------

std::vector<DisplayMode> Display::modes() const
{
    std::lock_guard<std::mutex> l(lock_);
    return modes_;
}

DisplayMode Display::desktop() const
{
    std::lock_guard<std::mutex> l(lock_);
    return desktop_;
}

DisplayCaps Display::caps() const
{
    return DisplayCaps();
}

DisplayMode Display::currentmode() const
{
    std::lock_guard<std::mutex> l(lock_);
    return mode_;
}

// The checks and applymode come before the first change to the state, so a refused mode leaves the
// recorded mode and the surfaces as they were.
int Display::setmode(int width, int height, int bitcount, bool fullscreen)
{
    std::lock_guard<std::mutex> l(lock_);
    if (!window_)
        return DISP_ERR_NOWINDOW;
    // A locked surface has handed out its address and another thread may be drawing there, so the
    // mode must wait for the unlock.
    for (const auto& s : surfaces_)
        if (s->locked)
            return DISP_ERR_BUSY;
    DisplayMode m;
    if (fullscreen) {
        if (!input_.isactive())
            return DISP_ERR_NOEXCLUSIVE;
        auto same = [&](const DisplayMode& x) {
            return x.width == width && x.height == height && x.bitcount == bitcount;
        };
        auto it = std::find_if(modes_.begin(), modes_.end(), same);
        // A mode named by failmode is refused even though it is listed. The match ignores depth,
        // which is then taken from the list entry.
        if (it == modes_.end() || std::any_of(failed_.begin(), failed_.end(), same))
            return DISP_ERR_NOMODE;
        m = *it;
    } else {
        if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
            return DISP_ERR_INVALID;
        // A window takes the desktop's pixel format, and the bitcount argument is ignored.
        m = {width, height, desktop_.bitcount, desktop_.depth, 0};
    }
    if (!applymode(m, fullscreen))
        return DISP_ERR_NOMODE;
    mode_ = m;
    fullscreen_ = fullscreen;
    // Surfaces made before this point now carry an old number, so restore answers
    // DISP_ERR_WRONGMODE and they have to be created anew.
    ++modegen_;
    for (const auto& s : surfaces_)
        s->lost = true;
    return DISP_OK;
}

// ---- Surfaces --------------------------------------------------------------

bool Display::valid(Surface* s) const
{
    // Only the pointer's value is compared and s is not read through, so a pointer to a surface
    // already released can be checked here.
    return s && std::any_of(surfaces_.begin(), surfaces_.end(), [s](const auto& p) { return p.get() == s; });
}

// Releases the surfaces chosen (lock_ held).  One still locked keeps its
// memory until the display goes, since another thread may be drawing into
// it; it is no longer a surface of this display.
void Display::dropsurfaces(const std::function<bool(Surface*)>& which)
{
    for (auto it = surfaces_.begin(); it != surfaces_.end();) {
        if (!which(it->get())) {
            ++it;
            continue;
        }
        if ((*it)->locked)
            orphans_.push_back(std::move(*it));
        // After the move above the entry holds null, so erasing it frees nothing.
        it = surfaces_.erase(it);
    }
}

// Makes a zeroed surface, owned by surfaces_ (lock_ held). The pitch is the row rounded up to 32
// bytes plus 32 more: 100 pixels at 8 bits round to 128 and give 160, and 640 pixels at 16 bits
// give 1312.
Surface* Display::newsurface(int w, int h, int bitcount, int depth)
{
    auto s = std::make_unique<Surface>();
    s->width = w;
    s->height = h;
    s->bitcount = bitcount;
    s->depth = depth;
    // Wider than the row on purpose, as display memory often is, so code
    // that ignores the pitch shows up at once.
    s->pitch = (w * (bitcount / 8) + 31) / 32 * 32 + 32;
    s->modegen = modegen_;
    s->key = bitcount <= 8 ? 0xFF : 0;
    s->mem.assign((size_t)s->pitch * h, 0);
    // The list holds owning pointers, so a Surface* stays good when the vector grows;
    // createprimary relies on this when it adds the back buffer after the primary surface.
    surfaces_.push_back(std::move(s));
    return surfaces_.back().get();
}

static Surface* failwith(int* result, int r)
{
    if (result)
        *result = r;
    return nullptr;
}

Surface* Display::createprimary(int backbuffers, int* result)
{
    std::lock_guard<std::mutex> l(lock_);
    if (!window_)
        return failwith(result, DISP_ERR_NOWINDOW);
    // Width 0 means that no mode has been set since the window opened.
    if (mode_.width == 0)
        return failwith(result, DISP_ERR_NOMODE);
    if (backbuffers < 0 || backbuffers > 1)
        return failwith(result, DISP_ERR_INVALID);
    if (std::any_of(surfaces_.begin(), surfaces_.end(), [](const auto& p) { return p->primary; }))
        return failwith(result, DISP_ERR_EXISTS);
    Surface* p = newsurface(mode_.width, mode_.height, mode_.bitcount, mode_.depth);
    p->primary = true;
    if (backbuffers) {
        p->attached = newsurface(mode_.width, mode_.height, mode_.bitcount, mode_.depth);
        p->attached->back = true;
    }
    if (result)
        *result = DISP_OK;
    return p;
}

Surface* Display::createoffscreen(int width, int height, int bitcount, int* result)
{
    std::lock_guard<std::mutex> l(lock_);
    if (!window_)
        return failwith(result, DISP_ERR_NOWINDOW);
    // Without a mode an explicit bit count still works; only 0, which asks for the mode's own, has
    // nothing to stand on.
    if (mode_.width == 0 && bitcount == 0)
        return failwith(result, DISP_ERR_NOMODE);
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return failwith(result, DISP_ERR_INVALID);
    // This must come before depth is worked out. In a 16-bit mode of depth 15, a bitcount of 0 or
    // 16 gives depth 15, while 32 gives depth 32.
    if (bitcount == 0)
        bitcount = mode_.bitcount;
    // The mode's own bit count keeps the mode's pixel layout (5-5-5 or 5-6-5).
    int depth = bitcount == mode_.bitcount ? mode_.depth : bitcount;
    if (bitcount != 8 && bitcount != 16 && bitcount != 24 && bitcount != 32)
        return failwith(result, DISP_ERR_INVALID);
    if (result)
        *result = DISP_OK;
    return newsurface(width, height, bitcount, depth);
}

Surface* Display::backbuffer(Surface* primary) const
{
    std::lock_guard<std::mutex> l(lock_);
    return valid(primary) ? primary->attached : nullptr;
}

Surface* Display::primary() const
{
    std::lock_guard<std::mutex> l(lock_);
    for (const auto& s : surfaces_)
        if (s->primary)
            return s.get();
    return nullptr;
}

void Display::release(Surface* s)
{
    std::lock_guard<std::mutex> l(lock_);
    if (!valid(s) || s->back)
        return;   // a back buffer goes with its primary surface
    // Read before dropsurfaces runs, since s may be freed there.
    Surface* back = s->attached;
    dropsurfaces([s, back](Surface* x) { return x == s || (back && x == back); });
}

// lock_ is held only for the call, not while the caller draws. The locked flag protects the
// address meanwhile: flip, blit, fill and setmode refuse a locked surface.
int Display::lock(Surface* s, void** bits, int* pitch)
{
    std::lock_guard<std::mutex> l(lock_);
    if (!valid(s) || !bits || !pitch)
        return DISP_ERR_INVALID;
    if (s->locked)
        return DISP_ERR_BUSY;
    if (s->lost)
        return DISP_ERR_LOST;
    if (s->move) {
        std::vector<uint8_t> moved(s->mem);   // allocated while the old memory lives: a new address
        // The old memory ends up in moved and is freed at the end of this block, so addresses from
        // earlier locks are dead.
        s->mem.swap(moved);
        s->move = false;
    }
    s->locked = true;
    *bits = s->mem.data();
    *pitch = s->pitch;
    return DISP_OK;
}

int Display::unlock(Surface* s)
{
    std::lock_guard<std::mutex> l(lock_);
    if (!valid(s))
        return DISP_ERR_INVALID;
    // A lost surface can still be unlocked, because losesurfaces may mark one while it is locked.
    if (!s->locked)
        return DISP_ERR_NOTLOCKED;
    s->locked = false;
    return DISP_OK;
}

bool Display::islost(Surface* s) const
{
    std::lock_guard<std::mutex> l(lock_);
    return valid(s) && s->lost;
}

int Display::restore(Surface* s)
{
    std::lock_guard<std::mutex> l(lock_);
    if (!valid(s))
        return DISP_ERR_INVALID;
    // A primary surface answers for its back buffer too, so restoring it brings back both.
    if (!s->lost && !(s->attached && s->attached->lost))
        return DISP_OK;
    if (s->modegen != modegen_)
        return DISP_ERR_WRONGMODE;
    if (fullscreen_ && !input_.isactive())
        return DISP_ERR_NOEXCLUSIVE;
    for (Surface* x : {s, s->attached}) {
        if (x && x->lost) {
            // The old picture does not return: the caller gets zeroed memory and has to draw
            // again.
            std::fill(x->mem.begin(), x->mem.end(), 0);
            x->lost = false;
        }
    }
    return DISP_OK;
}

bool Display::info(Surface* s, SurfaceInfo& out) const
{
    std::lock_guard<std::mutex> l(lock_);
    if (!valid(s))
        return false;
    out = {s->width, s->height, s->bitcount, s->depth, s->pitch, s->primary, s->back, s->locked, s->lost};
    return true;
}

int Display::setcolourkey(Surface* s, uint32_t key)
{
    std::lock_guard<std::mutex> l(lock_);
    if (!valid(s))
        return DISP_ERR_INVALID;
    s->key = key;
    return DISP_OK;
}

// One pixel's bytes as a u32 (little-endian).
static uint32_t pixelat(const uint8_t* p, int bytes)
{
    // Bytes not copied stay 0, so the 24-bit pixel 11 22 33 reads as 0x332211, and a key with its
    // top byte set never matches one.
    uint32_t v = 0;
    memcpy(&v, p, bytes);
    return v;
}

// Clips a w x h copy from (sx, sy) to (dx, dy) against both sizes.
static bool clipcopy(int& dx, int& dy, int& sx, int& sy, int& w, int& h, int dw, int dh, int sw, int sh)
{
    // A start outside one side moves the other side along. With sx -5, dx 10 and w 20, sx becomes
    // 0, dx 15 and w 15; a destination 24 wide then cuts w to 9.
    if (sx < 0) { dx -= sx; w += sx; sx = 0; }
    if (sy < 0) { dy -= sy; h += sy; sy = 0; }
    if (dx < 0) { sx -= dx; w += dx; dx = 0; }
    if (dy < 0) { sy -= dy; h += dy; dy = 0; }
    // Both starts are at least 0 by now. The sizes come out 0 or less when nothing overlaps, which
    // the callers take as success with nothing to do.
    w = std::min({w, dw - dx, sw - sx});
    h = std::min({h, dh - dy, sh - sy});
    return w > 0 && h > 0;
}

int Display::blit(Surface* dst, int dx, int dy, Surface* src, int sx, int sy, int w, int h, unsigned flags)
{
    std::lock_guard<std::mutex> l(lock_);
    // The bytes are copied without conversion, so the bit counts must agree.
    if (!valid(dst) || !valid(src) || dst->bitcount != src->bitcount)
        return DISP_ERR_INVALID;
    if (dst->locked || src->locked)
        return DISP_ERR_BUSY;
    if (dst->lost || src->lost)
        return DISP_ERR_LOST;
    if (!clipcopy(dx, dy, sx, sy, w, h, dst->width, dst->height, src->width, src->height))
        return DISP_OK;
    int bytes = dst->bitcount / 8;
    bool up = dst == src && dy > sy;   // overlapping copy downwards: go from the bottom
    for (int i = 0; i < h; ++i) {
        // Moving three rows from 0 to 2 within one surface copies row 2, then 1, then 0. The other
        // way round, row 0 would overwrite row 2 before it was read.
        int r = up ? h - 1 - i : i;
        uint8_t* d = &dst->mem[(size_t)(dy + r) * dst->pitch + (size_t)dx * bytes];
        const uint8_t* s = &src->mem[(size_t)(sy + r) * src->pitch + (size_t)sx * bytes];
        // memmove, because source and destination may overlap within a row of the same surface.
        if (!(flags & BLIT_SRCKEY)) {
            memmove(d, s, (size_t)w * bytes);
            continue;
        }
        // Pixels equal to the source's key are skipped, and the destination keeps what it had
        // there.
        for (int x = 0; x < w; ++x)
            if (pixelat(s + x * bytes, bytes) != src->key)
                memmove(d + x * bytes, s + x * bytes, bytes);
    }
    return DISP_OK;
}

int Display::fill(Surface* dst, int x, int y, int w, int h, uint32_t colour)
{
    std::lock_guard<std::mutex> l(lock_);
    if (!valid(dst))
        return DISP_ERR_INVALID;
    if (dst->locked)
        return DISP_ERR_BUSY;
    if (dst->lost)
        return DISP_ERR_LOST;
    // The rectangle is passed as both source and destination, which makes the copy's clipping a
    // plain one: x -10 with w 30 becomes x 0 with w 20.
    int sx = x, sy = y;
    if (!clipcopy(x, y, sx, sy, w, h, dst->width, dst->height, dst->width, dst->height))
        return DISP_OK;
    int bytes = dst->bitcount / 8;
    for (int r = 0; r < h; ++r) {
        uint8_t* d = &dst->mem[(size_t)(y + r) * dst->pitch + (size_t)x * bytes];
        // Only the low bytes of colour are used, as many as a pixel has.
        for (int i = 0; i < w; ++i)
            memcpy(d + i * bytes, &colour, bytes);
    }
    return DISP_OK;
}

int Display::flip()
{
    std::lock_guard<std::mutex> l(lock_);
    auto it = std::find_if(surfaces_.begin(), surfaces_.end(), [](const auto& p) { return p->primary; });
    if (it == surfaces_.end())
        return DISP_ERR_INVALID;
    Surface* p = it->get();
    if (!p->attached)
        return DISP_ERR_NOFLIP;
    if (p->locked || p->attached->locked)
        return DISP_ERR_BUSY;
    if (p->lost || p->attached->lost)
        return DISP_ERR_LOST;
    // Only the memory changes places. The back buffer now holds the picture shown before, and an
    // address taken before the flip belongs to the other surface, so lock again before drawing.
    p->mem.swap(p->attached->mem);
    return showlocked(p);
}

// Keeps, counts, dumps and shows the primary surface (lock_ held).
int Display::showlocked(Surface* p)
{
    // Tested first, so a picture that cannot be converted changes neither the count nor the kept
    // copy.
    if (!frame_convertible(p->mem.data(), p->pitch, p->width, p->height, p->bitcount, palette_))
        return DISP_ERR_INVALID;
    Shot& s = shot_;
    // A copy, so later drawing into the surface does not alter what checksum and lastframe report.
    s.mem.assign(p->mem.begin(), p->mem.end());
    s.pitch = p->pitch, s.width = p->width, s.height = p->height, s.bitcount = p->bitcount, s.depth = p->depth;
    // The palette of this moment is kept with the picture, since setpalette may change it before
    // the conversion is asked for.
    if (p->bitcount == 8)
        std::copy(std::begin(palette_), std::end(palette_), std::begin(s.palette));
    // Conversion and checksum wait until someone needs them, so a frame that is neither dumped,
    // shown nor asked about costs just the copy.
    converted_ = summed_ = false;
    // Counted before the dumper looks, so the first picture is number 1.
    ++presented_;
    if (dumper_ && dumper_->due(presented_))
        dumper_->offer(presented_, lastlocked());
    if (showsframes() && !lost_)
        show(lastlocked());
    return DISP_OK;
}

// The last presented picture in RGB, converted on first asking (lock_ held).
const Frame& Display::lastlocked() const
{
    // Fills cached members from a const method, which is why lock_ must be held. The reference
    // returned is good only under that lock.
    if (!converted_) {
        const Shot& s = shot_;
        frame_convert(s.mem.data(), s.pitch, s.width, s.height, s.bitcount, s.depth, s.palette, last_);
        converted_ = true;
    }
    return last_;
}

int Display::present()
{
    std::lock_guard<std::mutex> l(lock_);
    auto it = std::find_if(surfaces_.begin(), surfaces_.end(), [](const auto& p) { return p->primary; });
    if (it == surfaces_.end())
        return DISP_ERR_INVALID;
    Surface* p = it->get();
    if (p->lost)
        return DISP_ERR_LOST;
    // Shows the primary surface's own memory, with no back buffer needed and nothing swapped.
    return showlocked(p);
}

// ---- Palette ---------------------------------------------------------------

void Display::setpalette(int first, int count, const PaletteEntry* entries)
{
    std::lock_guard<std::mutex> l(lock_);
    // Entries outside 0 to 255 are dropped: first 250 with count 10 sets 250 to 255 from the first
    // six. Nothing is redrawn, so the change shows with the next flip or present.
    for (int i = 0; i < count; ++i)
        if (first + i >= 0 && first + i < 256)
            palette_[first + i] = entries[i];
}

void Display::getpalette(int first, int count, PaletteEntry* out) const
{
    std::lock_guard<std::mutex> l(lock_);
    // Places outside the table are filled with default entries, so out is always written in full.
    for (int i = 0; i < count; ++i)
        out[i] = first + i >= 0 && first + i < 256 ? palette_[first + i] : PaletteEntry();
}

// ---- What was presented ------------------------------------------------------

uint64_t Display::presented() const
{
    std::lock_guard<std::mutex> l(lock_);
    return presented_;
}

uint64_t Display::checksum() const
{
    std::lock_guard<std::mutex> l(lock_);
    // Summed over the converted picture once, then kept until the next one is presented.
    if (!summed_) {
        checksum_ = frame_checksum(lastlocked());
        summed_ = true;
    }
    return checksum_;
}

Frame Display::lastframe() const
{
    std::lock_guard<std::mutex> l(lock_);
    // Returned by value, so the caller's picture outlives the lock and later flips.
    return lastlocked();
}

// ---- Settings and test hooks ---------------------------------------------

void Display::setframedump(const FrameDumpTarget& target)
{
    std::lock_guard<std::mutex> l(lock_);
    dumper_ = std::make_unique<FrameDumper>(target);
}

void Display::setscript(InputScript script)
{
    std::lock_guard<std::mutex> s(scriptlock_);
    script_ = std::make_unique<ScriptPlayer>(std::move(script));
    // The new script waits for the next openwindow, even when a window is already open.
    scriptstarted_ = false;
}

void Display::setclock(std::function<uint64_t()> ms)
{
    std::lock_guard<std::mutex> s(scriptlock_);
    // scriptstart_ is not read again, so a clock counting from another origin has to be set before
    // openwindow starts the script.
    clock_ = std::move(ms);
}

void Display::setmodelist(std::vector<DisplayMode> modes)
{
    std::lock_guard<std::mutex> l(lock_);
    modes_ = std::move(modes);
}

void Display::setdesktop(const DisplayMode& m)
{
    std::lock_guard<std::mutex> l(lock_);
    desktop_ = m;
}

void Display::failmode(int width, int height, int bitcount)
{
    std::lock_guard<std::mutex> l(lock_);
    // Entries only add up, and setmode consults them for full-screen modes alone.
    failed_.push_back({width, height, bitcount, bitcount, 0});
}

void Display::losesurfaces()
{
    std::lock_guard<std::mutex> l(lock_);
    // modegen_ stays as it is, so unlike after a mode change restore can bring these surfaces
    // back.
    for (const auto& s : surfaces_)
        s->lost = true;
}

void Display::movememory(Surface* s)
{
    std::lock_guard<std::mutex> l(lock_);
    // Takes effect at the next successful lock, which hands out a new address with the same
    // contents.
    if (valid(s))
        s->move = true;
}

// ---- Choosing a backend ------------------------------------------------------

std::unique_ptr<Display> display_create(std::string& err)
{
    const char* v = getenv("KESTO_VIDEO");
    if (v && *v && strcmp(v, "null") != 0 && strcmp(v, "sdl") != 0) {
        err = std::string("KESTO_VIDEO must be null or sdl, not '") + v + "'";
        return nullptr;
    }
    // An explicit request for sdl that fails is an error; when sdl was merely the default choice,
    // the null display steps in with a message.
    bool asked = v && strcmp(v, "sdl") == 0;
    std::unique_ptr<Display> d;
    if (asked || videobackend() == BACKEND_SDL) {
        std::string why;
        d = display_sdl(why);
        if (!d && asked) {
            err = "KESTO_VIDEO=sdl: " + why;
            return nullptr;
        }
        if (!d)
            fprintf(stderr, "%s; using the null display\n", why.c_str());
    }
    if (!d)
        d = display_null();
    const char* dump = getenv("KESTO_FRAME_DUMP");
    if (dump && *dump) {
        FrameDumpTarget target;
        // A bad dump setting fails the whole creation, and the display made above is destroyed on
        // return.
        if (!framedump_parse(perprogram(dump), target, err))
            return nullptr;
        d->setframedump(target);
    }
    const char* script = getenv("KESTO_INPUT");
    if (script && *script) {
        InputScript s;
        if (!inputscript_load(perprogram(script), s, err)) {
            err = "KESTO_INPUT: " + err;
            return nullptr;
        }
        // Installed before the caller can open a window, so the first openwindow starts the
        // script.
        d->setscript(std::move(s));
    }
    return d;
}

std::unique_ptr<Display> display_open()
{
    std::string err;
    std::unique_ptr<Display> d = display_create(err);
    if (d)
        return d;
    // An error in the dump or script setting ends here too, and the null display then runs without
    // either.
    fprintf(stderr, "%s; using the null display\n", err.c_str());
    return display_null();
}

} // namespace plat
