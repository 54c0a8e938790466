// The launcher's start-up and command line.
#include "launcher/startup.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "launcher/compile.h"
#include "launcher/dlgnatives.h"
#include "launcher/filesrc.h"
#include "launcher/object.h"
#include "launcher/ossvc.h"
#include "launcher/tree.h"
#include "launcher/vm.h"
#include "launcher/vocab.h"
#include "platform/cmdline.h"
#include "platform/hostfs.h"
#include "platform/instance.h"
#include "platform/msgbox.h"
#include "platform/path.h"

namespace {

constexpr const char* INSTANCE_NAME = "VantrelLaunchMutex";
constexpr const char* DEFAULT_SCRIPT = "autorun.cfg";
constexpr const char* AUTORUN_INF = "autorun.inf";
constexpr const char* AUTORUN_TREE = "autorun.tre";
// The status of a start-up that could not load its script.
constexpr int FAILED_START = 3;
// "autorun.inf" lines are read 99 characters at a time.
constexpr int INF_LINE = 100;

constexpr const char* USAGE =
    "Usage: AUTORUN.EXE [<script_name>] [+d|-d] [+a<archive_name> ...]\n"
    "where: <script_name> is the name of a script file to execute\n"
    "       <archive_name> is the name of an archive tree file made with ZELPACK.EXE\n"
    "       '+d' turns on debug mode, '-d' turns off debug mode\n"
    "\n"
    "    Multiple archives may be added by repeating the +a<archive_name> syntax.\n"
    "The archives are searched in the order in which they are added.\n"
    "    If <script_name> is not specified, it will attempt to load AUTORUN.CFG\n"
    "    If there is a file AUTORUN.TRE in the same directory as VANTREL.EXE, it will be added as an archive\n";

bool g_debug = false;
std::vector<LauncherExitHook> g_exit_hooks;
WindowFinder g_window_finder = nullptr;

// An empty title never matches, and without a finder no window counts as present.
bool window_exists(const std::string& title)
{
    return !title.empty() && g_window_finder && g_window_finder(title);
}

// Null when the name maps to no host path or the file cannot be opened. The caller closes the
// file.
std::FILE* open_inf()
{
    std::string host = plat::hostpath(AUTORUN_INF);
    return host.empty() ? nullptr : std::fopen(host.c_str(), "r");
}

// The product is already running when a window bears a title that
// "autorun.inf" names under one of its four keys.
bool product_running()
{
    for (const char* key : {"name=", "name2=", "name3=", "name4="}) {
        // The file is opened anew for each key, so every search starts at the top and the keys may
        // stand in any order.
        std::FILE* inf = open_inf();
        if (!inf)
            continue;
        std::string title;
        bool found = autorun_title(inf, key, title);
        std::fclose(inf);
        if (found && window_exists(title))
            return true;
    }
    return false;
}

// "-n": true when the program should end here.
bool fourth_line_window_check()
{
    std::FILE* inf = open_inf();
    // Here a missing or empty file also ends the program, unlike in product_running, where it
    // counts as not running.
    if (!inf)
        return true;
    std::string title;
    bool readable = autorun_fourth_line_title(inf, title);
    std::fclose(inf);
    return !readable || window_exists(title);
}

bool has_tree_extension(const std::string& arg)
{
    // Looks from the last dot, so "art.old.tre" counts as an archive.
    std::size_t dot = arg.rfind('.');
    return dot != std::string::npos && plat::casencmp(arg.c_str() + dot, ".TRE", 4) == 0;
}

enum class Next { GO_ON, END };

// One argument, as the command line's table says.
Next handle_argument(const std::string& arg, std::string& script)
{
    if (arg[0] == '-' || arg[0] == '+') {
        // Only the first two characters choose the flag: "+aart.tre" adds "art.tre", and "-debug"
        // acts as "-d". An unknown flag is ignored.
        std::string flag = arg.substr(0, 2);
        if (flag == "-d") {
            g_debug = false;
        } else if (flag == "+d") {
            g_debug = true;
        } else if (flag == "-h") {
            plat::messagebox(USAGE, "About Autorun...", plat::MB_OK | plat::MB_ICONASTERISK | plat::MB_TASKMODAL);
            return Next::END;
        } else if (flag == "-n") {
            if (fourth_line_window_check())
                return Next::END;
        } else if (flag == "+a") {
            add_archive(arg.substr(2));
        }
        return Next::GO_ON;
    }
    // A plain argument is an archive or the script; when several scripts are named, the last one
    // wins.
    if (has_tree_extension(arg))
        add_archive(arg);
    else
        script = arg;
    return Next::GO_ON;
}

bool autorun_tree_here()
{
    // With the error code, a failed check gives false instead of throwing.
    std::error_code ec;
    std::string host = plat::hostpath(AUTORUN_TREE);
    return !host.empty() && std::filesystem::is_regular_file(host, ec);
}

// Steps after the lock and the product check; true when the script ran.
int run_launcher(const std::string& argument_text)
{
    std::string script = DEFAULT_SCRIPT;
    // Arguments are handled before the folder changes below, and "-h" or a "-n" that ends the
    // program returns before anything is bound.
    for (const std::string& arg : split_launcher_arguments(argument_text))
        if (handle_argument(arg, script) == Next::END)
            return 0;

    // Must come before the script is loaded, since compiling looks names up. The binding also adds
    // os_services_exit to the hooks run at the end.
    launcher_bind_natives();
    register_vocabulary();
    // Debug mode stays in the current folder; otherwise the program's own folder becomes the
    // current one.
    if (!g_debug && !plat::host_setcurdir(plat::programdir()))
        return FAILED_START;
    // Checked after the folder change and added last, so archives named on the command line are
    // searched before it.
    if (autorun_tree_here())
        add_archive(AUTORUN_TREE);

    const ScriptProgram* program = load_compiled_script(script);
    if (!program) {
        show_log();
        plat::messagebox("Failed to load script file", "Autorun Error!", plat::MB_OK | plat::MB_ICONHAND);
        return FAILED_START;
    }
    // The hooks run after the script has ended, so they can clean up what it left behind, such as
    // installed codecs.
    run_script(program);
    run_launcher_exit_hooks();
    return 0;
}

} // namespace

