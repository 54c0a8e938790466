// Single-instance checks: a named lock held with flock on a lock file, so
// the kernel releases it when the process ends however it ends.
#pragma once
#include <string>

namespace plat {

struct InstanceLock;

// Takes the lock named 'name'; nullptr when another holder has it.
InstanceLock* instance_acquire(const std::string& name);
void instance_release(InstanceLock* lock);

// Where the lock file of 'name' lives ($XDG_RUNTIME_DIR, else /tmp).
std::string instance_lockpath(const std::string& name);

} // namespace plat
