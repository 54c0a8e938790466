// Element lists of the dialog records.
#include "launcher/dlgrec.h"

namespace {
// Hidden words of the dialog record after `titlebar`.
constexpr int DLG_FIRST_BUTTON = 48, DLG_FIRST_TEXT = 52, DLG_SHOWN = 60;
constexpr int ELEMENT_NEXT = 0;
} // namespace

ScriptWord dialog_first_button(ScriptWord dialog) { return object_word(dialog, DLG_FIRST_BUTTON); }
ScriptWord dialog_first_text(ScriptWord dialog) { return object_word(dialog, DLG_FIRST_TEXT); }
ScriptWord button_next(ScriptWord button) { return object_word(button, ELEMENT_NEXT); }
ScriptWord text_next(ScriptWord text) { return object_word(text, ELEMENT_NEXT); }
void dialog_set_shown_flag(ScriptWord dialog, bool shown) { object_word(dialog, DLG_SHOWN) = shown ? 1 : 0; }
