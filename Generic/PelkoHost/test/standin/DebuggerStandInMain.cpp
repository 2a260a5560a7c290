// A debugger for the end-to-end tests, as far as the program can see one: it starts the program as its
// traced child, so that the program finds a tracer attached, and lets it run.
//   DebuggerStandIn <program> [arguments ...]
// The stop signals it gets (SIGTERM, SIGINT, SIGHUP) go on to the program; every signal that stops the
// traced program goes on to it as well, but for the trap of its start. It ends with the program's exit
// code (128 + the signal when a signal ended the program); when it is killed the program goes with it.
// Leak checking cannot run under a tracer, so the program runs without it.
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
volatile sig_atomic_t program = 0;

void passOn(int signal)
{
    if (program > 0)
        kill(program, signal);
}

void withoutLeakChecking()
{
    const char* options = std::getenv("ASAN_OPTIONS");
    std::string text = options != nullptr ? options : "";
    text += text.empty() ? "detect_leaks=0" : ":detect_leaks=0";
    setenv("ASAN_OPTIONS", text.c_str(), 1);
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: DebuggerStandIn <program> [arguments ...]\n");
        return 2;
    }
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        std::signal(signal, &passOn);
    const pid_t child = fork();
    if (child < 0)
        return 1;
    if (child == 0)
    {
        withoutLeakChecking();
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(126);
        execv(argv[1], argv + 1);
        _exit(127);
    }
    program = child;
    bool started = false;
    for (;;)
    {
        int status = 0;
        if (waitpid(child, &status, 0) < 0)
        {
            if (errno == EINTR)
                continue;
            return 1;
        }
        if (WIFEXITED(status))
            return WEXITSTATUS(status);
        if (WIFSIGNALED(status))
            return 128 + WTERMSIG(status);
        if (!WIFSTOPPED(status))
            continue;
        int signal = WSTOPSIG(status);
        if (!started && signal == SIGTRAP)
        {
            // The trap of the start: from now on the program ends with its tracer.
            started = true;
            (void)ptrace(PTRACE_SETOPTIONS, child, nullptr, reinterpret_cast<void*>(PTRACE_O_EXITKILL));
            signal = 0;
        }
        (void)ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(signal)));
    }
}
