// Drive letters and their kinds, and host paths written back the Windows way.
//
// Drive X: exists when KESTO_DRIVE_X names its folder.  Its kind comes from
// KESTO_DRIVETYPE_X ("removable", "fixed", "remote", "cdrom" or "ramdisk");
// a mapped drive without one is a fixed disk.
#pragma once
#include <string>
#include <vector>

namespace plat {

enum DriveType : int {
    DRIVE_UNKNOWN = 0,
    DRIVE_NO_ROOT_DIR = 1,
    DRIVE_REMOVABLE = 2,
    DRIVE_FIXED = 3,
    DRIVE_REMOTE = 4,
    DRIVE_CDROM = 5,
    DRIVE_RAMDISK = 6,
};

// The mapped drive letters, 'A' to 'Z' in order.
std::vector<char> drivelist();
DriveType drivetype(char letter);

// A host path in Windows form: below a mapped drive's folder it becomes
// "X:\..." (the deepest such folder wins), otherwise '/' becomes '\'.
// Either form maps back to the same host path.
std::string windowspath(const std::string& hostpath);

} // namespace plat
