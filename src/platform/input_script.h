// Scripted input: timed key, mouse and pad presses that a headless run plays
// as if a player pressed them (KESTO_INPUT=FILE).
//
// One event a line; '#' starts a comment; blank lines are skipped.  Every
// line starts with its time in milliseconds from the opening of the main
// window.  Lines need not be in time order; events of the same time play in
// line order.
//
//   <ms> key <KEY> down|up            KEY: a name (ESCAPE, A, F1, LSHIFT, UP,
//   <ms> key <KEY> press [<hold>]          RETURN, ...; "VK_" or "DIK_" may lead;
//   <ms> key <KEY> tap [<reads>]
//                                          a single digit is that digit's key)
//                                          or a DirectInput key code (28, 0x1C;
//                                          0x80 and above are the extended keys)
//   <ms> pad <n> button <b> down|up   n 0..15, b 0..31
//   <ms> pad <n> button <b> press [<hold>]
//   <ms> pad <n> axis <a> <value>     a: x y z rx ry rz slider0 slider1 or 0..7;
//                                          value 0..65535 (32767 is the centre)
//   <ms> pad <n> pov <p> <value>      p 0..3; value 0..35999 (hundredths of a
//                                          degree from up) or "centre"
//   <ms> pad <n> connect [<buttons>]  the pad appears (buttons 1..32, default 10)
//   <ms> pad <n> disconnect
//   <ms> mouse move <x> <y>
//   <ms> mouse left|right|middle down|up|press [<hold>]
//   <ms> activate                     the application gains the focus
//   <ms> deactivate [minimised]       ... or loses it
//   <ms> close                        the close box (WM_CLOSE)
//
//   after <MARK> [until <END>]        the lines below wait for MARK (below)
//   gap <READS>                       each later line waits for READS reads of
//                                          the keyboard since the one before
//
// "press" is a down at <ms> and an up <hold> ms later (default 100); "tap"
// a down at <ms> and an up once the game has read the keyboard <reads>
// times (default 2, at most 255), however slow the machine
// (InputState::tap).  A pad
// the script uses without a "connect" line is there from the start with 10
// buttons and two axes.
//
// Marks key presses to what the program shows rather than to the clock (a
// busy machine or a link partner makes the clock a poor guide): the program
// names moments with inputscript_mark (the front end names each screen it
// enters, "SC02").  After an "after MARK" line the times count from the
// first MARK named once the lines before it have begun to play, and not
// before those lines have all played; with "until END" those of them not
// yet played once END is named are dropped (a press tried again until the
// screen it leads to comes).  "gap" spaces the presses in the game's reads
// of the keyboard as well as in time: a busy machine reads less often, and
// a screen that holds its input for some frames holds it longer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

class InputState;

enum ScriptKind {
    SCR_KEY,          // a = key code, b = down
    SCR_PADBUTTON,    // a = pad, b = button, c = down
    SCR_PADAXIS,      // a = pad, b = axis, c = value
    SCR_PADPOV,       // a = pad, b = hat, c = value
    SCR_PADCONNECT,   // a = pad, b = buttons
    SCR_PADDISCONNECT,
    SCR_MOUSEMOVE,    // a = x, b = y
    SCR_MOUSEBUTTON,  // a = button, b = down
    SCR_ACTIVATE,     // a = active, b = minimised
    SCR_CLOSE,
    SCR_KEYTAP,       // a = key code, b = reads
};

struct ScriptEvent {
    uint32_t ms = 0;
    ScriptKind kind = SCR_CLOSE;
    int64_t a = 0, b = 0, c = 0;
    int line = 0;
    uint32_t stage = 0;   // 0, or k: timed from marks[k - 1]
};

struct InputScript {
    std::vector<ScriptEvent> events;   // in playing order
    uint32_t autopads = 0;             // bit n: pad n is used without "connect"
    uint32_t connected = 0;            // bit n: pad n has "connect" or "disconnect" lines
    std::vector<std::string> marks;    // the "after" lines' marks, in order
    std::vector<std::string> ends;     // their "until" marks ("" none)
    uint32_t gap = 0;                  // keyboard reads between two events
};

// Limits on outside scripts.
enum : size_t { SCRIPT_MAXBYTES = 16u << 20, SCRIPT_MAXEVENTS = 1u << 20, SCRIPT_MAXLINE = 1024 };
enum : uint32_t { SCRIPT_MAXMS = 0x7FFFFFFF };

// Parses a script; on a bad line, false with a message that names the line
// ("line 3: unknown key 'FOO'").
bool inputscript_parse(const std::string& text, InputScript& out, std::string& err);
// Reads and parses a file; messages start with the file's name.
bool inputscript_load(const std::string& path, InputScript& out, std::string& err);

// Names a moment for the scripts' "after" lines (any thread).
void inputscript_mark(const std::string& name);

// Plays a script into an input state as time goes by.
class ScriptPlayer {
public:
    explicit ScriptPlayer(InputScript script) : s_(std::move(script)) {}
    // Connects the pads the script uses without a "connect" line.
    void start(InputState& in);
    // Plays every event due at 'elapsed_ms'; returns how many it played.
    size_t advance(uint64_t elapsed_ms, InputState& in);
    bool done() const { return next_ >= s_.events.size(); }
    // The time of the next event, or UINT64_MAX when done (or waiting for
    // a mark).
    uint64_t nextdue() const;

private:
    // Whether the stage of the next event has begun (and when).
    bool begun(uint64_t elapsed_ms);

    InputScript s_;
    size_t next_ = 0;
    uint32_t stage_ = 0;         // the stage begun last
    uint64_t stagestart_ = 0;    // its start on the script's clock
    size_t stagemark_ = 0;       // the marks named before it began
    uint64_t lastreads_ = 0;     // the keyboard reads when an event played last
    // Whether the stage begun last has seen its "until" mark.
    bool ended();
};

} // namespace plat
