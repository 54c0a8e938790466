// Text-file registry store.
//
// File format, one key a section:
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Maker\Product]
//   "name"=sz:"text"           REG_SZ (escapes \\ \" \n \r \t \xHH)
//   "name"=dword:00000001      REG_DWORD
//   "name"=hex(3):01,02,ff     any other type, raw bytes
//   @=sz:"play"                the default value
#include "platform/registry.h"

#include "platform/hostfs.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>

namespace plat {

namespace {

// One section of the store file. The public calls keep no store in memory between them: withstore
// takes both locks, load parses the whole file into a map of these, the call's own function reads
// or changes that map, and save writes it back when something was changed. The map is keyed by the
// upper-cased canonical path, which makes lookups blind to case, while the name here keeps the
// spelling to write and to enumerate. Values stay in a vector because their order is what
// reg_enumvalue counts by.
struct RegKey {
    std::string name;                                   // as created
    std::vector<std::pair<std::string, RegValue>> values;
};

using Store = std::map<std::string, RegKey>;           // upper-cased path

// Keeps the threads of this process apart for a whole load, change and save; StoreLock does the
// same between processes.
std::mutex g_lock;

// ASCII letters only, whatever the locale, so a map key comes out the same in every process that
// shares the file. Bytes above 127 pass unchanged.
std::string upper(const std::string& s)
{
    std::string u = s;
    for (char& c : u)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
    return u;
}

// Short and long root names, each with its long form. The long names map to themselves so that
// reg_canonkey can take a path that is canonical already. The first column must be upper case,
// since it is compared with an upper-cased root.
const char* const kRoots[][2] = {
    {"HKLM", "HKEY_LOCAL_MACHINE"},   {"HKEY_LOCAL_MACHINE", "HKEY_LOCAL_MACHINE"},
    {"HKCU", "HKEY_CURRENT_USER"},    {"HKEY_CURRENT_USER", "HKEY_CURRENT_USER"},
    {"HKCR", "HKEY_CLASSES_ROOT"},    {"HKEY_CLASSES_ROOT", "HKEY_CLASSES_ROOT"},
    {"HKU", "HKEY_USERS"},            {"HKEY_USERS", "HKEY_USERS"},
    {"HKCC", "HKEY_CURRENT_CONFIG"},  {"HKEY_CURRENT_CONFIG", "HKEY_CURRENT_CONFIG"},
};

// Cuts at the last backslash: "A\B\C" gives "A\B". A bare root has no parent and gives "", which
// ends no search by accident because callers turn empty keys away first.
std::string parentof(const std::string& key)
{
    size_t p = key.rfind('\\');
    return p == std::string::npos ? std::string() : key.substr(0, p);
}

// ---- escaping ------------------------------------------------------------

std::string quote(const std::string& s)
{
    std::string q = "\"";
    // Unsigned on purpose: as a signed char, a byte above 127 would be negative, pass the test for
    // control characters below and be escaped wrongly. As it is, such bytes are written raw.
    for (unsigned char c : s) {
        switch (c) {
        case '\\': q += "\\\\"; break;
        case '"': q += "\\\""; break;
        case '\n': q += "\\n"; break;
        case '\r': q += "\\r"; break;
        case '\t': q += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char b[8];
                // Always two digits, because unquote takes exactly two after the x: byte 1 becomes
                // \x01.
                snprintf(b, sizeof b, "\\x%02x", c);
                q += b;
            } else {
                q += (char)c;
            }
        }
    }
    return q + "\"";
}

// Reads a quoted text at line[pos]; leaves pos after the closing quote.
bool unquote(const std::string& line, size_t& pos, std::string& out)
{
    out.clear();
    if (pos >= line.size() || line[pos] != '"')
        return false;
    for (++pos; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++pos >= line.size())
            return false;
        switch (line[pos]) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x':
            // Both digits must lie inside the line; pos stands on the x here.
            if (pos + 2 >= line.size())
                return false;
            // For \x1f this reads "1f" and adds byte 31. The step of two then leaves pos on the
            // last digit, and the loop's own increment goes past it.
            out += (char)strtol(line.substr(pos + 1, 2).c_str(), nullptr, 16);
            pos += 2;
            break;
        // Covers the escaped backslash and quote: the character after the backslash stands for
        // itself.
        default: out += line[pos];
        }
    }
    // The line ended before a closing quote, so the text does not count.
    return false;
}

