// The launcher's operating-system services: running programs and waiting
// for them, the installed product's application path and uninstall command,
// the codecs, shell links, the file search, the folder browser, sounds, and
// the key, file, folder and display queries scripts use.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "launcher/vm.h"

namespace plat {
class Display;
}

// Binds every routine of this module into the vocabulary, and adds
// os_services_exit to the launcher's exit hooks.
void register_os_services();

// ---- Programs ----
enum ShowMode { SHOW_NORMAL = 0, SHOW_MINIMISED = 1, SHOW_MAXIMISED = 2 };

// Splits the command line the Windows way and starts its program (a
// Windows-style path, mapped; never a shell) with the arguments; its output
// goes to the null device, or is appended to the file KESTO_CONSOLE names.  With
// 'wait', returns when the program has ended, running the wait pump
// meanwhile, and gives its exit code.  1 started, 0 not.
int run_process(const std::string& command_line, bool wait, int show, int* exit_code = nullptr);

// The host program a command line's first argument names, and the argument
// list it gets; false when no such program exists.
bool resolve_command(const std::string& command_line, std::string& program,
                     std::vector<std::string>& argv);

// Programs started without waiting that are still running.
std::size_t unwaited_programs();

// Called every few milliseconds while a program is waited for, so a shown
// dialog keeps working (null: none).
void set_wait_pump(void (*pump)());

// ---- Registry places of the installed product ----
constexpr std::size_t COMMAND_BUFFER = 80;
// The App Paths default value / the "UnInstallString" of the install key;
// false when missing, not text, or not under COMMAND_BUFFER bytes with its
// terminator.
bool app_path_command(const std::string& install_key, std::string& command);
bool uninstall_command(const std::string& install_key, std::string& command);

// ---- Codecs ----
struct CodecState {
    void* video_library = nullptr;
    void* audio_library = nullptr;
    bool video_installed = false;
    std::uintptr_t audio_driver = 0;
    int codecs_installed = 0;   // what zov_install last answered
};
const CodecState& codec_state();

// How libraries are loaded and drivers installed (tests replace them).
struct CodecOps {
    void* (*load)(const char* name);
    void* (*symbol)(void* library, const char* name);
    void (*release)(void* library);
    bool (*install_video)(void* driver_proc);
    bool (*remove_video)();
    std::uintptr_t (*add_audio)(void* driver_proc);
    bool (*remove_audio)(std::uintptr_t driver);
};
void set_codec_ops(const CodecOps* ops);   // null: the platform's

// 1 when both codecs are installed.  What is installed already is not
// installed again.
int install_codecs();
// Removes each codec that is installed and frees both libraries; 1 when
// none is installed afterwards.
int remove_codecs();

// The launcher's exit: removes whatever codec is installed (even when the
// other failed), and frees the last sound.
void os_services_exit();

// ---- Shell links ----
// The Linux stand-in of a shell link is a text file:
//   [KestoShellLink]
//   Target=<target path as given>
//   Description=<description>
// written through a temporary file and a rename.  0 on success, else an
// error code (LINK_E_*).
enum : std::uint32_t {
    LINK_E_FAIL = 0x80004005u,          // the file could not be written
    LINK_E_INVALIDARG = 0x80070057u,    // name too long, or a line break in a field
    LINK_E_PATHNOTFOUND = 0x80030003u,  // no such drive or folder
};
constexpr std::size_t LINK_NAME_MAX = 260;   // characters with the terminator
std::uint32_t create_shell_link(const std::string& target, const std::string& link_file,
                                const std::string& description);

// ---- File search ----
// Drive-type mask bits: removable 1, fixed 2, remote 4, CD-ROM 8, RAM 16.
constexpr int FIND_FILE_MASK = 18;
// Searches each mapped drive whose type is in the mask, depth first, for a
// folder holding a file matching 'name' (and 'companion' too, unless it is
// empty); the Windows-form path of the first file found.
bool search_file(const std::string& name, const std::string& companion, std::string& result,
                 int drive_mask = FIND_FILE_MASK);

// ---- Sounds ----
struct WaveInfo {
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::size_t data_offset = 0, data_size = 0;
};
// Checks a RIFF wave file's header and chunks against its size.
bool check_wave(const std::uint8_t* data, std::size_t size, WaveInfo* info = nullptr);
// Stops and frees the current sound, then loads and "plays" the named one
// (there is no sound output here: an accepted sound is kept and ends at
// once).  True when the sound was accepted.
bool play_sound(const std::string& name, bool wait);
// The size of the sound kept (0: none).
std::size_t current_sound_size();

// ---- Queries ----
// The display whose desktop color_depth reports (null: 32 bits).
void set_os_display(plat::Display* display);
// The primary language number of the user's locale (LC_ALL, LC_MESSAGES,
// LANG): English 9, French 12, German 7, Spanish 10, Japanese 17...; the
// "C" locale is English; an unknown language is 0.
int locale_language();
// The current folder, Windows form, with a final backslash ("" on failure).
std::string current_folder();
// KESTO_WINDIR, else "C:\WINDOWS", with a final backslash.
std::string windows_folder();

// A native's text argument ("" for a null word).
inline const char* native_text(const NativeFrame& f, int i)
{
    const char* s = script_text(f.args[i]);
    return s ? s : "";
}

// Writes a text into a `string` object's own buffer and points its value at it.
void set_string_object(ScriptWord object, const std::string& text);
