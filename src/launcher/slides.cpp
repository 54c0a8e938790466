// Slide shows and movies on the entry thread's display.
#include "launcher/slides.h"

#include <string>
#include <vector>

#include "launcher/artwork.h"
#include "launcher/dlgframe.h"

namespace {

std::string g_last_movie;

// Bounds a count set by a script to 0..MEDIA_LIST_SLOTS, so loops over the names stay within the
// list.
int list_count(ScriptWord count)
{
    const int n = script_number(count);
    return n < 0 ? 0 : (n > MEDIA_LIST_SLOTS ? MEDIA_LIST_SLOTS : n);
}

// The pictures belong to the ArtworkSet in slideshow_show, which must outlive this state. A window
// of 0 means none is open.
struct SlideState {
    SlideshowObject* show = nullptr;
    std::vector<ArtworkImage>& pictures;
    size_t current = 0;
    int window_w = 0, window_h = 0;
    int control_x = 0, control_y = 0;
    uint32_t window = 0;
};

// Sizes the window and the picture control for the current picture.
void size_for_picture(SlideState& s)
{
    const ArtworkImage& p = s.pictures[s.current];
    const int scale = script_number(s.show->doubled) ? 2 : 1;
    const int cw = artwork_width(p) * scale, ch = artwork_height(p) * scale;
    plat::Display& d = launcher_display();
    if (script_number(s.show->fullscreen)) {
        const plat::DisplayMode screen = d.desktop();
        s.window_w = screen.width, s.window_h = screen.height;
    } else {
        s.window_w = cw, s.window_h = ch;
    }
    // Centres the control. A 320 by 200 picture, doubled, on a 1024 by 768 screen gets a 640 by
    // 400 control at 192, 184. Without fullscreen the window fits the control and both offsets are
    // 0.
    s.control_x = (s.window_w - cw) / 2;
    s.control_y = (s.window_h - ch) / 2;
    plat::SurfaceInfo info;
    // Reopens the window only when it is gone or its size differs, so slides of equal size share
    // one. The info call must come before the size tests, as it fills what they read.
    if (!s.window || d.window() != s.window || !d.primary() || !d.info(d.primary(), info) ||
        info.width != s.window_w || info.height != s.window_h)
        s.window = lwin_open(d, s.window_w, s.window_h, false, word_text(s.show->caption));
}

void draw_slide(const SlideState& s)
{
    SoftFrame f;
    f.resize(s.window_w, s.window_h, 0);
    const ArtworkImage& p = s.pictures[s.current];
    // A doubled picture shows at its own size in its doubled control.
    for (int y = 0; y < artwork_height(p); ++y)
        for (int x = 0; x < artwork_width(p); ++x)
            f.put(s.control_x + x, s.control_y + y, artwork_pixel(p, x, y));
    lwin_present(launcher_display(), f);
}

// Releases are not listed, so letting go of the key or button that started the show does not end
// it.
bool ends_show(const plat::WinMsg& m)
{
    using namespace plat;
    return m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN || m.message == WM_LBUTTONDOWN ||
           m.message == WM_RBUTTONDOWN || m.message == WM_MBUTTONDOWN || m.message == WM_CLOSE;
}

} // namespace

int slideshow_show(SlideshowObject* show)
{
    const int n = list_count(show->name_count);
    if (n == 0)
        return SHOW_ERROR;   // nothing to show
    // Loads the whole list before a window opens, so a picture that fails to load ends the show
    // with nothing displayed.
    ArtworkSet pictures{static_cast<size_t>(n)};
    SlideState s{show, pictures.images};
    for (int i = 0; i < n; ++i)
        if (!load_artwork(word_text(show->names[i]), s.pictures[size_t(i)]))
            return SHOW_ERROR;

    plat::Display& d = launcher_display();
    LauncherClock& clock = launcher_clock();
    size_for_picture(s);
    if (!s.window)
        return SHOW_ERROR;
    const int delay = script_number(show->delay);
    // The delay is in seconds. Zero or less gives no due time, so the first picture stays until
    // the user ends the show.
    const uint64_t step = delay > 0 ? uint64_t(delay) * 1000 : 0;
    uint64_t due = step ? clock.now_ms() + step : UINT64_MAX;
    int result = SHOW_FINISHED;
    bool dirty = true;
    for (;;) {
        if (dirty)
            draw_slide(s), dirty = false;
        plat::WinMsg m;
        if (lwin_wait(d, clock, due, m)) {
            // Messages for other windows are dropped; those without a window still count.
            if (m.window && m.window != s.window)
                continue;
            if (ends_show(m)) {
                result = SHOW_ABORTED;
                break;
            }
            continue;
        }
        // Counts from the last due time rather than from now, so time spent drawing does not add
        // up over the show.
        due += step;
        if (++s.current == s.pictures.size()) {
            if (!script_number(show->looped))
                break;
            s.current = 0;
        }
        size_for_picture(s);
        dirty = true;
    }
    // Closes the window only if the display still has this show's window open.
    if (d.window() == s.window)
        d.closewindow();
    return result;
}

// There is no video codec on this platform: the player window reports an
// error as soon as it opens a file, which ends the movie with a failure.
static int play_file(const char* name)
{
    g_last_movie = name ? name : "";
    return SHOW_ERROR;
}

int movie_play(MoviePlayerObject* player, const char* file)
{
    if (file)
        return play_file(file);
    const int n = list_count(player->name_count);
    if (n == 0)
        return SHOW_ERROR;
    // The stored index may no longer fit the list, so one out of range starts over at 0. With
    // three names, index 2 plays the last one and stores 0. The index moves on even though the
    // movie fails.
    int next = script_number(player->next_index);
    if (next < 0 || next >= n)
        next = 0;
    player->next_index = number_word((next + 1) % n);
    return play_file(word_text(player->names[next]));
}

// Tries the first name only, as the failure there ends the list. The index used by movie_play is
// left alone.
int movie_play_all(MoviePlayerObject* player)
{
    const int n = list_count(player->name_count);
    return play_file(n ? word_text(player->names[0]) : "");
}

// The pointer holds until the next movie is tried.
const char* movie_last_name() { return g_last_movie.c_str(); }
