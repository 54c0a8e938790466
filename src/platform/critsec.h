// A recursive lock in caller memory, like a critical section: the owning
// thread may enter it again and leaves it as often as it entered.
#pragma once

namespace plat {

struct CritSec {
    alignas(8) unsigned char opaque[40];
};

void critsec_init(CritSec* cs);
void critsec_destroy(CritSec* cs);
void critsec_enter(CritSec* cs);
bool critsec_tryenter(CritSec* cs);
void critsec_leave(CritSec* cs);

} // namespace plat
