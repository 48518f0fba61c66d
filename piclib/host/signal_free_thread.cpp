// A thread started with every signal but the faults blocked.
#include "piclib/host/signal_free_thread.h"

#include <pthread.h>
#include <signal.h>

#include <system_error>

namespace pc {

std::thread startWithoutSignals(std::function<void()> work) {
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) sigdelset(&all, fault);
    ::pthread_sigmask(SIG_BLOCK, &all, &before);
    std::thread thread;
    try {
        thread = std::thread(std::move(work));
    } catch (const std::system_error&) {
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return thread;
}

}  // namespace pc
