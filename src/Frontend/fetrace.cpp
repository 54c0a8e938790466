// The front end's trace lines.
#include "Frontend/fetrace.h"

#include <cstring>
#include <set>
#include <string>

#include "Frontend/fescreen.h"
#include "cmn/createw.h"
#include "platform/framedump.h"
#include "platform/input_script.h"
#include "system/inputsvc.h"
#include "system/trace.h"

namespace {

// What was said missing on this screen.
std::set<std::string> missing;
uint64_t presented;

// Events logged before a frame is shown carry its number: with 7 presented they say 8.
// FE_traceFrame prints the count itself, so it has to run after FE_countPresented for that frame's
// checksum to say 8 too.
unsigned long long frame()
{
    return (unsigned long long)presented + 1;
}

// A name fit for one word of a line: blanks and controls become '_'.
std::string word(const char* text, size_t most)
{
    std::string s;
    for (size_t i = 0; text && text[i] && i < most; i++) {
        const unsigned char c = (unsigned char)text[i];
        s += c <= ' ' || c >= 127 ? '_' : (char)c;
    }
    // Null or empty text becomes "-", so a trace line keeps its number of words; "Are you" becomes
    // "Are_you".
    return s.empty() ? "-" : s;
}

} // namespace

void FE_traceScreen(const char* name, int enter)
{
    TRACE_line("fe frame %llu screen %s %s", frame(), word(name, 4).c_str(), enter ? "enter" : "exit");
    // An input script's "after SC02" lines wait for the screen; a linked
    // screen names it once its entry's sync point is over.
    if (enter && !svc_isnetgame())
        FE_markScreen(name);
}

void FE_markScreen(const char* name)
{
    // Cut the same way as in the trace line, so the mark equals the name printed there.
    plat::inputscript_mark(word(name, 4));
}

void FE_traceFadeOut()
{
    TRACE_line("fe frame %llu fade out", frame());
}

void FE_traceHighlight(uint32_t id)
{
    TRACE_line("fe frame %llu highlight %s", frame(), word(FE_idToName(id), 4).c_str());
}

void FE_traceDialog(const char* text, int answer)
{
    TRACE_line("fe frame %llu dialog %s answer %d", frame(), word(text, 64).c_str(), answer);
}

void FE_traceFrame(WIND* image)
{
    // Without a trace file the image is neither converted nor summed.
    if (!TRACE_file() || !image || image->bpp != 32)
        return;
    plat::Frame f;
    if (!plat::frame_convert(image->base + image->rowtable[0], (int)image->rowbytes, image->width, image->height, 32,
                             32, nullptr, f))
        return;
    TRACE_line("fe frame %llu sum %016llx", (unsigned long long)presented,
               (unsigned long long)plat::frame_checksum(f));
}

void FE_traceExit(int code)
{
    TRACE_line("fe exit %d", code);
}

void FE_tracePrepare(int mode, int home, int away)
{
    TRACE_line("fe prepare %d home %d away %d", mode, home, away);
}

void FE_traceConditions(int half, int weather, int dayornight)
{
    TRACE_line("fe conditions half %d weather %d day %d", half, weather, dayornight);
}

void FE_traceMissing(const char* what, const char* name)
{
    const std::string n = word(name, 32);
    // The trace file is tested first, so nothing is remembered while no trace is written. The
    // insert reports false for a key already there; the key holds both words, so a shape and a
    // bank of one name get a line each.
    if (!TRACE_file() || !missing.insert(std::string(what) + " " + n).second)
        return;
    TRACE_line("fe missing %s %s in %s", what, n.c_str(), word(FE_getScreen()->name, 4).c_str());
}

void FE_traceNewScreen()
{
    // Without this, something missing on two screens would be reported for the first only.
    missing.clear();
}

void FE_countPresented()
{
    presented++;
}

uint64_t FE_presentedFrames()
{
    return presented;
}

void FE_traceRecord(const char* name, int side, int played)
{
    TRACE_line("fe record user %s side %d played %d", word(name, 3).c_str(), side, played);
}

void FE_tracePanel(const char* step, const char* value)
{
    TRACE_line("fe frame %llu panel %s %s", frame(), word(step, 16).c_str(), word(value, 8).c_str());
}

void FE_traceFigures(const char* text)
{
    TRACE_line("fe frame %llu figures %s", frame(), text);
    // Its first word names the moment for an input script ("after link").
    const char* end = text ? strchr(text, ' ') : nullptr;
    // "link 3 2" marks "link", and a text without a blank is marked whole; null or empty text
    // marks nothing.
    if (text && *text)
        plat::inputscript_mark(end ? std::string(text, end) : std::string(text));
}
