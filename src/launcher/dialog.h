// The launcher's main window: a script's `dialog` shown modally with its
// backdrop, logo, bitmap buttons and labels, its layout and countdown.
// Drawn into a software frame and presented on the launcher's display;
// buttons are pressed with the mouse or keys (Tab and the arrows move the
// focus, Enter and Space press the focused button).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "launcher/artwork.h"
#include "launcher/dlgframe.h"
#include "launcher/dlglayout.h"
#include "launcher/object.h"
#include "launcher/vm.h"

// Dialog results.
enum : int {
    DIALOG_NO_BACKDROP = 0,
    DIALOG_NO_BUTTON_ART = 1,
    DIALOG_CLOSED = 2,
    DIALOG_EXPIRED = 400,
    DIALOG_FIRST_ID = 300,
    DIALOG_DEFAULT_ID = 32767,   // what Enter sends: the focused button
    DIALOG_REFRESH_MSG = 0x8001,
};

struct DialogLabel {
    TextObject* text = nullptr;
    int x = 0, y = 0, w = 0, h = 0;
    int cell_h = 11;             // text height in pixels (font size)
};

// Built by `display`, kept in the dialog's window field while it is shown.
struct DialogContext {
    DialogObject* dialog = nullptr;
    bool actions_inside = false;
    Countdown countdown;
    uint64_t next_tick = UINT64_MAX;
    LayoutLogo logo_place;
    std::vector<ButtonObject*> buttons;
    std::vector<LayoutButton> places;   // each button control's size and place
    std::vector<DialogLabel> labels;
    int client_w = 0, client_h = 0;
    int window_x = 0, window_y = 0;
    int focus = -1;              // index in buttons
    int pressed = -1;            // held down by the mouse
    bool titlebar = false;
    std::string title;
    bool hidden = false, minimised = false;
    bool ended = false;
    bool artwork_failed = false; // ended because artwork was missing, not by `end`
    int result = 0;
    uint32_t window = 0;
    int cursor = 0;              // the system cursor shown now (0: the arrow)
    std::string tip;             // the tooltip shown now
    int mouse_x = 0, mouse_y = 0;
    SoftFrame frame;
    bool dirty = true;
};

// Debug mode for tests (start-up's "+d" counts too): artwork errors are
// shown only in debug mode.
void dialog_set_debug(bool on);

// `display`: runs `startup`, shows the dialog until it ends, and returns its
// result (-1 after missing artwork, having stopped 'machine').
int dialog_display(DialogObject* dialog, int actions_inside, ScriptMachine* machine);

// The methods that need the dialog shown: 1 when done, else 0.
int dialog_refresh(DialogObject* dialog);
int dialog_end(DialogObject* dialog, int result);
int dialog_minimize(DialogObject* dialog);
int dialog_restore(DialogObject* dialog);
int dialog_show(DialogObject* dialog);
int dialog_hide(DialogObject* dialog);

// The shown dialog's context (null when it is not shown).
DialogContext* dialog_context(DialogObject* dialog);
// The tooltip text of a control id: the label's text, or "Unknown tool".
std::string dialog_tooltip_text(const DialogContext& ctx, int id);
// Draws the dialog's face into its frame.
void dialog_draw(DialogContext& ctx);