bool launcher_debug() { return g_debug; }

const ScriptProgram* load_compiled_script(const std::string& name)
{
    // The size goes along with the bytes because a vector's data has no terminating NUL.
    return load_script(name, [](const std::vector<uint8_t>& text) {
        return compile_script(reinterpret_cast<const char*>(text.data()), text.size());
    });
}

void add_launcher_exit_hook(LauncherExitHook hook)
{
    // Binding natives again (a second run, tests) must not run a hook twice.
    if (hook && std::find(g_exit_hooks.begin(), g_exit_hooks.end(), hook) == g_exit_hooks.end())
        g_exit_hooks.push_back(hook);
}

void run_launcher_exit_hooks()
{
    // Takes the list out before running it, so a hook that adds another does not disturb this
    // loop, and a second call does not run the same hooks again. They run in the order they were
    // added.
    std::vector<LauncherExitHook> hooks;
    hooks.swap(g_exit_hooks);
    for (LauncherExitHook h : hooks)
        h();
}

void set_window_finder(WindowFinder finder) { g_window_finder = finder; }

void launcher_bind_natives()
{
    bind_object_natives();
    bind_launcher_routines();
    register_os_services();
    register_dialog_natives();
}

// Splits at blanks and tabs. A quote groups words only at the start of an argument: "my
// script.cfg" in quotes is one argument, but +a"my art.tre" becomes +a"my and art.tre".
std::vector<std::string> split_launcher_arguments(const std::string& text)
{
    std::vector<std::string> args;
    std::size_t i = 0;
    auto blank = [&](std::size_t at) { return text[at] == ' ' || text[at] == '\t'; };
    while (i < text.size()) {
        if (blank(i)) {
            ++i;
            continue;
        }
        std::size_t end;
        if (text[i] == '"') {
            end = text.find('"', i + 1);
            // A quote left open takes the rest of the text. The index then lands one past the
            // size, which ends the loop.
            if (end == std::string::npos)
                end = text.size();
            args.push_back(text.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        end = i;
        while (end < text.size() && !blank(end))
            ++end;
        args.push_back(text.substr(i, end - i));
        i = end;
    }
    return args;
}

// Drops the program name, quoted or not, from the front of the command line. The blank after it
// stays, and split_launcher_arguments skips it. An unclosed quote leaves no arguments.
std::string launcher_argument_text(const std::string& line)
{
    std::size_t i = 0;
    if (!line.empty() && line[0] == '"') {
        std::size_t close = line.find('"', 1);
        i = close == std::string::npos ? line.size() : close + 1;
    } else {
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
    }
    return line.substr(i);
}

// Finds the first line that starts with the key, letter case included. The key holds its '=', so
// "name=" does not match a "name2=" line.
bool autorun_title(std::FILE* inf, const char* key, std::string& title)
{
    char line[INF_LINE];
    std::size_t keylen = std::strlen(key);
    while (std::fgets(line, sizeof line, inf)) {
        if (std::strncmp(line, key, keylen) != 0)
            continue;
        // The last character is taken off as the line end: "name=Kesto" gives "Kesto". A key with
        // nothing behind it still returns true with an empty title, which window_exists turns
        // down.
        title = line + keylen;
        if (!title.empty())
            title.pop_back();
        return true;
    }
    return false;
}

bool autorun_fourth_line_title(std::FILE* inf, std::string& title)
{
    char line[INF_LINE];
    if (!std::fgets(line, sizeof line, inf))
        return false;
    // In a shorter file the loop stops and the buffer still holds the last line read, which is
    // used instead. False is returned only when not even the first line can be read.
    for (int i = 0; i < 3; ++i)
        if (!std::fgets(line, sizeof line, inf))
            break;
    // A line under five characters gives an empty title, so no window matches it.
    std::size_t length = std::strlen(line);
    title = length >= 5 ? std::string(line + length - 5) : std::string();
    return true;
}

int launcher_main()
{
    // The lock is held for the whole run. A second launcher fails to get it and ends with status
    // 0.
    plat::InstanceLock* lock = plat::instance_acquire(INSTANCE_NAME);
    if (!lock)
        return 0;
    // Clears what an earlier run in the same process may have left, such as a "+d" setting.
    tree_free_all();
    g_debug = false;
    int status = 0;
    // When the product is already running, the command line is not read and the status stays 0.
    if (!product_running())
        status = run_launcher(launcher_argument_text(plat::commandline()));
    tree_free_all();
    plat::instance_release(lock);
    return status;
}
