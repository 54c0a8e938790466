// The launcher's file sources.
#include "launcher/filesrc.h"

#include "launcher/http.h"
#include "launcher/tree.h"
#include "launcher/trust.h"
#include "platform/curdir.h"
#include "platform/msgbox.h"
#include "platform/path.h"

#include <cstdio>
#include <filesystem>

namespace {

// Disk: true when the name opened and read whole ('data' empty for an
// empty file).
bool from_disk(const std::string& name, std::vector<uint8_t>& data)
{
    std::string host = plat::hostpath(name);
    std::error_code ec;
    // The error_code overload reports a missing file as false instead of throwing. Directories are
    // turned away here because fopen can open one for reading on some systems.
    if (host.empty() || !std::filesystem::is_regular_file(host, ec))
        return false;
    FILE* f = fopen(host.c_str(), "rb");
    if (!f)
        return false;
    bool ok = fseeko(f, 0, SEEK_END) == 0;
    // A failed seek gives -1 as well, so the size test below covers both calls.
    off_t size = ok ? ftello(f) : -1;
    ok = size >= 0 && fseeko(f, 0, SEEK_SET) == 0;
    if (ok) {
        data.resize((size_t)size);
        ok = fread(data.data(), 1, data.size(), f) == data.size();
    }
    fclose(f);
    // load_named_file hands the same vector to from_archives and takes any bytes in it as an
    // archive hit, so a partly read file must leave nothing behind.
    if (!ok)
        data.clear();
    return ok;
}

void from_archives(const std::string& name, std::vector<uint8_t>& data)
{
    int h = tree_open(name);
    if (h == NULL_TREE_HANDLE)
        return;
    int64_t size = tree_seek(h, 0, TREE_SEEK_END);
    // An entry of size 0 leaves data empty and counts as not found: the search goes on to HTTP,
    // while an empty disk file ends it.
    if (size > 0 && tree_seek(h, 0, TREE_SEEK_SET) == 0) {
        data.resize((size_t)size);
        if (tree_read(data.data(), data.size(), h) != data.size())
            data.clear();
    }
    tree_close(h);
}

} // namespace

LoadedFile load_named_file(const std::string& name)
{
    LoadedFile f;
    if (from_disk(name, f.data)) {
        f.source = f.data.empty() ? SOURCE_NONE : SOURCE_DISK;
        return f;
    }
    from_archives(name, f.data);
    if (!f.data.empty()) {
        f.source = SOURCE_ARCHIVE;
        return f;
    }
    f.data = fetch_url(name);
    f.source = f.data.empty() ? SOURCE_NONE : SOURCE_HTTP;
    return f;
}

bool load_script_text(const std::string& name, std::vector<uint8_t>& text)
{
    LoadedFile f = load_named_file(name);
    text.clear();
    if (f.source == SOURCE_NONE)
        return false;
    // The check runs before the bytes are moved, so a refused script leaves text empty.
    if (f.source == SOURCE_HTTP && !trust_check_fetched_script(name, f.data))
        return false;
    text = std::move(f.data);
    return true;
}

bool add_archive(const std::string& name)
{
    // This looks at the current drive, whatever path the name itself gives.
    if (!plat::current_drive_ready()) {
        plat::messagebox("CD-ROM Error!", "Autorun", plat::MB_OK);
        return false;
    }
    return tree_add(name);
}
