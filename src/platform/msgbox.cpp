// Message boxes: headless, scripted, or SDL's.
#include "platform/msgbox.h"

#include "platform/backend.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>

#ifdef KESTO_HAVE_SDL
#include <SDL.h>
#endif

namespace plat {

// Answers message boxes and records each one. messagebox starts from the type's default button,
// lets a queued script answer override it, and opens a real SDL box only when no script entry was
// taken and the video backend is SDL. The script queue, history and quiet flag are shared between
// threads under one mutex, which is released while an SDL box is open.
static std::mutex g_lock;
static std::deque<int> g_script;
static std::vector<MsgBoxShown> g_history;
static bool g_quiet;

std::vector<int> msgbox_buttons(unsigned type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

// The default-button bits hold a zero-based index into the button list. MB_YESNO | MB_DEFBUTTON2
// is 0x104, giving index 1 and so IDNO; an index past the end, as in MB_OK | MB_DEFBUTTON3, falls
// back to the first button.
int msgbox_default(unsigned type)
{
    std::vector<int> b = msgbox_buttons(type);
    size_t i = (type & MB_DEFMASK) >> 8;
    return i < b.size() ? b[i] : b[0];
}

#ifdef KESTO_HAVE_SDL
static int sdlbox(const std::string& text, const std::string& caption, unsigned type)
{
    // Indexed by answer id, so the order must follow IDOK = 1 to IDNO = 7.
    static const char* const names[] = {"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
    std::vector<int> ids = msgbox_buttons(type);
    std::vector<SDL_MessageBoxButtonData> buttons;
    int def = msgbox_default(type);
    for (int id : ids) {
        Uint32 flags = 0;
        if (id == def)
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        // Escape needs a button that declines or the only one there is; a Yes/No box gets none.
        if (id == IDCANCEL || (ids.size() == 1))
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back({flags, id, names[id]});
    }
    unsigned icon = type & 0xF0;
    SDL_MessageBoxData box = {};
    box.flags = icon == MB_ICONHAND ? SDL_MESSAGEBOX_ERROR
              : icon == MB_ICONEXCLAMATION ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
    box.title = caption.c_str();
    box.message = text.c_str();
    box.numbuttons = (int)buttons.size();
    box.buttons = buttons.data();
    int hit = -1;
    // A failed call, or a box closed without a choice, leaves no valid id and counts as the
    // default.
    if (SDL_ShowMessageBox(&box, &hit) != 0 || hit < 0)
        return def;
    return hit;
}
#endif

int messagebox(const std::string& text, const std::string& caption, unsigned type)
{
    int answer;
    bool scripted = false;
    {
        std::lock_guard<std::mutex> l(g_lock);
        answer = msgbox_default(type);
        // Each box uses up one entry, even one it does not offer; that box then gives its default
        // and still skips SDL.
        if (!g_script.empty()) {
            int want = g_script.front();
            g_script.pop_front();
            std::vector<int> b = msgbox_buttons(type);
            if (std::find(b.begin(), b.end(), want) != b.end())
                answer = want;
            scripted = true;
        }
        if (!g_quiet)
            fprintf(stderr, "*** %s ***\n%s\n", caption.c_str(), text.c_str());
    }
#ifdef KESTO_HAVE_SDL
    if (!scripted && videobackend() == BACKEND_SDL)
        answer = sdlbox(text, caption, type);
#endif
    (void)scripted;
    std::lock_guard<std::mutex> l(g_lock);
    g_history.push_back({caption, text, type, answer});
    return answer;
}

void msgbox_script(const std::vector<int>& answers)
{
    std::lock_guard<std::mutex> l(g_lock);
    g_script.assign(answers.begin(), answers.end());
}

std::vector<MsgBoxShown> msgbox_history()
{
    std::lock_guard<std::mutex> l(g_lock);
    return g_history;
}

void msgbox_reset()
{
    std::lock_guard<std::mutex> l(g_lock);
    g_script.clear();
    g_history.clear();
    g_quiet = false;
}

void msgbox_quiet(bool quiet)
{
    std::lock_guard<std::mutex> l(g_lock);
    g_quiet = quiet;
}

} // namespace plat
