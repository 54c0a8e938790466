// The launcher dialog: artwork, controls, layout, countdown and the modal
// loop, all on the entry thread.
#include "launcher/dialog.h"

#include <map>

#include "launcher/dlgrec.h"
#include "platform/msgbox.h"

namespace {

bool g_debug = false;
std::map<ScriptWord, DialogContext*> g_shown;

constexpr uint32_t FACE = 0xC0C0C0;     // the system's 3D face
constexpr uint32_t LIGHT = 0xFFFFFF, SHADOW = 0x808080, DARK = 0x000000;
constexpr int SCREEN_DPI = 96;
constexpr int SYSTEM_FONT_PX = 11;      // "MS Sans Serif" 8 at 96 dpi

void end_dialog(DialogContext& ctx, int result)
{
    ctx.ended = true;
    ctx.result = result;
}

void run(const ScriptProgram* program)
{
    if (program && !program->code.empty())
        run_script(program);
}

// Step 3 of creation and of a refresh: every bitmap and cursor.
void load_all_artwork(DialogContext& ctx)
{
    const ScriptWord d = ctx.dialog;
    artwork_free(ctx.backdrop);
    artwork_free(ctx.logo);
    ctx.buttons.clear();
    for (ScriptWord b = dialog_first_button(d); b; b = button_next(b))
        ctx.buttons.push_back(DialogButton{b, {}, 0, {}});
    if (!load_artwork(rec_text(d, DLG_BACKDROP), ctx.backdrop))
        return;   // nothing else without a backdrop
    const char* logo = rec_text(d, DLG_LOGO);
    if (*logo && load_artwork(logo, ctx.logo))
        artwork_remap(ctx.logo, ctx.backdrop.palette);
    for (DialogButton& b : ctx.buttons) {
        if (load_artwork(rec_text(b.obj, BTN_ART), b.art))
            artwork_remap(b.art, ctx.backdrop.palette);
        // System cursors (top bit) exist; the launcher has no cursor resources.
        const uint32_t cursor = uint32_t(rec_number(b.obj, BTN_CURSOR));
        b.cursor = (cursor & 0x80000000u) ? int(cursor & 0xFFFF) : 0;
    }
}

int label_height(ScriptWord t)
{
    int px = SYSTEM_FONT_PX;
    const int points = rec_number(t, TXT_POINT_SIZE);
    if (points >= 1)
        px = points * SCREEN_DPI / 72;
    return std::max(px + rec_number(t, TXT_DELTA_SIZE), 1);
}

void make_labels(DialogContext& ctx)
{
    ctx.labels.clear();
    for (ScriptWord t = dialog_first_text(ctx.dialog); t; t = text_next(t))
        ctx.labels.push_back(DialogLabel{t, rec_number(t, TXT_X), rec_number(t, TXT_Y), rec_number(t, TXT_W),
                                         rec_number(t, TXT_H), label_height(t)});
}

void size_buttons(DialogContext& ctx)
{
    for (DialogButton& b : ctx.buttons) {
        const int edge = rec_number(b.obj, BTN_BORDER) ? 2 * DIALOG_EDGE : 0;
        b.place.w = b.art.width + edge;
        b.place.h = artwork_height(b.art) + edge;
    }
}

// Steps 7 to 10: fit the window, visibility, layout, title.
void fit_and_layout(DialogContext& ctx)
{
    if (artwork_loaded(ctx.backdrop))
        ctx.client_w = ctx.backdrop.width, ctx.client_h = artwork_height(ctx.backdrop);
    const plat::DisplayMode screen = launcher_display().desktop();
    dialog_window_place(screen.width, screen.height, ctx.client_w, ctx.client_h, &ctx.window_x, &ctx.window_y);

    std::vector<LayoutButton> places;
    for (DialogButton& b : ctx.buttons) {
        b.place.visible = rec_number(b.obj, BTN_VISIBLE) != 0;
        b.place.border = rec_number(b.obj, BTN_BORDER) != 0;
        b.place.x = rec_number(b.obj, BTN_X);
        b.place.y = rec_number(b.obj, BTN_Y);
        places.push_back(b.place);
    }
    ctx.logo_place.present = artwork_loaded(ctx.logo);
    ctx.logo_place.w = ctx.logo.width;
    ctx.logo_place.h = artwork_height(ctx.logo);
    const int layout = rec_number(ctx.dialog, DLG_LAYOUT);
    layout_dialog(layout, LayoutRect{0, 0, ctx.client_w, ctx.client_h}, places, ctx.logo_place);
    for (size_t i = 0; i < ctx.buttons.size(); ++i) {
        DialogButton& b = ctx.buttons[i];
        b.place = places[i];
        if (layout >= LAYOUT_TOP && layout <= LAYOUT_RIGHT && b.place.visible) {
            rec_set_number(b.obj, BTN_X, b.place.x);
            rec_set_number(b.obj, BTN_Y, b.place.y);
        }
    }
    ctx.title = rec_text(ctx.dialog, DLG_CAPTION);
    ctx.dirty = true;
}

void start_countdown(DialogContext& ctx)
{
    ctx.countdown.start(rec_number(ctx.dialog, DLG_TIMEOUT));
    ctx.next_tick = ctx.countdown.running() ? launcher_clock().now_ms() + 1000 : UINT64_MAX;
}

void open_window(DialogContext& ctx)
{
    ctx.window = lwin_open(launcher_display(), ctx.client_w, ctx.client_h, false, ctx.title);
    ctx.dirty = true;
}

// Creation steps 1 to 11; false when the dialog ended on missing artwork.
bool create_dialog(DialogContext& ctx)
{
    dialog_set_shown_flag(ctx.dialog, true);
    ctx.titlebar = rec_number(ctx.dialog, DLG_TITLEBAR) != 0;
    load_all_artwork(ctx);
    if (!artwork_loaded(ctx.backdrop)) {
        ctx.artwork_failed = true;
        end_dialog(ctx, DIALOG_NO_BACKDROP);
        return false;
    }
    make_labels(ctx);
    for (const DialogButton& b : ctx.buttons) {
        if (!artwork_loaded(b.art)) {
            ctx.artwork_failed = true;
            end_dialog(ctx, DIALOG_NO_BUTTON_ART);
            return false;
        }
    }
    size_buttons(ctx);
    ctx.focus = -1;
    for (size_t i = 0; i < ctx.buttons.size() && ctx.focus < 0; ++i)
        if (rec_number(ctx.buttons[i].obj, BTN_VISIBLE))
            ctx.focus = int(i);
    fit_and_layout(ctx);
    if (rec_number(ctx.dialog, DLG_TIMEOUT) != 0)
        start_countdown(ctx);
    open_window(ctx);
    return true;
}

int button_at(const DialogContext& ctx, int x, int y)
{
    for (size_t i = 0; i < ctx.buttons.size(); ++i) {
        const LayoutButton& p = ctx.buttons[i].place;
        if (p.visible && x >= p.left && y >= p.top && x < p.left + p.w && y < p.top + p.h)
            return int(i);
    }
    return -1;
}

int label_at(const DialogContext& ctx, int x, int y)
{
    for (size_t i = 0; i < ctx.labels.size(); ++i) {
        const DialogLabel& l = ctx.labels[i];
        if (rec_number(l.obj, TXT_VISIBLE) && x >= l.x && y >= l.y && x < l.x + l.w && y < l.y + l.h)
            return int(i);
    }
    return -1;
}

// A button command: run the action inside, or end with the identifier.
void button_command(DialogContext& ctx, int id)
{
    if (id == DIALOG_DEFAULT_ID)
        id = ctx.focus >= 0 ? rec_number(ctx.buttons[size_t(ctx.focus)].obj, BTN_ID) : 0;
    if (id < DIALOG_FIRST_ID)
        return;
    if (!ctx.actions_inside) {
        end_dialog(ctx, id);
        return;
    }
    for (const DialogButton& b : ctx.buttons) {
        if (rec_number(b.obj, BTN_ID) == id) {
            run(rec_script(b.obj, BTN_ACTION));
            break;
        }
    }
    ctx.dirty = true;   // the action may have changed labels
}

void move_focus(DialogContext& ctx, int step)
{
    const int n = int(ctx.buttons.size());
    for (int i = 1; i <= n; ++i) {
        const int k = ((ctx.focus < 0 ? 0 : ctx.focus) + step * i % n + n) % n;
        if (ctx.buttons[size_t(k)].place.visible) {
            ctx.focus = k;
            ctx.dirty = true;
            return;
        }
    }
}

void mouse_move(DialogContext& ctx, int x, int y)
{
    const int b = button_at(ctx, x, y);
    const int l = b < 0 ? label_at(ctx, x, y) : -1;
    ctx.cursor = b >= 0 ? ctx.buttons[size_t(b)].cursor : 0;
    ctx.tip.clear();
    if (l >= 0 && rec_number(ctx.labels[size_t(l)].obj, TXT_USE_TIP))
        ctx.tip = dialog_tooltip_text(ctx, rec_number(ctx.labels[size_t(l)].obj, TXT_ID));
    if (b < 0 && l < 0)
        ctx.countdown.touch();
}

void handle(DialogContext& ctx, const plat::WinMsg& m)
{
    using namespace plat;
    switch (m.message) {
    case WM_CLOSE:
        end_dialog(ctx, DIALOG_CLOSED);
        break;
    case WM_SYSCOMMAND:
        if ((m.wparam & 0xFFF0) == SC_CLOSE)
            end_dialog(ctx, DIALOG_CLOSED);
        break;
    case WM_MOUSEMOVE:
        mouse_move(ctx, lparam_x(m.lparam), lparam_y(m.lparam));
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        ctx.pressed = button_at(ctx, lparam_x(m.lparam), lparam_y(m.lparam));
        if (ctx.pressed >= 0)
            ctx.focus = ctx.pressed;
        ctx.dirty = true;
        break;
    case WM_LBUTTONUP: {
        const int was = ctx.pressed;
        ctx.pressed = -1;
        ctx.dirty = true;
        if (was >= 0 && button_at(ctx, lparam_x(m.lparam), lparam_y(m.lparam)) == was)
            button_command(ctx, rec_number(ctx.buttons[size_t(was)].obj, BTN_ID));
        break;
    }
    case WM_KEYDOWN:
        if (m.wparam == VK_RETURN)
            button_command(ctx, DIALOG_DEFAULT_ID);
        else if (m.wparam == VK_SPACE && ctx.focus >= 0)
            button_command(ctx, rec_number(ctx.buttons[size_t(ctx.focus)].obj, BTN_ID));
        else if (m.wparam == VK_TAB || m.wparam == VK_RIGHT || m.wparam == VK_DOWN)
            move_focus(ctx, launcher_display().input().keydown(0x2A) ? -1 : 1);
        else if (m.wparam == VK_LEFT || m.wparam == VK_UP)
            move_focus(ctx, -1);
        break;
    case DIALOG_REFRESH_MSG:
        dialog_refresh(ctx.dialog);
        break;
    default:
        break;
    }
}

void draw_edge(SoftFrame& f, int x, int y, int w, int h, bool sunken)
{
    const uint32_t tl = sunken ? SHADOW : LIGHT, br = sunken ? LIGHT : DARK;
    f.fill(x, y, w, 1, tl);
    f.fill(x, y, 1, h, tl);
    f.fill(x, y + h - 1, w, 1, br);
    f.fill(x + w - 1, y, 1, h, br);
}

void draw_image(SoftFrame& f, const ArtworkImage& img, int x0, int y0)
{
    const int h = artwork_height(img);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < img.width; ++x)
            f.put(x0 + x, y0 + y, artwork_pixel(img, x, y));
}

