// Message boxes.  Headless, the caption and text go to standard error and
// the box answers its default button; tests can script the answers.
#pragma once
#include <string>
#include <vector>

namespace plat {

// Button sets, icons and default-button flags, as the callers pass them.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,
    MB_ICONHAND = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONASTERISK = 0x40,
    MB_DEFBUTTON1 = 0x000,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_DEFMASK = 0xF00,
    MB_TASKMODAL = 0x2000,
    MB_SETFOREGROUND = 0x10000,
};

// Answers.
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// Shows a box and returns the button chosen.
int messagebox(const std::string& text, const std::string& caption, unsigned type);

// The buttons of a type, in order, and the one a headless box chooses.
std::vector<int> msgbox_buttons(unsigned type);
int msgbox_default(unsigned type);

// Tests: answers to give, in order, instead of the default (a scripted
// answer the box does not offer gives the default), and what was shown.
struct MsgBoxShown {
    std::string caption;
    std::string text;
    unsigned type;
    int answer;
};
void msgbox_script(const std::vector<int>& answers);
std::vector<MsgBoxShown> msgbox_history();
void msgbox_reset();
// Silences the standard-error copy (tests that expect many boxes).
void msgbox_quiet(bool quiet);

} // namespace plat
