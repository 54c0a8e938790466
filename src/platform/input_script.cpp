// Input scripts: parsing and playing.
#include "platform/input_script.h"

#include "platform/input.h"
#include "platform/keys.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <sstream>

namespace plat {

namespace {

// The marks named so far, in order.
std::mutex marklock;
// Entries are appended and never removed, because ScriptPlayer remembers places in this list as
// plain indexes (stagemark_). Erasing or reordering would shift what those indexes mean. Reads and
// writes hold marklock, as marks may be named from another thread.
std::vector<std::string> marked;

// Thrown by the parsing helpers and caught in inputscript_parse, which puts "line N: " in front,
// so the text carries no position of its own.
struct LineError {
    std::string text;
};

// A whole number in decimal or 0x hex within lo..hi.
int64_t number(const std::string& w, int64_t lo, int64_t hi, const char* what)
{
    size_t i = 0;
    int base = 10;
    bool neg = false;
    if (i < w.size() && (w[i] == '-' || w[i] == '+'))
        neg = w[i++] == '-';
    // The prefix counts when at least one character follows it, so a bare "0x" is read as decimal
    // and rejected at the 'x'.
    if (w.size() > i + 2 && w[i] == '0' && (w[i + 1] == 'x' || w[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= w.size())
        throw LineError{std::string("bad ") + what + " '" + w + "'"};
    int64_t v = 0;
    for (; i < w.size(); ++i) {
        char c = w[i];
        int d = c >= '0' && c <= '9' ? c - '0'
              : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
              : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0)
            throw LineError{std::string("bad ") + what + " '" + w + "'"};
        v = v * base + d;
        // Checked after each digit, so v is at most 2^40 when the next digit multiplies it by 10
        // or 16, which fits 64 bits. Testing the range only at the end would let a long run of
        // digits overflow first.
        if (v > (int64_t)1 << 40)
            throw LineError{std::string(what) + " out of range: " + w};
    }
    if (neg)
        v = -v;
    if (v < lo || v > hi)
        throw LineError{std::string(what) + " out of range: " + w + " (" + std::to_string(lo) + ".." +
                        std::to_string(hi) + ")"};
    return v;
}

// A cursor over the words of one line. next() throws when the words run out, using 'what' to name
// the missing one, and end() rejects leftovers. Callers keep the references next() returns, so w
// must not change once reading has begun.
struct Words {
    std::vector<std::string> w;
    size_t i = 0;
    const std::string& next(const char* what)
    {
        if (i >= w.size())
            throw LineError{std::string("missing ") + what};
        return w[i++];
    }
    bool more() const { return i < w.size(); }
    void end()
    {
        if (more())
            throw LineError{"unexpected '" + w[i] + "'"};
    }
};

// down / up / press [hold]: pushes one or two events of 'kind' with the
// state in field 'field' (1 = b, 2 = c).
void pressing(Words& ws, ScriptEvent e, int field, std::vector<ScriptEvent>& out)
{
    const std::string& how = ws.next("down, up or press");
    auto set = [&](ScriptEvent& x, bool down) { (field == 1 ? x.b : x.c) = down; };
    if (how == "down" || how == "up") {
        ws.end();
        set(e, how == "down");
        out.push_back(e);
        return;
    }
    if (how != "press")
        throw LineError{"expected down, up or press, not '" + how + "'"};
    int64_t hold = ws.more() ? number(ws.next("hold"), 0, 3600000, "hold time") : 100;
    ws.end();
    set(e, true);
    out.push_back(e);
    // The sum is formed in 64 bits and checked before it is narrowed to the 32-bit ms. The down is
    // already in 'out' by now, but the throw makes inputscript_parse discard the whole script.
    if (e.ms + hold > SCRIPT_MAXMS)
        throw LineError{"release time out of range"};
    e.ms += (uint32_t)hold;
    set(e, false);
    // The up is stored right behind its down and reaches its place in time through the sort in
    // inputscript_parse: "100 key A press" and "150 key B down" end up as A down at 100, B down at
    // 150, A up at 200.
    out.push_back(e);
}

int axisindex(const std::string& w)
{
    // The position in this list is the axis number, so "rz" gives 5. The list must hold JOY_AXES
    // names: a larger JOY_AXES alone would leave null entries, which the comparison below cannot
    // take.
    static const char* const names[JOY_AXES] = {"x", "y", "z", "rx", "ry", "rz", "slider0", "slider1"};
    for (int i = 0; i < JOY_AXES; ++i)
        if (w == names[i])
            return i;
    return (int)number(w, 0, JOY_AXES - 1, "axis");
}

void padline(Words& ws, ScriptEvent e, InputScript& s, std::vector<ScriptEvent>& out)
{
    // Range-checked first, because the number is used as a shift count for the pad bit masks
    // below.
    e.a = number(ws.next("pad number"), 0, JOY_MAX - 1, "pad number");
    const std::string& what = ws.next("pad action");
    if (what == "connect" || what == "disconnect") {
        e.kind = what == "connect" ? SCR_PADCONNECT : SCR_PADDISCONNECT;
        // A "disconnect" line counts as well: the script then manages this pad's presence itself,
        // and start() leaves it alone.
        s.connected |= 1u << e.a;
        e.b = what == "connect" && ws.more() ? number(ws.next("buttons"), 1, JOY_BUTTONS, "button count") : 10;
        ws.end();
        out.push_back(e);
        return;
    }
    // Set even if the pad has a connect line elsewhere, before or after this one;
    // inputscript_parse clears such pads once all lines are known.
    s.autopads |= 1u << e.a;
    if (what == "button") {
        e.kind = SCR_PADBUTTON;
        e.b = number(ws.next("button"), 0, JOY_BUTTONS - 1, "button");
        pressing(ws, e, 2, out);
        return;
    }
    if (what == "axis") {
        e.kind = SCR_PADAXIS;
        e.b = axisindex(ws.next("axis"));
        e.c = number(ws.next("axis value"), JOY_AXIS_MIN, JOY_AXIS_MAX, "axis value");
    } else if (what == "pov") {
        e.kind = SCR_PADPOV;
        e.b = number(ws.next("hat"), 0, JOY_POVS - 1, "hat");
        const std::string& v = ws.next("hat value");
        e.c = (v == "centre" || v == "center") ? (int64_t)JOY_POV_CENTRED : number(v, 0, 35999, "hat value");
    } else {
        throw LineError{"unknown pad action '" + what + "'"};
    }
    ws.end();
    out.push_back(e);
}

void mouseline(Words& ws, ScriptEvent e, std::vector<ScriptEvent>& out)
{
    const std::string& what = ws.next("mouse action");
    if (what == "move") {
        e.kind = SCR_MOUSEMOVE;
        e.a = number(ws.next("x"), -32768, 32767, "x");
        e.b = number(ws.next("y"), -32768, 32767, "y");
        ws.end();
        out.push_back(e);
        return;
    }
    // The index found here becomes the button number in e.a: 0 left, 1 right, 2 middle.
    static const char* const buttons[3] = {"left", "right", "middle"};
    for (int b = 0; b < 3; ++b) {
        if (what == buttons[b]) {
            e.kind = SCR_MOUSEBUTTON;
            e.a = b;
            pressing(ws, e, 1, out);
            return;
        }
    }
    throw LineError{"unknown mouse action '" + what + "'"};
}

// Handles one line: it either changes the script's settings (gap, after) or appends one or two
// events to 'out'. Text from '#' on is cut before splitting, and a line with no words left is
// skipped.
void parseline(const std::string& line, int lineno, InputScript& s, std::vector<ScriptEvent>& out)
{
    Words ws;
    std::istringstream in(line.substr(0, line.find('#')));
    for (std::string w; in >> w;)
        ws.w.push_back(w);
    if (ws.w.empty())
        return;
    if (ws.w[0] == "gap") {
        // Steps over the word already matched above; it cannot throw, since the line has at least
        // one word.
        ws.next("");
        s.gap = (uint32_t)number(ws.next("reads"), 0, 100000, "reads");
        ws.end();
        return;
    }
    if (ws.w[0] == "after") {
        ws.next("");
        const std::string& mark = ws.next("mark");
        std::string end;
        if (ws.more()) {
            if (ws.next("") != "until")
                throw LineError{"expected 'until' after the mark"};
            end = ws.next("mark");
        }
        ws.end();
        s.marks.push_back(mark);
        // Pushed for each "after" line, with "" when there is no "until", so that marks[k - 1] and
        // ends[k - 1] both describe stage k.
        s.ends.push_back(end);
        return;
    }
    ScriptEvent e;
    e.line = lineno;
    // Events above the first "after" line get stage 0, those below the k-th get stage k. Order in
    // the file therefore matters between stages, though not within one.
    e.stage = (uint32_t)s.marks.size();
    e.ms = (uint32_t)number(ws.next("time"), 0, SCRIPT_MAXMS, "time");
    const std::string& what = ws.next("event");
    if (what == "key") {
        e.kind = SCR_KEY;
        const std::string& k = ws.next("key");
        const KeyInfo* info = key_byname(k);
        // Names are tried first, so "1" is the digit key while "28" falls through to the code and
        // gives RETURN. The size test keeps a single digit from being taken as a code.
        if (!info && !k.empty() && k[0] >= '0' && k[0] <= '9' && k.size() > 1)
            info = key_bydik((unsigned)number(k, 1, 255, "key code"));
        if (!info)
            throw LineError{"unknown key '" + k + "'"};
        e.a = info->dik;
        // Looks at the word without consuming it, so that pressing() can still read "down", "up"
        // or "press" itself.
        if (ws.more() && ws.w[ws.i] == "tap") {
            ws.next("");
            e.b = ws.more() ? number(ws.next("reads"), 1, 255, "reads") : 2;
            ws.end();
            e.kind = SCR_KEYTAP;
            out.push_back(e);
            return;
        }
        pressing(ws, e, 1, out);
    } else if (what == "pad") {
        padline(ws, e, s, out);
    } else if (what == "mouse") {
        mouseline(ws, e, out);
    } else if (what == "activate" || what == "deactivate") {
        e.kind = SCR_ACTIVATE;
        e.a = what == "activate";
        if (what == "deactivate" && ws.more()) {
            if (ws.next("") != "minimised")
                throw LineError{"expected 'minimised' after deactivate"};
            e.b = 1;
        }
        ws.end();
        out.push_back(e);
    } else if (what == "close") {
        e.kind = SCR_CLOSE;
        ws.end();
        out.push_back(e);
    } else {
        throw LineError{"unknown event '" + what + "'"};
    }
}

} // namespace

// Builds the script in a local and moves it to 'out' at the very end, so a failed parse leaves
// 'out' as it was. The first bad line stops the parse.
bool inputscript_parse(const std::string& text, InputScript& out, std::string& err)
{
    InputScript s;
    if (text.size() > SCRIPT_MAXBYTES) {
        err = "script larger than " + std::to_string(SCRIPT_MAXBYTES) + " bytes";
        return false;
    }
    if (text.find('\0') != std::string::npos) {
        err = "script holds a NUL byte (not a text file)";
        return false;
    }
    int lineno = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        // A last line without a newline ends at the end of the text; pos then lands one past the
        // size and the loop stops.
        if (eol == std::string::npos)
            eol = text.size();
        std::string line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineno;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        try {
            if (line.size() > SCRIPT_MAXLINE)
                throw LineError{"line longer than " + std::to_string(SCRIPT_MAXLINE) + " characters"};
            parseline(line, lineno, s, s.events);
            // Tested after each line, and a line adds at most two events, so the list cannot grow
            // far beyond the limit.
            if (s.events.size() > SCRIPT_MAXEVENTS)
                throw LineError{"more than " + std::to_string(SCRIPT_MAXEVENTS) + " events"};
        } catch (const LineError& e) {
            err = "line " + std::to_string(lineno) + ": " + e.text;
            return false;
        }
    }
    // Has to wait until all lines are parsed, as a pad's connect line may come after its first
    // use.
    s.autopads &= ~s.connected;
    // Stage comes before time because ms restarts with each stage. The sort must be stable: events
    // with equal stage and ms keep their line order, and a press with hold 0 keeps its down before
    // its up.
    std::stable_sort(s.events.begin(), s.events.end(),
                     [](const ScriptEvent& x, const ScriptEvent& y) {
                         return x.stage != y.stage ? x.stage < y.stage : x.ms < y.ms;
                     });
    out = std::move(s);
    return true;
}

bool inputscript_load(const std::string& path, InputScript& out, std::string& err)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        err = path + ": cannot open the input script";
        return false;
    }
    std::string text;
    char buf[65536];
    size_t n;
    // Stops soon after the text passes the limit instead of reading a huge file to its end;
    // inputscript_parse then reports the size.
    while ((n = fread(buf, 1, sizeof buf, f)) > 0 && text.size() <= SCRIPT_MAXBYTES)
        text.append(buf, n);
    bool bad = ferror(f) != 0;
    fclose(f);
    if (bad) {
        err = path + ": cannot read the input script";
        return false;
    }
    if (!inputscript_parse(text, out, err)) {
        err = path + ": " + err;
        return false;
    }
    return true;
}

