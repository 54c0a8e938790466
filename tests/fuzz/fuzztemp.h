// A fresh folder for a fuzz target's files ("$TMPDIR/NAME-XXXXXX", else under /tmp),
// removed with everything in it when the process exits; a crash leaves it
// to be looked at.  "" when it could not be made.
#pragma once
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

inline std::string fuzztempdir(const char* name)
{
    struct Made {
        std::string path;
        ~Made()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static std::vector<std::unique_ptr<Made>> made;
    const char* tmp = getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + "-XXXXXX";
    if (!mkdtemp(dir.data()))
        return "";
    made.push_back(std::make_unique<Made>());
    made.back()->path = dir;
    return dir;
}

// Writes 'size' bytes as the file 'path'.  A plain file of that one name
// is written over in place and cut to the new size after, since a file cut
// to nothing and written again is flushed to the disk when it is closed
// (ext4 does, against lost renames), which was most of the time of targets
// that write an input a run.  A link is never written through: a hard link
// shares its bytes with another name (a kept input, where a folder was
// copied with links) and a symbolic link names another file, so the name
// is removed and a new file made in its place.
inline bool fuzzrewrite(const std::string& path, const void* data, size_t size)
{
    int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    bool linked = fd < 0 && errno == ELOOP;
    if (fd >= 0) {
        struct stat st;
        const bool plain = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        linked = plain && st.st_nlink > 1;
        if (!plain || linked) {
            close(fd);
            fd = -1;
        }
        if (!plain)
            return false;
    }
    if (linked)
        unlink(path.c_str());
    if (fd < 0)
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const char* p = static_cast<const char*>(data);
    bool ok = true;
    for (size_t done = 0; ok && done < size;) {
        const ssize_t n = write(fd, p + done, size - done);
        ok = n > 0;
        done += ok ? (size_t)n : 0;
    }
    ok = ok && ftruncate(fd, (off_t)size) == 0;
    return close(fd) == 0 && ok;
}

// A target that works in its own folder changes to it, but the fuzzer's
// own paths on the command line (the corpus folders, where new inputs are
// written, and the artifacts' prefix) are relative to where it started:
// called from LLVMFuzzerInitialize, before the fuzzer reads them, this
// makes them absolute, and gives the artifacts the starting folder when no
// prefix was named.
inline void fuzzabsolutepaths(int* argc, char*** argv)
{
    static const char* const PATHFLAGS[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict=",
                                            "-merge_control_file=", "-features_dir=", "-mutation_graph_file="};
    static std::vector<std::string> kept;
    static std::vector<char*> args;
    const std::filesystem::path here = std::filesystem::current_path();
    auto absolute = [&here](const std::string& p) { return !p.empty() && p[0] == '/' ? p : (here / p).string(); };
    bool prefixed = false;
    kept.clear();
    for (int i = 0; i < *argc; i++) {
        std::string a = (*argv)[i];
        if (i > 0 && !a.empty() && a[0] != '-')
            a = absolute(a);
        for (const char* flag : PATHFLAGS) {
            const size_t n = strlen(flag);
            if (a.compare(0, n, flag) == 0) {
                a = flag + absolute(a.substr(n));
                prefixed |= flag == PATHFLAGS[0];
            }
        }
        kept.push_back(a);
    }
    if (!prefixed)
        kept.push_back("-artifact_prefix=" + here.string() + "/");
    args.clear();
    for (std::string& k : kept)
        args.push_back(k.data());
    args.push_back(nullptr);
    *argc = (int)kept.size();
    *argv = args.data();
}
