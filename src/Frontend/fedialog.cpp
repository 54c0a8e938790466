// Modal dialogs through the platform's message box.
#include "Frontend/fedialog.h"

#include <cstdio>
#include <string>

#include "platform/msgbox.h"

namespace {

std::string captions[2] = {"Yes", "No"};

} // namespace

void FE_setDialogButtons(const char* first, const char* second)
{
    captions[0] = first ? first : "";
    captions[1] = second ? second : "";
}

const char* FE_dialogButton(int which)
{
    return which == 0 || which == 1 ? captions[which].c_str() : "";
}

int FE_showDialog(const char* text, int flags)
{
    std::string t = text ? text : "";
    // A quoted text loses its first and last character.
    if (!t.empty() && t[0] == '"')
        t = t.size() >= 2 ? t.substr(1, t.size() - 2) : std::string();
    if (flags & DLG_PROGRESS)
        return 1;
    int choice = 0;
    if ((flags & DLG_BUTTONS) == 3) {
        int answer = plat::messagebox(t, "Kesto", plat::MB_YESNO | plat::MB_DEFBUTTON2);
        choice = answer == plat::IDYES ? 0 : 1;
    } else {
        plat::messagebox(t, "Kesto", plat::MB_OK);
    }
    return (flags & DLG_RAWCHOICE) ? (choice & 1) : (~choice & 1);
}