// ---- load and save ------------------------------------------------------------

bool parsevalue(const std::string& line, std::string& name, RegValue& v)
{
    // Reads the name, then picks the form by the prefix after the equals sign; it takes back what
    // formatvalue writes. The line must not be empty, which load sees to before calling.
    size_t pos = 0;
    if (line[0] == '@') {
        name.clear();
        pos = 1;
    } else if (!unquote(line, pos, name)) {
        return false;
    }
    if (pos >= line.size() || line[pos] != '=')
        return false;
    std::string rest = line.substr(pos + 1);
    v = RegValue();
    if (rest.rfind("sz:", 0) == 0 || rest.rfind("expand:", 0) == 0) {
        v.type = rest[0] == 's' ? REG_SZ : REG_EXPAND_SZ;
        // The first position after the colon, 3 for "sz:" and 7 for "expand:", where the opening
        // quote must stand.
        size_t q = rest.find(':') + 1;
        std::string text;
        if (!unquote(rest, q, text))
            return false;
        v.data.assign(text.begin(), text.end());
        // The file leaves out the final NUL; stored strings carry it, so it is put back here.
        v.data.push_back(0);
        return true;
    }
    if (rest.rfind("dword:", 0) == 0) {
        uint32_t d = (uint32_t)strtoul(rest.c_str() + 6, nullptr, 16);
        v.type = REG_DWORD;
        // Lowest byte first, whatever the host's own order: dword:00000001 becomes the bytes 01 00
        // 00 00.
        for (int i = 0; i < 4; ++i)
            v.data.push_back((uint8_t)(d >> (8 * i)));
        return true;
    }
    if (rest.rfind("hex(", 0) == 0) {
        char* end = nullptr;
        // The type number is decimal, as formatvalue writes it, while the bytes after the colon
        // are hexadecimal.
        v.type = (uint32_t)strtoul(rest.c_str() + 4, &end, 10);
        if (!end || end[0] != ')' || end[1] != ':')
            return false;
        // An empty list is a valid value with no data. Anything that is not a byte ends the list,
        // and the bytes read before it are kept.
        for (const char* p = end + 2; *p;) {
            char* e = nullptr;
            unsigned long b = strtoul(p, &e, 16);
            if (e == p || b > 255)
                break;
            v.data.push_back((uint8_t)b);
            p = (*e == ',') ? e + 1 : e;
        }
        return true;
    }
    return false;
}

// Builds the map from the file's text. An unreadable file gives an empty store, which is how a
// store that does not exist yet begins.
Store load(const std::string& path)
{
    Store st;
    // Read whole, then split: every registry call loads the store again.
    std::string text;
    if (!host_readfile(path, text))
        text.clear();
    std::string line;
    RegKey* cur = nullptr;
    for (size_t at = 0; at < text.size();) {
        size_t nl = text.find('\n', at);
        size_t end = nl == std::string::npos ? text.size() : nl;
        line.assign(text, at, end - at);
        // Steps over the newline. For a last line without one this lands past the end of the text
        // and the loop stops.
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[' && line.back() == ']') {
            // Section names go through the same canonical form as the callers' keys, so a file
            // edited by hand may write HKLM for the long root.
            std::string k = reg_canonkey(line.substr(1, line.size() - 2));
            // Without this, the values of a section with an unknown root would land in the key
            // before it.
            cur = nullptr;
            if (k.empty())
                continue;
            // A section met twice continues the same key. The pointer kept in cur stays good while
            // more sections are added, because a std::map does not move its entries.
            RegKey& rk = st[upper(k)];
            rk.name = k;
            cur = &rk;
            continue;
        }
        std::string name;
        RegValue v;
        if (cur && parsevalue(line, name, v))
            cur->values.emplace_back(name, v);
    }
    return st;
}

