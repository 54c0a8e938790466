// The dialog, button and text records as the dialog code reads them: the
// script-visible variables by their offsets, and the element lists that
// `add_buttons` and `add_texts` build.
#pragma once
#include "launcher/vocab.h"

// Variable offsets (32-bit layout).
enum : int {
    DLG_TIMEOUT = 0, DLG_LAYOUT = 4, DLG_BACKDROP = 8, DLG_LOGO = 12, DLG_CAPTION = 16,
    DLG_STARTUP = 20, DLG_SHUTDOWN = 24, DLG_EXPIRED = 28, DLG_RESULT = 32, DLG_TITLEBAR = 36,
    BTN_ART = 4, BTN_ACTION = 8, BTN_VISIBLE = 12, BTN_X = 16, BTN_Y = 20, BTN_BORDER = 24,
    BTN_CURSOR = 28, BTN_ID = 32,
    TXT_TEXT = 4, TXT_TRANSPARENT = 8, TXT_VISIBLE = 16, TXT_X = 20, TXT_Y = 24, TXT_W = 28, TXT_H = 32,
    TXT_JUSTIFY = 36, TXT_COLOR = 40, TXT_DELTA_SIZE = 44, TXT_POINT_SIZE = 48, TXT_USE_TIP = 52, TXT_ID = 56,
};

inline int rec_number(ScriptWord obj, int offset) { return script_number(object_word(obj, offset)); }
inline void rec_set_number(ScriptWord obj, int offset, int v) { object_word(obj, offset) = number_word(v); }
inline const char* rec_text(ScriptWord obj, int offset)
{
    const char* s = script_text(object_word(obj, offset));
    return s ? s : "";
}
inline const ScriptProgram* rec_script(ScriptWord obj, int offset) { return script_program(object_word(obj, offset)); }

// The element lists (0 ends a list).
ScriptWord dialog_first_button(ScriptWord dialog);
ScriptWord dialog_first_text(ScriptWord dialog);
ScriptWord button_next(ScriptWord button);
ScriptWord text_next(ScriptWord text);
// The dialog's shown flag, kept in its record.
void dialog_set_shown_flag(ScriptWord dialog, bool shown);
