// Window objects: the script thread starts and stops the window thread;
// the two meet only through the stop and done events and atomic fields.
#include "launcher/winobj.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "launcher/dlgframe.h"
#include "platform/event.h"
#include "platform/thread.h"

namespace {

constexpr int LINE_PX = 13;        // the default font's line height
constexpr int ANIM_SIZE = 32;
constexpr uint32_t POLL_MS = 50;

// One window object's thread and what it read from the record when it
// was created (so the two threads never share the record's variables).
// The record's own fields mirror it: its window while shown, the events,
// and the thread while it runs.
struct WindowThread {
    WindowObject* object = nullptr;
    int x = 0, y = 0, w = 0, h = 0;
    uint32_t fg = 0, bg = 0;
    std::string caption, text;
    int anim = 0;
    plat::Event* stop = nullptr;
    plat::Event* done = nullptr;
    std::atomic<bool> running{false};   // started and not yet finished
    std::atomic<bool> exists{false};    // the window is shown
    std::atomic<uint64_t> frames{0};
    std::atomic<int> text_x{0}, text_y{0}, text_w{0}, text_h{0}, lines{0};
    ~WindowThread()
    {
        if (stop)
            plat::event_destroy(stop);
        if (done)
            plat::event_destroy(done);
    }
};

std::mutex g_lock;
std::map<WindowObject*, std::shared_ptr<WindowThread>> g_windows;
int g_screen_w = 0, g_screen_h = 0;

std::shared_ptr<WindowThread> find(WindowObject* window)
{
    std::lock_guard<std::mutex> l(g_lock);
    auto it = g_windows.find(window);
    return it == g_windows.end() ? nullptr : it->second;
}

void measure_text(WindowThread& t)
{
    int widest = 0, lines = 0;
    size_t start = 0;
    for (;;) {
        const size_t end = t.text.find('\n', start);
        const std::string line = t.text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        widest = std::max(widest, lwin_text_width(line, LINE_PX));
        ++lines;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    t.lines = lines;
    t.text_w = widest;
    t.text_h = lines * LINE_PX;
    t.text_x = (t.w - widest) / 2;
    t.text_y = (t.h - lines * LINE_PX) / 2;
}

void paint(WindowThread& t, SoftFrame& f, unsigned tick)
{
    f.resize(t.w, t.h, t.bg);
    int y = t.text_y;
    size_t start = 0;
    for (int i = 0; i < t.lines; ++i, y += LINE_PX) {
        const size_t end = t.text.find('\n', start);
        const std::string line = t.text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        lwin_text(f, line, t.text_x, y, t.text_w, LINE_PX, LINE_PX, 4, t.fg);
        start = end == std::string::npos ? t.text.size() : end + 1;
    }
    if (t.anim >= 1 && t.anim <= 3) {
        // A stand-in for the shell's clips: a bar sweeping across a box.
        f.fill(10, 10, ANIM_SIZE, ANIM_SIZE, 0xFFFFFF);
        f.fill(10 + int(tick % ANIM_SIZE), 10, 4, ANIM_SIZE, t.anim == 1 ? 0x0000C0 : t.anim == 2 ? 0xC0C000 : 0x008000);
    }
}

void window_thread(void* arg)
{
    // The map keeps the record alive; this reference keeps it past a reset.
    std::shared_ptr<WindowThread> self = *static_cast<std::shared_ptr<WindowThread>*>(arg);
    delete static_cast<std::shared_ptr<WindowThread>*>(arg);
    WindowThread& t = *self;
    std::unique_ptr<plat::Display> d = plat::display_null();
    if (lwin_open(*d, t.w, t.h, false, t.caption)) {
        measure_text(t);
        t.exists = true;
        t.object->window = &t;
        SoftFrame f;
        for (unsigned tick = 0;; ++tick) {
            paint(t, f, tick);
            lwin_present(*d, f);
            ++t.frames;
            plat::WinMsg m;
            while (d->getmessage(m, 0))
                if (m.message == plat::WM_QUIT)
                    break;
            if (plat::event_waitany(1, &t.stop, POLL_MS) == 0)
                break;
        }
        d->closewindow();
        t.object->window = nullptr;
        t.exists = false;
    }
    t.object->thread = 0;
    t.running = false;
    plat::event_set(t.done);
}

void record_thread(void* ctx, uintptr_t handle, uint32_t)
{
    static_cast<WindowObject*>(ctx)->thread = handle ? handle : 1;
}

} // namespace

void window_set_screen(int width, int height)
{
    std::lock_guard<std::mutex> l(g_lock);
    g_screen_w = width, g_screen_h = height;
}

int window_create(WindowObject* window)
{
    std::shared_ptr<WindowThread> old = find(window);
    if (old && old->running)
        return 0;
    auto t = std::make_shared<WindowThread>();
    t->object = window;
    t->x = script_number(window->x), t->y = script_number(window->y);
    t->w = std::max(script_number(window->w), 1), t->h = std::max(script_number(window->h), 1);
    t->fg = colorref_rgb(uint32_t(script_number(window->fgcolor)));
    t->bg = colorref_rgb(uint32_t(script_number(window->bgcolor)));
    t->caption = word_text(window->caption);
    t->text = word_text(window->text);
    t->anim = script_number(window->anim);
    int sw, sh;
    {
        std::lock_guard<std::mutex> l(g_lock);
        sw = g_screen_w, sh = g_screen_h;
    }
    if (!sw) {
        const plat::DisplayMode m = launcher_display().desktop();
        sw = m.width, sh = m.height;
    }
    if (t->x < 0)
        t->x = (sw - t->w) / 2;
    if (t->y < 0)
        t->y = (sh - t->h) / 2;
    t->stop = plat::event_create(false, false);
    t->done = plat::event_create(false, false);
    if (!t->stop || !t->done)
        return 0;
    t->running = true;
    window->stop_event = t->stop;
    window->done_event = t->done;
    window->thread = 1;
    {
        std::lock_guard<std::mutex> l(g_lock);
        g_windows[window] = t;
    }
    auto* arg = new std::shared_ptr<WindowThread>(t);
    if (!plat::thread_create(window_thread, arg, 0, 0, record_thread, window)) {
        delete arg;
        t->running = false;
        window->thread = 0;
        return 0;
    }
    return 1;
}

int window_kill(WindowObject* window)
{
    std::shared_ptr<WindowThread> t = find(window);
    // Once the thread was started it is stopped, even before its window shows.
    if (!t || !t->running)
        return 0;
    plat::event_set(t->stop);
    plat::event_waitany(1, &t->done, 1000);
    return 1;
}

WindowView window_view(WindowObject* window)
{
    WindowView v;
    std::shared_ptr<WindowThread> t = find(window);
    if (!t)
        return v;
    v.exists = t->exists;
    v.x = t->x, v.y = t->y, v.w = t->w, v.h = t->h;
    v.text_x = t->text_x, v.text_y = t->text_y, v.text_w = t->text_w, v.text_h = t->text_h;
    v.lines = t->lines, v.anim = t->anim;
    v.frames = t->frames;
    return v;
}