// The modal loop; returns when the dialog ended.
void modal_loop(DialogContext& ctx)
{
    plat::Display& d = launcher_display();
    LauncherClock& clock = launcher_clock();
    while (!ctx.ended) {
        if (d.window() != ctx.window)   // a nested window took the display
            open_window(ctx);
        if (ctx.dirty && !ctx.hidden && !ctx.minimised) {
            dialog_draw(ctx);
            lwin_present(d, ctx.frame);
            ctx.dirty = false;
        }
        plat::WinMsg m;
        if (lwin_wait(d, clock, ctx.next_tick, m)) {
            if (m.window == 0 || m.window == ctx.window)
                handle(ctx, m);
            continue;
        }
        // The one-second timer.
        ctx.next_tick += 1000;
        if (ctx.countdown.tick())
            end_dialog(ctx, DIALOG_EXPIRED);
    }
}

} // namespace

void dialog_set_debug(bool on) { g_debug = on; }

DialogContext* dialog_context(ScriptWord dialog)
{
    auto it = g_shown.find(dialog);
    return it == g_shown.end() ? nullptr : it->second;
}

std::string dialog_tooltip_text(const DialogContext& ctx, int id)
{
    for (const DialogLabel& l : ctx.labels)
        if (rec_number(l.obj, TXT_ID) == id)
            return rec_text(l.obj, TXT_TEXT);
    return "Unknown tool";
}

