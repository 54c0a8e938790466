// Single-instance locks.
#include "platform/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

namespace plat {

// Keeps a named lock as an flock on an open descriptor: instance_acquire opens the lock file and
// locks it, and the returned InstanceLock keeps the descriptor open until instance_release closes
// it, which drops the lock.
struct InstanceLock {
    int fd;
};

std::string instance_lockpath(const std::string& name)
{
    // Names are outside text: keep only safe characters in the file name.
    std::string safe;
    // Different names can share a file: "a b" and "a_b" both become "a_b".
    for (unsigned char c : name)
        safe += (std::isalnum(c) || c == '-' || c == '.') ? (char)c : '_';
    const char* dir = getenv("XDG_RUNTIME_DIR");
    if (dir && *dir)
        return std::string(dir) + "/kesto-" + safe + ".lock";
    return "/tmp/kesto-" + std::to_string(getuid()) + "-" + safe + ".lock";
}

InstanceLock* instance_acquire(const std::string& name)
{
    std::string path = instance_lockpath(name);
    // O_CLOEXEC matters: a program started by exec would otherwise inherit the descriptor and keep
    // the lock held.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return nullptr;
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return nullptr;
    }
    return new InstanceLock{fd};
}

void instance_release(InstanceLock* lock)
{
    if (!lock)
        return;
    close(lock->fd);
    delete lock;
}

} // namespace plat
