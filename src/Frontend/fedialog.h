// Modal dialogs.  Until the front end draws its own, a dialog is the
// platform's message box: headless, the text goes to standard error and
// the default button answers, which for a two-button question is the
// second, the safe "no".
#pragma once

// Flags of FE_showDialog.
enum : int {
    DLG_BUTTONS = 0x3,          // 0 none, 1 or 2 one button, 3 two buttons
    DLG_NOBUTTONROW = 0x4,
    DLG_RAWCHOICE = 0x8,        // captions exchanged, the raw choice returned
    DLG_PROGRESS = 0x10,
    DLG_SECONDFIRST = 0x20,
};

// The answer: 1 for the first button (unless DLG_RAWCHOICE), else 0.
int FE_showDialog(const char* text, int flags);
void FE_setDialogButtons(const char* first, const char* second);
// The captions set last.
const char* FE_dialogButton(int which);
