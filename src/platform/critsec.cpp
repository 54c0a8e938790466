// Recursive locks over pthread mutexes.
#include "platform/critsec.h"

#include <pthread.h>

namespace plat {

// Keeps a recursive pthread mutex inside the caller's opaque bytes, which mutexof reinterprets for
// the other functions; critsec_init must run before them, and these checks stop the build where
// the mutex would not fit.
static_assert(sizeof(pthread_mutex_t) <= sizeof(CritSec::opaque));
static_assert(alignof(pthread_mutex_t) <= alignof(CritSec));

static pthread_mutex_t* mutexof(CritSec* cs)
{
    return reinterpret_cast<pthread_mutex_t*>(cs->opaque);
}

void critsec_init(CritSec* cs)
{
    pthread_mutexattr_t a;
    pthread_mutexattr_init(&a);
    pthread_mutexattr_settype(&a, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(mutexof(cs), &a);
    pthread_mutexattr_destroy(&a);
}

void critsec_destroy(CritSec* cs)
{
    pthread_mutex_destroy(mutexof(cs));
}

void critsec_enter(CritSec* cs)
{
    pthread_mutex_lock(mutexof(cs));
}

bool critsec_tryenter(CritSec* cs)
{
    // The owning thread's attempt succeeds too, and needs its own leave.
    return pthread_mutex_trylock(mutexof(cs)) == 0;
}

void critsec_leave(CritSec* cs)
{
    pthread_mutex_unlock(mutexof(cs));
}

} // namespace plat