// Picks the readable form when it can give back the very same bytes, and hex otherwise. Whatever
// is added here needs its counterpart in parsevalue.
std::string formatvalue(const std::string& name, const RegValue& v)
{
    std::string s = name.empty() ? "@" : quote(name);
    s += '=';
    bool strtype = v.type == REG_SZ || v.type == REG_EXPAND_SZ;
    // The quoted form needs exactly one NUL, at the very end, since reading adds exactly that one.
    // The bytes 61 62 00 of a REG_SZ become sz:"ab"; 61 62 without the NUL become hex(1):61,62.
    if (strtype && !v.data.empty() && v.data.back() == 0 &&
        std::memchr(v.data.data(), 0, v.data.size() - 1) == nullptr) {
        s += v.type == REG_SZ ? "sz:" : "expand:";
        // A REG_DWORD of another length than four bytes falls through to hex as well, and so keeps
        // its length.
        s += quote(std::string(v.data.begin(), v.data.end() - 1));
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        char b[16];
        snprintf(b, sizeof b, "dword:%08x",
                 (unsigned)(v.data[0] | v.data[1] << 8 | v.data[2] << 16 | (uint32_t)v.data[3] << 24));
        s += b;
    } else {
        s += "hex(" + std::to_string(v.type) + "):";
        for (size_t i = 0; i < v.data.size(); ++i) {
            char b[4];
            snprintf(b, sizeof b, "%02x", v.data[i]);
            if (i)
                s += ',';
            s += b;
        }
    }
    return s;
}

// Makes each directory above the file, outermost first: "/a/b/c.txt" makes "/a" and then "/a/b".
// The search starts at 1 to pass over the leading slash. Results are ignored because the
// directories usually exist; a real failure shows when the file is opened.
void makeparents(const std::string& path)
{
    for (size_t p = path.find('/', 1); p != std::string::npos; p = path.find('/', p + 1))
        mkdir(path.substr(0, p).c_str(), 0755);
}

// Writes a whole new file beside the old one and renames it into place, so a reader finds either
// the old store or the new one, never half of one.
bool save(const std::string& path, const Store& st)
{
    makeparents(path);
    std::ostringstream o;
    o << "; Kesto registry store\n";
    for (const auto& [k, key] : st) {
        o << "\n[" << key.name << "]\n";
        for (const auto& [n, v] : key.values)
            o << formatvalue(n, v) << "\n";
    }
    // In the same directory as the store, since a rename cannot cross file systems.
    std::string tmp = path + ".tmp" + std::to_string(getpid());
    FILE* f = fopen(tmp.c_str(), "w");
    if (!f)
        return false;
    std::string text = o.str();
    bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    // Each call stands before the "&& ok" so that it runs even after an earlier failure; in
    // particular the file is closed in every case. The fsync comes before the rename so that the
    // new name does not point at data still unwritten.
    ok = (fflush(f) == 0) && ok;
    ok = (fsync(fileno(f)) == 0) && ok;
    ok = (fclose(f) == 0) && ok;
    if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

// Holds the store's lock file for a read-modify-write across processes.
struct StoreLock {
    // The lock sits on a file of its own because save replaces the store file: a lock on the store
    // would stay with the old file while another process locked the new one.
    int fd = -1;
    explicit StoreLock(const std::string& path)
    {
        makeparents(path);
        fd = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // Waits until the other holder is done. Closing the descriptor in the destructor lets the
        // lock go.
        if (fd >= 0)
            flock(fd, LOCK_EX);
    }
    ~StoreLock()
    {
        if (fd >= 0)
            close(fd);
    }
};

// Runs fn on a freshly loaded store under both locks, which are held until the save is done. With
// 'write', a true result from fn is replaced by the outcome of the save, and a false one leaves
// the file alone. fn must not call a function that comes back here: g_lock is not recursive.
template <class F> auto withstore(bool write, F fn)
{
    std::lock_guard<std::mutex> l(g_lock);
    std::string path = reg_storepath();
    StoreLock fl(path);
    Store st = load(path);
    auto r = fn(st);
    if (write && r)
        r = save(path, st);
    return r;
}

// A linear search without regard to case; the empty name finds the default value. The pointer is
// good until the key's values are added to or erased.
RegValue* findvalue(RegKey& k, const std::string& name)
{
    for (auto& [n, v] : k.values)
        if (strcasecmp(n.c_str(), name.c_str()) == 0)
            return &v;
    return nullptr;
}

} // namespace

