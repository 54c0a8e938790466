// Drive letters from the environment.
#include "platform/drives.h"

#include <cstdlib>
#include <cstring>

#include "platform/path.h"

namespace plat {

// Lists the mapped drive letters, tells the kind of each and writes host paths under them. All of
// it rests on drivefolder, whose empty answer means the letter is unmapped.
std::vector<char> drivelist()
{
    std::vector<char> out;
    for (char c = 'A'; c <= 'Z'; ++c)
        if (!drivefolder(c).empty())
            out.push_back(c);
    return out;
}

DriveType drivetype(char letter)
{
    if (drivefolder(letter).empty())
        return DRIVE_NO_ROOT_DIR;
    char var[] = "KESTO_DRIVETYPE_X";
    // Index 16 is the final X. Clearing bit 0x20 makes the letter upper case: 'd' (0x64) becomes
    // 'D' (0x44).
    var[16] = static_cast<char>(letter & ~0x20);
    const char* v = std::getenv(var);
    if (!v || !*v)
        return DRIVE_FIXED;
    static const struct {
        const char* name;
        DriveType type;
    } kinds[] = {{"removable", DRIVE_REMOVABLE}, {"fixed", DRIVE_FIXED}, {"remote", DRIVE_REMOTE},
                 {"cdrom", DRIVE_CDROM}, {"ramdisk", DRIVE_RAMDISK}};
    for (const auto& k : kinds)
        if (std::strcmp(v, k.name) == 0)
            return k.type;
    return DRIVE_UNKNOWN;
}

static std::string backslashes(std::string s)
{
    for (char& c : s)
        if (c == '/')
            c = '\\';
    return s;
}

std::string windowspath(const std::string& hostpath)
{
    char best = 0;
    size_t bestlen = 0;
    for (char c : drivelist()) {
        std::string root = drivefolder(c);   // ends with '/'
        std::string bare = root.substr(0, root.size() - 1);
        bool inside = hostpath.compare(0, root.size(), root) == 0 || hostpath == bare;
        // With C on /g/ and D on /g/cd/, /g/cd/a lies in both; D wins with length 6 against 3. On
        // a tie the earlier letter stays.
        if (inside && root.size() > bestlen) {
            best = c;
            bestlen = root.size();
        }
    }
    if (!best)
        return backslashes(hostpath);
    // The bare folder is one character shorter than bestlen, where substr would throw.
    std::string rest = hostpath.size() > bestlen ? hostpath.substr(bestlen) : "";
    return std::string(1, best) + ":\\" + backslashes(rest);
}

} // namespace plat
