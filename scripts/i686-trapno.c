/* i686-trapno.c: preloaded into wine's 32-bit processes when they run under
 * qemu's i386 user-mode emulator (the runner set up by scripts/setup-i686.sh).
 *
 * Why it exists: this kernel cannot execute 32-bit code, so our shipping i686
 * binaries run in wine's 32-bit side under qemu-i386. qemu delivers SIGSEGV,
 * SIGBUS, SIGILL, SIGFPE and SIGTRAP with the signal frame's trap number
 * (REG_TRAPNO) left at -1, where the kernel would put the x86 exception number.
 * wine's i386 fault handlers decide what a fault is from that number: with -1
 * they report "Got unexpected trap -1", turn access violations into illegal
 * instructions and break guard pages (stack growth) and IsBadReadPtr.
 *
 * So this library wraps sigaction() for those five signals: the program's
 * handler is kept, a small handler of ours is installed in its place, and
 * when a signal arrives with the trap number unset it fills in the number
 * the processor would have raised (derived from the signal and si_code)
 * before calling the program's handler. Nothing else changes.
 *
 * It removes LD_PRELOAD from the environment at load, so the 64-bit programs
 * wine starts (wineserver, the 64-bit loader) do not try to load it; every
 * 32-bit process is started through the runner's wine-preloader script,
 * which hands the library to qemu again.
 *
 * Built with `gcc -m32 -shared -fPIC` (package gcc-multilib).
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <stddef.h>
#include <stdlib.h>
#include <ucontext.h>

/* x86 exception numbers, as the kernel reports them in REG_TRAPNO. */
enum {
    kTrapDivide = 0,
    kTrapDebug = 1,
    kTrapBreakpoint = 3,
    kTrapOverflow = 4,
    kTrapInvalidOpcode = 6,
    kTrapGeneralProtection = 13,
    kTrapPageFault = 14,
    kTrapFpuError = 16,
    kTrapAlignment = 17,
};

typedef int (*sigaction_fn)(int, const struct sigaction*, struct sigaction*);

static sigaction_fn real_sigaction;
/* The program's own disposition for each wrapped signal. */
static struct sigaction program_action[NSIG];
static volatile sig_atomic_t wrapped[NSIG];

static int wraps(int sig) {
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE || sig == SIGTRAP;
}

static int trap_number(int sig, const siginfo_t* info) {
    switch (sig) {
    case SIGSEGV:
        /* A fault on a mapped or unmapped page is a page fault; a SIGSEGV
         * without an address cause (SI_KERNEL) is a protection fault. */
        return (info->si_code == SEGV_MAPERR || info->si_code == SEGV_ACCERR) ? kTrapPageFault
                                                                               : kTrapGeneralProtection;
    case SIGBUS:
        return info->si_code == BUS_ADRALN ? kTrapAlignment : kTrapGeneralProtection;
    case SIGILL:
        return (info->si_code == ILL_PRVOPC || info->si_code == ILL_PRVREG) ? kTrapGeneralProtection
                                                                             : kTrapInvalidOpcode;
    case SIGFPE:
        if (info->si_code == FPE_INTDIV) return kTrapDivide;
        if (info->si_code == FPE_INTOVF) return kTrapOverflow;
        return kTrapFpuError;
    case SIGTRAP:
        return info->si_code == TRAP_BRKPT || info->si_code == SI_KERNEL ? kTrapBreakpoint : kTrapDebug;
    }
    return -1;
}

static void relay(int sig, siginfo_t* info, void* context) {
    ucontext_t* uc = context;
    if (uc && info && uc->uc_mcontext.gregs[REG_TRAPNO] == -1)
        uc->uc_mcontext.gregs[REG_TRAPNO] = trap_number(sig, info);
    const struct sigaction* act = &program_action[sig];
    if (act->sa_flags & SA_SIGINFO)
        act->sa_sigaction(sig, info, context);
    else if (act->sa_handler != SIG_DFL && act->sa_handler != SIG_IGN)
        act->sa_handler(sig);
}

static sigaction_fn resolve(void) {
    if (!real_sigaction) real_sigaction = (sigaction_fn)dlsym(RTLD_NEXT, "sigaction");
    return real_sigaction;
}

int sigaction(int sig, const struct sigaction* act, struct sigaction* old) {
    sigaction_fn next = resolve();
    if (!next) {
        errno = ENOSYS;
        return -1;
    }
    if (sig <= 0 || sig >= NSIG || !wraps(sig)) return next(sig, act, old);

    struct sigaction previous;
    int rc = next(sig, NULL, &previous);
    if (rc != 0) return rc;
    if (old) *old = wrapped[sig] ? program_action[sig] : previous;
    if (!act) return 0;

    if (act->sa_handler == SIG_DFL || act->sa_handler == SIG_IGN) {
        wrapped[sig] = 0;
        return next(sig, act, NULL);
    }
    struct sigaction ours = *act;
    ours.sa_flags |= SA_SIGINFO;
    ours.sa_sigaction = relay;
    program_action[sig] = *act;
    wrapped[sig] = 1;
    return next(sig, &ours, NULL);
}

__attribute__((constructor)) static void forget_preload(void) {
    unsetenv("LD_PRELOAD");
}