// Call before the first advance(): nothing else connects these pads, and their events may be due
// at once.
void ScriptPlayer::start(InputState& in)
{
    for (int n = 0; n < JOY_MAX; ++n) {
        if (s_.autopads & (1u << n)) {
            JoyInfo info;
            info.name = "Script pad " + std::to_string(n);
            in.joyconnect(n, info);
        }
    }
}

void inputscript_mark(const std::string& name)
{
    std::lock_guard<std::mutex> l(marklock);
    marked.push_back(name);
}

// While the next event belongs to a stage not yet begun its time is unknown, hence UINT64_MAX.
// stage_ moves on in begun(), so a mark named meanwhile shows here after the next advance().
uint64_t ScriptPlayer::nextdue() const
{
    if (done() || s_.events[next_].stage != stage_)
        return UINT64_MAX;
    return stagestart_ + s_.events[next_].ms;
}

// Moves stage_ up to the next event's stage, one mark at a time, and stops at the first mark not
// yet named. Needs an event at next_. An "after" with no events below it is still waited for, as
// its stage lies on the way.
bool ScriptPlayer::begun(uint64_t elapsed_ms)
{
    const uint32_t want = s_.events[next_].stage;
    std::lock_guard<std::mutex> l(marklock);
    while (stage_ < want) {
        const std::string& mark = s_.marks[stage_];
        size_t at = stagemark_;
        while (at < marked.size() && marked[at] != mark)
            at++;
        if (at >= marked.size())
            return false;
        stage_++;
        // The stage starts when this call notices the mark, not when it was named: noticed at
        // 5000, an event at 200 is due at 5200.
        stagestart_ = elapsed_ms;
        // The next search starts behind the mark just used, so one naming cannot begin two stages
        // that wait for the same mark.
        stagemark_ = at + 1;
    }
    return true;
}

