/*
 * Preloaded into the 32-bit Wine processes that run under qemu-i386 (user-mode emulation).
 *
 * qemu hands a guest SIGSEGV, SIGBUS, SIGFPE, SIGILL or SIGTRAP to its handler with the
 * signal context's trap number set to -1. Wine's i386 handlers decide what happened from
 * that number alone: an access violation then arrives as an illegal instruction, and a write
 * to write-watched memory (which Wine resolves inside its fault handler) is never resolved
 * and repeats for ever. This library wraps the handlers that Wine installs with sigaction()
 * and, when the trap number is -1, fills it in from the signal and its si_code the way the
 * kernel would have, before the handler reads it.
 *
 * Built for both ELF classes and loaded through LD_PRELOAD with $LIB in the path, so that
 * 64-bit processes (qemu itself, the 64-bit wineserver) load the 64-bit build, which does
 * nothing.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stddef.h>
#include <ucontext.h>

#if defined(__i386__)

/* x86 exception vectors, as the kernel reports them in the trap number. */
enum
{
    TRAP_DIVIDE = 0,
    TRAP_DEBUG = 1,
    TRAP_BREAKPOINT = 3,
    TRAP_OVERFLOW = 4,
    TRAP_INVALID_OPCODE = 6,
    TRAP_GENERAL_PROTECTION = 13,
    TRAP_PAGE_FAULT = 14,
    TRAP_X87_ERROR = 16,
    TRAP_ALIGNMENT = 17,
};

#define MAX_SIGNAL 65

typedef int (*sigaction_fn)(int, const struct sigaction *, struct sigaction *);

/* The handler each wrapped signal really has; written before the wrapper is installed. */
static void (*volatile g_handlers[MAX_SIGNAL])(int, siginfo_t *, void *);

static int is_fault_signal(int sig)
{
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGTRAP;
}

static int trap_number(int sig, const siginfo_t *info)
{
    switch (sig)
    {
    case SIGSEGV:
        /* The kernel raises general-protection faults with SI_KERNEL, page faults with
           SEGV_MAPERR or SEGV_ACCERR. */
        return info->si_code == SI_KERNEL ? TRAP_GENERAL_PROTECTION : TRAP_PAGE_FAULT;
    case SIGBUS:
        return TRAP_ALIGNMENT;
    case SIGILL:
        return TRAP_INVALID_OPCODE;
    case SIGFPE:
        switch (info->si_code)
        {
        case FPE_INTDIV: return TRAP_DIVIDE;
        case FPE_INTOVF: return TRAP_OVERFLOW;
        default: return TRAP_X87_ERROR;
        }
    case SIGTRAP:
        return info->si_code == TRAP_TRACE ? TRAP_DEBUG : TRAP_BREAKPOINT;
    }
    return -1;
}

static void fault_wrapper(int sig, siginfo_t *info, void *context)
{
    ucontext_t *uc = context;
    if (uc && uc->uc_mcontext.gregs[REG_TRAPNO] == -1)
        uc->uc_mcontext.gregs[REG_TRAPNO] = trap_number(sig, info);
    g_handlers[sig](sig, info, context);
}

static sigaction_fn real_sigaction(void)
{
    static sigaction_fn fn;
    if (!fn)
        fn = (sigaction_fn)dlsym(RTLD_NEXT, "sigaction");
    return fn;
}

int sigaction(int sig, const struct sigaction *act, struct sigaction *old)
{
    sigaction_fn next = real_sigaction();
    if (!next)
        return -1;
    void (*previous)(int, siginfo_t *, void *) =
        sig > 0 && sig < MAX_SIGNAL ? g_handlers[sig] : NULL;

    int wrap = act && sig > 0 && sig < MAX_SIGNAL && is_fault_signal(sig)
        && (act->sa_flags & SA_SIGINFO) && act->sa_sigaction != NULL
        && act->sa_sigaction != fault_wrapper;
    int rc;
    if (wrap)
    {
        struct sigaction mine = *act;
        g_handlers[sig] = act->sa_sigaction;
        mine.sa_sigaction = fault_wrapper;
        rc = next(sig, &mine, old);
    }
    else
    {
        rc = next(sig, act, old);
    }
    /* A caller that reads back the handler sees its own, not the wrapper. */
    if (rc == 0 && old && (old->sa_flags & SA_SIGINFO) && old->sa_sigaction == fault_wrapper)
        old->sa_sigaction = previous;
    return rc;
}

#endif