// A variable that is set but empty counts as unset, and without HOME the path starts at the
// current directory. It is worked out again at every call, so a changed environment takes effect
// at the next one.
std::string reg_storepath()
{
    if (const char* p = getenv("KESTO_REGISTRY"); p && *p)
        return p;
    if (const char* x = getenv("XDG_CONFIG_HOME"); x && *x)
        return std::string(x) + "/kesto/registry.txt";
    const char* h = getenv("HOME");
    return std::string(h && *h ? h : ".") + "/.config/kesto/registry.txt";
}

// Gives the form that load and the public calls share: long root name, single backslashes, none at
// either end, and the caller's case kept after the root. "hklm\\Software\Foo\" becomes
// "HKEY_LOCAL_MACHINE\Software\Foo".
std::string reg_canonkey(const std::string& key)
{
    std::string k;
    // Forward slashes are not separators in registry paths; fold repeats.
    for (char c : key) {
        // An empty k counts like a preceding backslash, which drops leading ones too.
        if (c == '\\' && (k.empty() || k.back() == '\\'))
            continue;
        k += c;
    }
    while (!k.empty() && k.back() == '\\')
        k.pop_back();
    size_t p = k.find('\\');
    std::string root = upper(k.substr(0, p));
    for (auto& r : kRoots)
        if (root == r[0])
            return r[1] + (p == std::string::npos ? std::string() : k.substr(p));
    // Callers take the empty result as failure and do not touch the store.
    return "";
}

bool reg_keyexists(const std::string& key)
{
    std::string k = upper(reg_canonkey(key));
    if (k.empty())
        return false;
    if (k.find('\\') == std::string::npos)
        return true;    // the roots always exist
    return withstore(false, [&](Store& st) { return st.count(k) > 0; });
}

// Walks from the key up to its root and adds what is missing: "HKLM\A\B" gives entries for A\B and
// A, none for the root. The parents matter to reg_enumkey, which finds a level by its own entries.
bool reg_createkey(const std::string& key)
{
    std::string k = reg_canonkey(key);
    if (k.empty())
        return false;
    return withstore(true, [&](Store& st) {
        for (std::string p = k; p.find('\\') != std::string::npos; p = parentof(p)) {
            RegKey& rk = st[upper(p)];
            // An empty name marks an entry just made; an existing key keeps its spelling and its
            // values.
            if (rk.name.empty())
                rk.name = p;
        }
        return true;
    });
}

bool reg_deletekey(const std::string& key)
{
    std::string k = upper(reg_canonkey(key));
    // A root cannot be deleted.
    if (k.empty() || k.find('\\') == std::string::npos)
        return false;
    return withstore(true, [&](Store& st) {
        if (!st.count(k))
            return false;
        for (auto it = st.begin(); it != st.end();) {
            // The added backslash limits the match to real subkeys: deleting "A" takes "A\X" but
            // leaves "AB".
            if (it->first == k || it->first.rfind(k + "\\", 0) == 0)
                it = st.erase(it);
            else
                ++it;
        }
        return true;
    });
}

// The key must exist already; this does not create it. Replacing a value keeps its place and the
// spelling of its name, and a new one goes to the end.
bool reg_setvalue(const std::string& key, const std::string& name, const RegValue& v)
{
    std::string k = upper(reg_canonkey(key));
    if (k.empty())
        return false;
    return withstore(true, [&](Store& st) {
        auto it = st.find(k);
        if (it == st.end())
            return false;
        if (RegValue* old = findvalue(it->second, name))
            *old = v;
        else
            it->second.values.emplace_back(name, v);
        return true;
    });
}