// Looks behind the mark that began the stage, so an END named earlier does not count, and an END
// equal to the MARK has to be named again.
bool ScriptPlayer::ended()
{
    if (stage_ == 0 || s_.ends[stage_ - 1].empty())
        return false;
    std::lock_guard<std::mutex> l(marklock);
    for (size_t at = stagemark_; at < marked.size(); at++)
        if (marked[at] == s_.ends[stage_ - 1])
            return true;
    return false;
}

namespace {

void play(const ScriptEvent& e, InputState& in)
{
    int a = (int)e.a, b = (int)e.b;
    switch (e.kind) {
    case SCR_KEY: in.key((unsigned)a, b != 0); break;
    case SCR_KEYTAP: in.tap((unsigned)a, b); break;
    case SCR_PADBUTTON: in.joybutton(a, b, e.c != 0); break;
    case SCR_PADAXIS: in.joyaxis(a, b, (int)e.c); break;
    case SCR_PADPOV: in.joypov(a, b, (uint32_t)e.c); break;
    case SCR_PADCONNECT: {
        JoyInfo info;
        info.name = "Script pad " + std::to_string(a);
        info.buttons = b;
        in.joyconnect(a, info);
        break;
    }
    case SCR_PADDISCONNECT: in.joydisconnect(a); break;
    case SCR_MOUSEMOVE: {
        // The position is read before mousemove so that the relative motion can be passed along
        // with the absolute one: from 100,50 to 120,40 gives 20,-10.
        MouseState m = in.mouse();
        in.mousemove(a, b, a - m.x, b - m.y);
        break;
    }
    case SCR_MOUSEBUTTON: in.mousebutton(a, b != 0); break;
    case SCR_ACTIVATE: in.activate(a != 0, b != 0); break;
    case SCR_CLOSE: in.close(); break;
    }
}

// A let-go: played even when its stage is dropped, so nothing stays held.
bool release(const ScriptEvent& e)
{
    // A tap is absent here: its down and up come from one event, so dropping it drops both.
    return (e.kind == SCR_KEY && !e.b) || (e.kind == SCR_PADBUTTON && !e.c) || (e.kind == SCR_MOUSEBUTTON && !e.b);
}

} // namespace

// First drops what is left of an ended stage, then plays what is due. Releases played while
// dropping are not in the returned count and do not move lastreads_.
size_t ScriptPlayer::advance(uint64_t elapsed_ms, InputState& in)
{
    size_t played = 0;
    // The rest of a stage whose end came is dropped.
    for (; next_ < s_.events.size() && s_.events[next_].stage == stage_ && stage_ > 0 && ended(); ++next_)
        if (release(s_.events[next_]))
            play(s_.events[next_], in);
    // begun() must come before the time test, because it sets the stagestart_ used there.
    for (; next_ < s_.events.size() && begun(elapsed_ms) && stagestart_ + s_.events[next_].ms <= elapsed_ms;
         ++next_, ++played) {
        // With gap 3 and the last event played at read 10, the next one waits until the count is
        // 13, even if its time has come. The first event has none before it and skips the test.
        if (s_.gap && next_ > 0 && in.keyboardreads() < lastreads_ + s_.gap)
            break;
        play(s_.events[next_], in);
        lastreads_ = in.keyboardreads();
    }
    return played;
}

} // namespace plat
