// A last act on every signal that ends the process, then the death the signal brings.
#include "piclib/host/deadly_signals.h"

#include <csignal>
#include <initializer_list>

namespace pc {
namespace {

constexpr int deadlySignals[] = {SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                                 SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM,   SIGSTKFLT,
                                 SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,    SIGSYS};

void (*lastActBeforeDeath)() = nullptr;

// Whatever was there before: the default, or a sanitizer's report of a crash.
struct sigaction foundActions[_NSIG];

// A fault that the program's own instruction caused: that instruction faults again when the
// handler returns. A breakpoint trap does not, so it is raised like a signal that was sent.
bool isFault(int signal, const siginfo_t& info) {
    const bool faultSignal =
        signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
    return faultSignal && info.si_code > 0;  // codes of 0 and below: sent by a process
}

// The action found at the start takes over: the default, or a sanitizer that reports the crash
// first.
void onDeadly(int signal, siginfo_t* info, void*) {
    lastActBeforeDeath();
    ::sigaction(signal, &foundActions[signal], nullptr);
    if (!isFault(signal, *info)) ::raise(signal);  // not blocked: the handler runs with SA_NODEFER
}

void catchOne(int signal) {
    ::sigaction(signal, nullptr, &foundActions[signal]);
    if (foundActions[signal].sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_sigaction = onDeadly;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

}  // namespace

void beforeDeadlySignals(void (*lastAct)(), Breaks breaks) {
    lastActBeforeDeath = lastAct;
    for (const int signal : deadlySignals) catchOne(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) catchOne(signal);
    if (breaks == Breaks::deadlyToo) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) catchOne(signal);
    }
}

}  // namespace pc
