// The launcher dialog: artwork, controls, layout, countdown and the modal
// loop, all on the entry thread.
#include "launcher/dialog.h"

#include "launcher/startup.h"
#include "platform/msgbox.h"

namespace {

bool g_debug = false;

constexpr uint32_t FACE = 0xC0C0C0;     // the system's 3D face
constexpr uint32_t LIGHT = 0xFFFFFF, SHADOW = 0x808080, DARK = 0x000000;
constexpr int SCREEN_DPI = 96;
constexpr int SYSTEM_FONT_PX = 11;      // "MS Sans Serif" 8 at 96 dpi

int num(ScriptWord w) { return script_number(w); }

// Only marks the end: modal_loop notices the flag once the current message is handled, and the
// window stays until destroy_dialog. A second call before then replaces the result.
void end_dialog(DialogContext& ctx, int result)
{
    ctx.ended = true;
    ctx.result = result;
}

void run(ScriptWord script)
{
    const ScriptProgram* p = script_program(script);
    if (p && !p->code.empty())
        run_script(p);
}

void free_artwork(DialogContext& ctx)
{
    artwork_free(ctx.dialog->logo_image);
    for (ButtonObject* b : ctx.buttons) {
        artwork_free(b->image);
        b->loaded_cursor = nullptr;
    }
    artwork_free(ctx.dialog->backdrop_image);   // last: the others may share its palette
}

// Step 3 of creation and of a refresh: every bitmap and cursor.
void load_all_artwork(DialogContext& ctx)
{
    // This rebuilds ctx.buttons but not ctx.places, whose entries are matched to it by index.
    // fit_and_layout must follow before anything draws or hit-tests.
    DialogObject* d = ctx.dialog;
    // Works from the old button list, so it must come before the list is cleared; a button no
    // longer linked to the dialog still has its bitmap freed.
    free_artwork(ctx);
    ctx.buttons.clear();
    for (ButtonObject* b = d->first_button; b; b = b->next)
        ctx.buttons.push_back(b);
    if (!load_artwork(word_text(d->backdrop), d->backdrop_image))
        return;   // nothing else without a backdrop
    // Logo and button bitmaps are remapped to the backdrop's palette, which is why the backdrop
    // has to load first.
    ArtworkPalette* palette = d->backdrop_image.palette;
    const char* logo = word_text(d->logo);
    if (*logo && load_artwork(logo, d->logo_image))
        artwork_remap(d->logo_image, palette);
    for (ButtonObject* b : ctx.buttons) {
        if (load_artwork(word_text(b->art), b->image))
            artwork_remap(b->image, palette);
        // System cursors (top bit) exist; the launcher has no cursor resources.
        const uint32_t cursor = uint32_t(num(b->cursor));
        // With the top bit set, the low 16 bits are kept as the cursor number: 0x80007F00 gives
        // 0x7F00. The pointer field just carries that number and must not be dereferenced.
        b->loaded_cursor = (cursor & 0x80000000u) ? reinterpret_cast<void*>(uintptr_t(cursor & 0xFFFF)) : nullptr;
    }
}

// Point sizes become pixels at 96 dpi: 12 points give 12 * 96 / 72 = 16, and a delta_size of -2
// makes that 14. A point size below 1 selects the 11 pixel default, and the result is at least 1.
int label_height(const TextObject* t)
{
    int px = SYSTEM_FONT_PX;
    if (num(t->point_size) >= 1)
        px = num(t->point_size) * SCREEN_DPI / 72;
    return std::max(px + num(t->delta_size), 1);
}

// Position, size and text height are copied here, so a script's change to them shows after a
// refresh. Text, colour, visibility and justification are read from the TextObject at each draw.
void make_labels(DialogContext& ctx)
{
    ctx.labels.clear();
    for (TextObject* t = ctx.dialog->first_text; t; t = t->next) {
        t->control = &ctx;   // set_text repaints while this is set
        ctx.labels.push_back(DialogLabel{t, num(t->x), num(t->y), num(t->w), num(t->h), label_height(t)});
    }
}

// Steps 7 to 10: fit the window, visibility, layout, title.
void fit_and_layout(DialogContext& ctx)
{
    DialogObject* d = ctx.dialog;
    // Without a loaded backdrop, as after a refresh that failed to load one, the previous client
    // size is kept.
    if (artwork_loaded(d->backdrop_image))
        ctx.client_w = artwork_width(d->backdrop_image), ctx.client_h = artwork_height(d->backdrop_image);
    const plat::DisplayMode screen = launcher_display().desktop();
    dialog_window_place(screen.width, screen.height, ctx.client_w, ctx.client_h, &ctx.window_x, &ctx.window_y);

    ctx.places.assign(ctx.buttons.size(), LayoutButton{});
    for (size_t i = 0; i < ctx.buttons.size(); ++i) {
        const ButtonObject* b = ctx.buttons[i];
        LayoutButton& p = ctx.places[i];
        p.border = num(b->border) != 0;
        // The place of a bordered button covers its bitmap plus DIALOG_EDGE on both sides.
        // dialog_draw insets the bitmap by the same amount, so the two must change together.
        const int edge = p.border ? 2 * DIALOG_EDGE : 0;
        p.w = artwork_width(b->image) + edge;
        p.h = artwork_height(b->image) + edge;
        p.visible = num(b->visible) != 0;
        p.x = num(b->x);
        p.y = num(b->y);
    }
    ctx.logo_place.present = artwork_loaded(d->logo_image);
    ctx.logo_place.w = artwork_width(d->logo_image);
    ctx.logo_place.h = artwork_height(d->logo_image);
    const int layout = num(d->layout);
    layout_dialog(layout, LayoutRect{0, 0, ctx.client_w, ctx.client_h}, ctx.places, ctx.logo_place);
    // For these layouts the computed positions are written back to the script's button objects.
    // Scripts can read them, and a later refresh under another layout starts from them. Hidden
    // buttons keep their own values.
    if (layout >= LAYOUT_TOP && layout <= LAYOUT_RIGHT) {
        for (size_t i = 0; i < ctx.buttons.size(); ++i) {
            if (!ctx.places[i].visible)
                continue;
            ctx.buttons[i]->x = number_word(ctx.places[i].x);
            ctx.buttons[i]->y = number_word(ctx.places[i].y);
        }
    }
    ctx.title = word_text(d->caption);
    ctx.dirty = true;
}

void start_countdown(DialogContext& ctx)
{
    ctx.countdown.start(num(ctx.dialog->timeout));
    // UINT64_MAX means no deadline, and lwin_wait then returns only for messages.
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
    DialogObject* d = ctx.dialog;
    // Published before the window exists so that dialog_context can find the dialog. Methods such
    // as dialog_refresh also test ctx->window, which is still 0 here, and so return 0 until
    // open_window has run.
    d->window = &ctx;
    d->shown = 1;
    ctx.titlebar = num(d->titlebar) != 0;
    load_all_artwork(ctx);
    if (!artwork_loaded(d->backdrop_image)) {
        ctx.artwork_failed = true;
        end_dialog(ctx, DIALOG_NO_BACKDROP);
        return false;
    }
    make_labels(ctx);
    for (const ButtonObject* b : ctx.buttons) {
        if (!artwork_loaded(b->image)) {
            ctx.artwork_failed = true;
            end_dialog(ctx, DIALOG_NO_BUTTON_ART);
            return false;
        }
    }
    fit_and_layout(ctx);
    // Focus starts on the first visible button and stays -1 if there is none. It needs the places
    // that fit_and_layout has just filled.
    for (size_t i = 0; i < ctx.buttons.size() && ctx.focus < 0; ++i)
        if (ctx.places[i].visible)
            ctx.focus = int(i);
    if (num(d->timeout) != 0)
        start_countdown(ctx);
    open_window(ctx);
    return true;
}

// The right and bottom edges are exclusive, so buttons that touch share no pixel. Where visible
// buttons overlap, the first in the script's order wins.
int button_at(const DialogContext& ctx, int x, int y)
{
    for (size_t i = 0; i < ctx.places.size(); ++i) {
        const LayoutButton& p = ctx.places[i];
        if (p.visible && x >= p.left && y >= p.top && x < p.left + p.w && y < p.top + p.h)
            return int(i);
    }
    return -1;
}

int label_at(const DialogContext& ctx, int x, int y)
{
    for (size_t i = 0; i < ctx.labels.size(); ++i) {
        const DialogLabel& l = ctx.labels[i];
        if (num(l.text->visible) && x >= l.x && y >= l.y && x < l.x + l.w && y < l.y + l.h)
            return int(i);
    }
    return -1;
}

// A button command: run the action inside, or end with the identifier.
void button_command(DialogContext& ctx, int id)
{
    // Enter stands for the focused button. With no focus the identifier becomes 0, which is below
    // DIALOG_FIRST_ID and is therefore ignored.
    if (id == DIALOG_DEFAULT_ID)
        id = ctx.focus >= 0 ? num(ctx.buttons[size_t(ctx.focus)]->id) : 0;
    if (id < DIALOG_FIRST_ID)
        return;
    // In this mode the identifier becomes the dialog's result, and dialog_display looks up and
    // runs the action after the window has closed.
    if (!ctx.actions_inside) {
        end_dialog(ctx, id);
        return;
    }
    for (const ButtonObject* b : ctx.buttons) {
        if (num(b->id) == id) {
            // The loop must be left right after this call: a refresh inside the action rebuilds
            // ctx.buttons and invalidates the loop's iterator.
            run(b->action);   // may refresh or end the dialog
            break;
        }
    }
    ctx.dirty = true;
}

// Tries the buttons one after another in the direction of step, skipping hidden ones and wrapping
// round. The last try is the starting button itself, so a lone visible button keeps the focus.
// With no buttons the loop does not run, which also avoids the division by zero.
void move_focus(DialogContext& ctx, int step)
{
    const int n = int(ctx.buttons.size());
    for (int i = 1; i <= n; ++i) {
        // The remainder can be negative, so n is added before the final one: with 4 buttons, focus
        // 0 and step -1, the first try is (0 - 1 + 4) % 4 = 3.
        const int k = ((ctx.focus < 0 ? 0 : ctx.focus) + (step * i) % n + n) % n;
        if (ctx.places[size_t(k)].visible) {
            ctx.focus = k;
            ctx.dirty = true;
            return;
        }
    }
}

void mouse_move(DialogContext& ctx, int x, int y)
{
    const int b = button_at(ctx, x, y);
    // Buttons cover labels: a label under a button gets no tooltip.
    const int l = b < 0 ? label_at(ctx, x, y) : -1;
    ctx.cursor = b >= 0 ? int(reinterpret_cast<uintptr_t>(ctx.buttons[size_t(b)]->loaded_cursor)) : 0;
    const std::string old_tip = ctx.tip;
    ctx.tip.clear();
    if (l >= 0 && num(ctx.labels[size_t(l)].text->use_tip))
        ctx.tip = dialog_tooltip_text(ctx, num(ctx.labels[size_t(l)].text->id));
    // The tooltip follows the mouse, so each move repaints while one is shown, and once more when
    // it disappears.
    if (!ctx.tip.empty() || !old_tip.empty())
        ctx.dirty = true;
    ctx.mouse_x = x, ctx.mouse_y = y;
    // Moves over a button or label do not reach the countdown.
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
        // Windows uses the low four bits of this value internally, so they are masked off: 0xF063
        // still matches SC_CLOSE, 0xF060.
        if ((m.wparam & 0xFFF0) == SC_CLOSE)
            end_dialog(ctx, DIALOG_CLOSED);
        break;
    case WM_MOUSEMOVE:
        mouse_move(ctx, lparam_x(m.lparam), lparam_y(m.lparam));
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A press outside the buttons gives -1 and leaves the focus where it was.
        ctx.pressed = button_at(ctx, lparam_x(m.lparam), lparam_y(m.lparam));
        if (ctx.pressed >= 0)
            ctx.focus = ctx.pressed;
        ctx.dirty = true;
        break;
    case WM_LBUTTONUP: {
        const int was = ctx.pressed;
        // Cleared before the command runs, because its action may repaint through text_changed and
        // the button must then be drawn raised.
        ctx.pressed = -1;
        ctx.dirty = true;
        // A press counts only when released over the same button, so dragging off cancels it. A
        // refresh in between resets pressed to -1 and cancels it too.
        if (was >= 0 && button_at(ctx, lparam_x(m.lparam), lparam_y(m.lparam)) == was)
            button_command(ctx, num(ctx.buttons[size_t(was)]->id));
        break;
    }
    case WM_KEYDOWN:
        if (m.wparam == VK_RETURN)
            button_command(ctx, DIALOG_DEFAULT_ID);
        else if (m.wparam == VK_SPACE && ctx.focus >= 0)
            button_command(ctx, num(ctx.buttons[size_t(ctx.focus)]->id));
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

// The bottom and right lines are drawn last, so the top-right and bottom-left corner pixels take
// their colour.
void draw_edge(SoftFrame& f, int x, int y, int w, int h, bool sunken)
{
    const uint32_t tl = sunken ? SHADOW : LIGHT, br = sunken ? LIGHT : DARK;
    f.fill(x, y, w, 1, tl);
    f.fill(x, y, 1, h, tl);
    f.fill(x, y + h - 1, w, 1, br);
    f.fill(x + w - 1, y, 1, h, br);
}

// Plots every second pixel of a rectangle lying DIALOG_EDGE + 2 pixels inside the button. On a
// button too small for it the loops draw nothing.
void draw_focus(SoftFrame& f, const LayoutButton& p)
{
    const int in = DIALOG_EDGE + 2;
    for (int x = p.left + in; x < p.left + p.w - in; x += 2) {
        f.put(x, p.top + in, DARK);
        f.put(x, p.top + p.h - in - 1, DARK);
    }
    for (int y = p.top + in; y < p.top + p.h - in; y += 2) {
        f.put(p.left + in, y, DARK);
        f.put(p.left + p.w - in - 1, y, DARK);
    }
}

// The tooltip under the mouse, always shown while it is over a label.
void draw_tip(DialogContext& ctx)
{
    constexpr uint32_t TIP_BACK = 0xFFFFE1;
    constexpr int TIP_PX = SYSTEM_FONT_PX;
    // The 6 extra pixels are a one pixel frame and two pixels of padding on each side. Twelve
    // characters at 8 pixels each give w = 102.
    const int w = lwin_text_width(ctx.tip, TIP_PX) + 6, h = TIP_PX + 6;
    // Kept inside the right and bottom edges: with a client width of 640, w = 102 and the mouse at
    // 600, the box starts at 538.
    const int x = std::min(ctx.mouse_x, ctx.client_w - w), y = std::min(ctx.mouse_y + 20, ctx.client_h - h);
    ctx.frame.fill(x, y, w, h, DARK);
    ctx.frame.fill(x + 1, y + 1, w - 2, h - 2, TIP_BACK);
    lwin_text(ctx.frame, ctx.tip, x + 3, y + 3, w - 6, TIP_PX, TIP_PX, 0, DARK);
}

void draw_image(SoftFrame& f, const ArtworkImage& img, int x0, int y0)
{
    const int w = artwork_width(img), h = artwork_height(img);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f.put(x0 + x, y0 + y, artwork_pixel(img, x, y));
}

void present(DialogContext& ctx)
{
    // dirty stays set here, so the drawing is made up for once the dialog is visible again.
    if (ctx.hidden || ctx.minimised)
        return;
    dialog_draw(ctx);
    lwin_present(launcher_display(), ctx.frame);
    ctx.dirty = false;
}

// A shown label's text changed: repaint at once.
void text_changed(TextObject* t)
{
    auto* ctx = static_cast<DialogContext*>(t->control);
    if (ctx && ctx->window && launcher_display().window() == ctx->window)
        present(*ctx);
}

// The modal loop; returns when the dialog ended.
void modal_loop(DialogContext& ctx)
{
    plat::Display& d = launcher_display();
    LauncherClock& clock = launcher_clock();
    while (!ctx.ended) {
        // The display holds one window, so after a nested dialog this one must be reopened before
        // it can draw. open_window sets dirty, and the repaint follows just below.
        if (d.window() != ctx.window)   // a nested window took the display
            open_window(ctx);
        if (ctx.dirty)
            present(ctx);
        plat::WinMsg m;
        if (lwin_wait(d, clock, ctx.next_tick, m)) {
            // Messages for another window, such as a closed nested dialog's, are dropped.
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

// Destruction: bitmaps and labels let go, the window closes.
void destroy_dialog(DialogContext& ctx)
{
    free_artwork(ctx);
    for (TextObject* t = ctx.dialog->first_text; t; t = t->next)
        t->control = nullptr;
    // Closes the window only if it is still this dialog's.
    if (ctx.window && launcher_display().window() == ctx.window)
        launcher_display().closewindow();
    ctx.dialog->window = nullptr;
    ctx.dialog->shown = 0;
}

} // namespace

void dialog_set_debug(bool on) { g_debug = on; }

DialogContext* dialog_context(DialogObject* dialog)
{
    return dialog && dialog->shown ? static_cast<DialogContext*>(dialog->window) : nullptr;
}

std::string dialog_tooltip_text(const DialogContext& ctx, int id)
{
    for (const DialogLabel& l : ctx.labels)
        if (num(l.text->id) == id)
            return word_text(l.text->text);
    return "Unknown tool";
}

// Paints back to front: backdrop, logo, labels, buttons, then the tooltip. Labels and buttons are
// skipped when hidden, and an opaque label first fills its box with the face colour.
void dialog_draw(DialogContext& ctx)
{
    SoftFrame& f = ctx.frame;
    f.resize(ctx.client_w, ctx.client_h, FACE);
    draw_image(f, ctx.dialog->backdrop_image, 0, 0);
    if (ctx.logo_place.present)
        draw_image(f, ctx.dialog->logo_image, ctx.logo_place.left, ctx.logo_place.top);
    for (const DialogLabel& l : ctx.labels) {
        const TextObject* t = l.text;
        if (!num(t->visible))
            continue;
        if (!num(t->transparent))
            f.fill(l.x, l.y, l.w, l.h, FACE);
        lwin_text(f, word_text(t->text), l.x, l.y, l.w, l.h, l.cell_h, num(t->justify),
                  colorref_rgb(uint32_t(num(t->color))));
    }
    for (size_t i = 0; i < ctx.buttons.size(); ++i) {
        const LayoutButton& p = ctx.places[i];
        if (!p.visible)
            continue;
        const int edge = p.border ? DIALOG_EDGE : 0;
        draw_image(f, ctx.buttons[i]->image, p.left + edge, p.top + edge);
        // A button without a border shows neither the pressed edge nor the focus rectangle.
        if (!p.border)
            continue;
        draw_edge(f, p.left, p.top, p.w, p.h, ctx.pressed == int(i));
        if (ctx.focus == int(i))
            draw_focus(f, p);
    }
    if (!ctx.tip.empty())
        draw_tip(ctx);
}

// Order matters: the startup script runs before the artwork is read, so it can still set the
// dialog's fields. Button actions left for afterwards, and the expired and shutdown scripts, run
// when the window is already gone.
int dialog_display(DialogObject* dialog, int actions_inside, ScriptMachine* machine)
{
    set_text_control_update(text_changed);
    run(dialog->startup);
    DialogContext ctx;
    ctx.dialog = dialog;
    ctx.actions_inside = actions_inside != 0;
    if (create_dialog(ctx))
        modal_loop(ctx);
    destroy_dialog(ctx);

    const int result = ctx.result;
    // On missing artwork this field holds 0 or 1, although the function returns -1.
    dialog->result = number_word(result);
    if (ctx.artwork_failed) {
        if (g_debug || launcher_debug())
            plat::messagebox(result == DIALOG_NO_BACKDROP ? "You must specify backdrop artwork!"
                                                          : "You must specify button artwork!",
                             "Autorun Error!", plat::MB_OK | plat::MB_ICONHAND);
        // Stops the calling script. The shutdown script is not run on this path.
        if (machine)
            machine->running = 0;
        return -1;
    }
    if (result == DIALOG_EXPIRED) {
        run(dialog->expired);
        run(dialog->shutdown);
        return result;
    }
    // A result that matches no button identifier, such as DIALOG_CLOSED, normally runs no action.
    // With duplicate identifiers the first button is used.
    if (!ctx.actions_inside) {
        for (ButtonObject* b = dialog->first_button; b; b = b->next) {
            if (num(b->id) == result) {
                run(b->action);
                break;
            }
        }
    }
    run(dialog->shutdown);
    return result;
}

int dialog_refresh(DialogObject* dialog)
{
    DialogContext* ctx = dialog_context(dialog);
    if (!ctx || !ctx->window)
        return 0;
    ctx->titlebar = num(dialog->titlebar) != 0;
    // Remembered by pointer because indices may shift when the list is rebuilt. If the button is
    // gone, the focus becomes -1.
    const ButtonObject* focused = ctx->focus >= 0 ? ctx->buttons[size_t(ctx->focus)] : nullptr;
    const int old_w = ctx->client_w, old_h = ctx->client_h;
    load_all_artwork(*ctx);
    make_labels(*ctx);
    fit_and_layout(*ctx);
    ctx->focus = -1;
    for (size_t i = 0; i < ctx->buttons.size(); ++i)
        if (ctx->buttons[i] == focused)
            ctx->focus = int(i);
    // The old index refers to the previous list, so a press in progress is forgotten.
    ctx->pressed = -1;
    // A refresh starts the countdown again from the dialog's current timeout.
    start_countdown(*ctx);
    // The window is reopened only for a new size; otherwise the repaint is enough.
    if (ctx->client_w != old_w || ctx->client_h != old_h)
        open_window(*ctx);
    ctx->dirty = true;
    launcher_display().raise();
    return 1;
}

int dialog_end(DialogObject* dialog, int result)
{
    DialogContext* ctx = dialog_context(dialog);
    if (!ctx || !ctx->window)
        return 0;
    end_dialog(*ctx, result);
    return 1;
}

// Each call sets both flags, so minimising a hidden dialog clears hidden, and restore and show do
// the same thing. Hiding makes no display call: present merely stops drawing.
static int window_state(DialogObject* dialog, bool hidden, bool minimised)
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

int dialog_minimize(DialogObject* dialog) { return window_state(dialog, false, true); }
int dialog_restore(DialogObject* dialog) { return window_state(dialog, false, false); }
int dialog_show(DialogObject* dialog) { return window_state(dialog, false, false); }
int dialog_hide(DialogObject* dialog) { return window_state(dialog, true, false); }