bool reg_getvalue(const std::string& key, const std::string& name, RegValue& v)
{
    std::string k = upper(reg_canonkey(key));
    if (k.empty())
        return false;
    return withstore(false, [&](Store& st) {
        auto it = st.find(k);
        if (it == st.end())
            return false;
        RegValue* found = findvalue(it->second, name);
        // v is left as it was when nothing is found.
        if (found)
            v = *found;
        return found != nullptr;
    });
}

bool reg_deletevalue(const std::string& key, const std::string& name)
{
    std::string k = upper(reg_canonkey(key));
    if (k.empty())
        return false;
    return withstore(true, [&](Store& st) {
        auto it = st.find(k);
        if (it == st.end())
            return false;
        auto& vals = it->second.values;
        for (auto v = vals.begin(); v != vals.end(); ++v) {
            if (strcasecmp(v->first.c_str(), name.c_str()) == 0) {
                // The erase spoils the iterator, so the loop is left at once. Later values move
                // down by one index, which matters to a caller that enumerates while deleting.
                vals.erase(v);
                return true;
            }
        }
        return false;
    });
}

// Counts the entries whose parent is this key, in the order of their upper-cased paths. Each call
// loads and scans anew, so adding or deleting keys between calls shifts the indexes.
bool reg_enumkey(const std::string& key, uint32_t index, std::string& name)
{
    std::string k = upper(reg_canonkey(key));
    if (k.empty())
        return false;
    return withstore(false, [&](Store& st) {
        uint32_t i = 0;
        for (auto& [uk, rk] : st) {
            if (parentof(uk) != k)
                continue;
            if (i++ == index) {
                // The last part of the path in its original spelling, not the upper-cased map key.
                name = rk.name.substr(rk.name.rfind('\\') + 1);
                return true;
            }
        }
        return false;
    });
}

// The default value is listed with an empty name, so the end shows in the result and not in the
// name.
bool reg_enumvalue(const std::string& key, uint32_t index, std::string& name)
{
    std::string k = upper(reg_canonkey(key));
    if (k.empty())
        return false;
    return withstore(false, [&](Store& st) {
        auto it = st.find(k);
        if (it == st.end() || index >= it->second.values.size())
            return false;
        name = it->second.values[index].first;
        return true;
    });
}

bool reg_setstring(const std::string& key, const std::string& name, const std::string& s)
{
    RegValue v;
    v.type = REG_SZ;
    v.data.assign(s.begin(), s.end());
    v.data.push_back(0);
    return reg_setvalue(key, name, v);
}

// Takes both string types and stops at the first NUL, so data stored without one, or with more
// behind it, still gives a plain string.
bool reg_getstring(const std::string& key, const std::string& name, std::string& s)
{
    RegValue v;
    if (!reg_getvalue(key, name, v) || (v.type != REG_SZ && v.type != REG_EXPAND_SZ))
        return false;
    s.assign(v.data.begin(), v.data.end());
    size_t nul = s.find('\0');
    if (nul != std::string::npos)
        s.resize(nul);
    return true;
}

bool reg_setdword(const std::string& key, const std::string& name, uint32_t d)
{
    RegValue v;
    v.type = REG_DWORD;
    for (int i = 0; i < 4; ++i)
        v.data.push_back((uint8_t)(d >> (8 * i)));
    return reg_setvalue(key, name, v);
}

// Refuses any other type or length and leaves d alone then. The bytes 78 56 34 12 give 0x12345678.
bool reg_getdword(const std::string& key, const std::string& name, uint32_t& d)
{
    RegValue v;
    if (!reg_getvalue(key, name, v) || v.type != REG_DWORD || v.data.size() != 4)
        return false;
    d = v.data[0] | v.data[1] << 8 | v.data[2] << 16 | (uint32_t)v.data[3] << 24;
    return true;
}

} // namespace plat
