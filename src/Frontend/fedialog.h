// Modal dialogs: a message in a bevelled box in the middle of the screen,
// answered with one button, two (yes and no) or filled by a progress
// callback, in a front-end loop of its own.  While the front end's
// graphics are not open (the database's own calls, the tools, the tests)
// a dialog is the platform's message box: headless, the text goes to
// standard error and the default button answers, which for a two-button
// question is the second, the safe "no".
//
//     FE_initDialogs();                        // each front-end open
//     if (FE_showDialog(FE_languageString(302), 3)) ...   // 1: the first button
#pragma once

// Flags of FE_showDialog.
enum : int {
    DLG_BUTTONS = 0x3,          // 0 none, 1 or 2 one button, 3 two buttons that also take mouse clicks
    DLG_NOBUTTONROW = 0x4,      // the box 80 pixels lower
    DLG_RAWCHOICE = 0x8,        // captions exchanged, the raw choice returned
    DLG_PROGRESS = 0x10,
    DLG_SECONDFIRST = 0x20,
};

constexpr int DLG_TEXTMAX = 255;        // characters of a message kept
constexpr int DLG_MINBUTTON = 70;       // a button's least width

// The answer: 1 for the first button (unless DLG_RAWCHOICE), else 0; 1 in
// progress mode.
int FE_showDialog(const char* text, int flags);
// The same for a language string; the trace names the string's number.
int FE_showStringDialog(int string, int flags);
void FE_setDialogButtons(const char* first, const char* second);
// The captions set last ("" for any other number).
const char* FE_dialogButton(int which);
// The progress mode's callback: a percentage, or -1 to stop.
void FE_setDialogProgress(int (*callback)());

// Captions from the language strings 229 and 230, choice 0, initialised.
void FE_initDialogs();
// Marked closed (front-end close): dialogs are message boxes again.
void FE_closeDialogs();
// 1 while a drawn dialog is showing.
int FE_dialogShowing();
// The message as the box shows it (quotes stripped, cut at 255).
const char* FE_dialogText();
// The current choice (0 first button, 1 second; only its lowest bit
// counts).
int FE_dialogChoice();
void FE_setDialogChoice(int choice);

// The steps of a drawn dialog.
void FE_dialogLayout(const char* text, int flags);
void FE_dialogButtons();
void FE_dialogHide();
void FE_closeDialog();