void dialog_draw(DialogContext& ctx)
{
    SoftFrame& f = ctx.frame;
    f.resize(ctx.client_w, ctx.client_h, FACE);
    draw_image(f, ctx.backdrop, 0, 0);
    if (ctx.logo_place.present)
        draw_image(f, ctx.logo, ctx.logo_place.left, ctx.logo_place.top);
    for (const DialogLabel& l : ctx.labels) {
        if (!rec_number(l.obj, TXT_VISIBLE))
            continue;
        if (!rec_number(l.obj, TXT_TRANSPARENT))
            f.fill(l.x, l.y, l.w, l.h, FACE);
        lwin_text(f, rec_text(l.obj, TXT_TEXT), l.x, l.y, l.w, l.h, l.cell_h, rec_number(l.obj, TXT_JUSTIFY),
                  colorref_rgb(uint32_t(rec_number(l.obj, TXT_COLOR))));
    }
    for (size_t i = 0; i < ctx.buttons.size(); ++i) {
        const DialogButton& b = ctx.buttons[i];
        const LayoutButton& p = b.place;
        if (!p.visible)
            continue;
        const int edge = p.border ? DIALOG_EDGE : 0;
        draw_image(f, b.art, p.left + edge, p.top + edge);
        if (!p.border)
            continue;
        draw_edge(f, p.left, p.top, p.w, p.h, ctx.pressed == int(i));
        if (ctx.focus == int(i)) {
            const int in = edge + 2;
            for (int x = p.left + in; x < p.left + p.w - in; x += 2) {
                f.put(x, p.top + in, DARK);
                f.put(x, p.top + p.h - in - 1, DARK);
            }
            for (int y = p.top + in; y < p.top + p.h - in; y += 2) {
                f.put(p.left + in, y, DARK);
                f.put(p.left + p.w - in - 1, y, DARK);
            }
        }
    }
}

