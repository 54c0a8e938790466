// Files and folders named by host paths (already mapped from Windows
// names): what a path is, folder listings, removal, folder creation, whole
// files read and written, the current folder and the system's version.
// The launcher's file routines, the uninstall hook and the 3D driver's
// frame dump use them.
#pragma once
#include <string>
#include <vector>

namespace plat {

enum HostKind { HOST_MISSING = 0, HOST_FILE, HOST_FOLDER, HOST_LINK, HOST_OTHER };

// What the path names.  With 'follow' a symbolic link is looked through
// (a dangling one is missing); without it a link is HOST_LINK.
HostKind host_kind(const std::string& path, bool follow);

// A folder's entries, "." and ".." left out; each kind is the entry's own
// (links are not followed).  False when the folder cannot be read.
struct HostEntry {
    std::string name;
    HostKind kind;
};
bool host_list(const std::string& folder, std::vector<HostEntry>& out);

// Removes a file or a link (never what a link points to); false for a
// folder or a failure.
bool host_remove(const std::string& path);
// Removes an empty folder.
bool host_removefolder(const std::string& path);
// Creates a folder; true when it exists afterwards.
bool host_makefolder(const std::string& path);

// A regular file's whole contents and its permission bits.
bool host_readfile(const std::string& path, std::string& data, unsigned* mode = nullptr);
// Writes a whole file through a temporary file beside it, with the given
// permission bits, renamed over the old one; with 'noreplace' an existing
// file is kept and the write fails.
bool host_writefile(const std::string& path, const std::string& data, unsigned mode, bool noreplace);

// The process's current folder ("" when it cannot be read) and changing it.
std::string host_curdir();
bool host_setcurdir(const std::string& path);

// The running system's name and release ("Linux", "6.1.0-13-amd64").
bool systemversion(std::string& name, std::string& release);

} // namespace plat
