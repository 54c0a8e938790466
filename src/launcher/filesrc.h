// Where the launcher's files come from: the disk, then the archive tree
// files in the order they were added, then an "http://" address.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum FileSource { SOURCE_NONE = 0, SOURCE_DISK, SOURCE_ARCHIVE, SOURCE_HTTP };

struct LoadedFile {
    std::vector<uint8_t> data;   // the whole file, no terminator; empty: not loaded
    FileSource source = SOURCE_NONE;
};

// The first source that has the file.  An empty disk file ends the search
// (and loads nothing).
LoadedFile load_named_file(const std::string& name);

// The script text for the compiler: the file from its source, after the
// fetched-script check when it came over HTTP.  False (and 'text' empty)
// when it cannot be loaded or fails the check; the caller then reports
// "Failed to load script file" as for any script that cannot be loaded.
bool load_script_text(const std::string& name, std::vector<uint8_t>& text);

// Loads a script and compiles it: 'compile' takes the text and returns the
// program, or an empty value when compilation fails.  A script that cannot
// be loaded or fails the check gives the empty value without compiling.
// The text is freed when this returns.
template <class Compile>
auto load_script(const std::string& name, Compile&& compile) -> decltype(compile(std::vector<uint8_t>{}))
{
    std::vector<uint8_t> text;
    if (!load_script_text(name, text))
        return {};
    return compile(text);
}

// Adds an archive tree file to the search after checking the current
// drive; a drive that is not ready shows "CD-ROM Error!" and adds nothing.
// False when nothing was added.
bool add_archive(const std::string& name);
