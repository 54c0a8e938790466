// The launcher program: the single-instance lock, the running-product
// check from "autorun.inf", the command line, and loading, compiling and
// running the CD's script.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "launcher/vm.h"

// The whole program; returns its exit status (0, or 3 when the script
// could not be loaded or compiled).
int launcher_main();

// "+d" on the command line.  Artwork errors are shown only while it is on.
bool launcher_debug();

// A script file from the file sources, compiled; null when it cannot be
// loaded, fails the fetched-script check or does not compile.
const ScriptProgram* load_compiled_script(const std::string& name);

// Work for the end of the program, run once each after the script, in the
// order added (the codec removal registers itself here).
using LauncherExitHook = void (*)();
void add_launcher_exit_hook(LauncherExitHook hook);
void run_launcher_exit_hooks();

// Binds every native routine and method of the launcher's modules and
// hooks the object factory; register_vocabulary comes after.
void launcher_bind_natives();
// The routines of the launcher itself: exit, message, ask, add_archives.
void bind_launcher_routines();

// Whether a top-level window with exactly this title exists.  There is no
// list of other programs' windows to search here, so by default none is
// ever found; a host that has one can answer through this hook.
using WindowFinder = bool (*)(const std::string& title);
void set_window_finder(WindowFinder finder);

// The command line's arguments: blanks and tabs separate; an argument
// that begins with a double quote runs to the next one (without the
// quotes); any other runs to the next blank.
std::vector<std::string> split_launcher_arguments(const std::string& text);
// The text after the program name of a whole command line.
std::string launcher_argument_text(const std::string& commandline);

// The title an "autorun.inf" line gives for its key ("name=", ...): the
// rest of the first line beginning with the key, its last character (the
// line end) removed.  False when no line begins with the key.
bool autorun_title(std::FILE* inf, const char* key, std::string& title);
// "-n": the last five characters of the fourth line (or of the last line
// of a shorter file), line end included.  False when the file has no
// first line; 'title' is empty when the line is too short to give one.
bool autorun_fourth_line_title(std::FILE* inf, std::string& title);