int dialog_display(ScriptWord dialog, int actions_inside, ScriptMachine* machine)
{
    run(rec_script(dialog, DLG_STARTUP));
    DialogContext ctx;
    ctx.dialog = dialog;
    ctx.actions_inside = actions_inside != 0;
    g_shown[dialog] = &ctx;
    if (create_dialog(ctx))
        modal_loop(ctx);
    // Destruction: bitmaps go with the context; the window closes.
    if (ctx.window && launcher_display().window() == ctx.window)
        launcher_display().closewindow();
    g_shown.erase(dialog);
    dialog_set_shown_flag(dialog, false);

    const int result = ctx.result;
    rec_set_number(dialog, DLG_RESULT, result);
    if (ctx.artwork_failed) {
        if (g_debug)
            plat::messagebox(result == DIALOG_NO_BACKDROP ? "You must specify backdrop artwork!"
                                                          : "You must specify button artwork!",
                             "Autorun Error!", plat::MB_OK | plat::MB_ICONHAND);
        if (machine)
            machine->running = 0;
        return -1;
    }
    if (result == DIALOG_EXPIRED) {
        run(rec_script(dialog, DLG_EXPIRED));
        run(rec_script(dialog, DLG_SHUTDOWN));
        return result;
    }
    if (!ctx.actions_inside) {
        for (ScriptWord b = dialog_first_button(dialog); b; b = button_next(b)) {
            if (rec_number(b, BTN_ID) == result) {
                run(rec_script(b, BTN_ACTION));
                break;
            }
        }
    }
    run(rec_script(dialog, DLG_SHUTDOWN));
    return result;
}

int dialog_refresh(ScriptWord dialog)
{
    DialogContext* ctx = dialog_context(dialog);
    if (!ctx || !ctx->window)
        return 0;
    ctx->titlebar = rec_number(dialog, DLG_TITLEBAR) != 0;
    const int focus_id = ctx->focus >= 0 ? rec_number(ctx->buttons[size_t(ctx->focus)].obj, BTN_ID) : 0;
    load_all_artwork(*ctx);
    make_labels(*ctx);
    size_buttons(*ctx);
    ctx->focus = -1;
    for (size_t i = 0; i < ctx->buttons.size(); ++i)
        if (rec_number(ctx->buttons[i].obj, BTN_ID) == focus_id)
            ctx->focus = int(i);
    ctx->pressed = -1;
    fit_and_layout(*ctx);
    start_countdown(*ctx);
    if (launcher_display().window() == ctx->window && launcher_display().primary()) {
        plat::SurfaceInfo info;
        launcher_display().info(launcher_display().primary(), info);
        if (info.width != ctx->client_w || info.height != ctx->client_h)
            open_window(*ctx);
    }
    ctx->dirty = true;
    launcher_display().raise();
    return 1;
}

int dialog_end(ScriptWord dialog, int result)
{
    DialogContext* ctx = dialog_context(dialog);
    if (!ctx || !ctx->window)
        return 0;
    end_dialog(*ctx, result);
    return 1;
}

static int window_state(ScriptWord dialog, bool hidden, bool minimised)
{
    DialogContext* ctx = dialog_context(dialog);
    if (!ctx || !ctx->window)
        return 0;
    ctx->hidden = hidden;
    ctx->minimised = minimised;
    ctx->dirty = true;
    if (minimised)
        launcher_display().minimise();
    else if (!hidden)
        launcher_display().raise();
    return 1;
}

int dialog_minimize(ScriptWord dialog) { return window_state(dialog, false, true); }
int dialog_restore(ScriptWord dialog) { return window_state(dialog, false, false); }
int dialog_show(ScriptWord dialog) { return window_state(dialog, false, false); }
int dialog_hide(ScriptWord dialog) { return window_state(dialog, true, false); }
