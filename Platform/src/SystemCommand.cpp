#include "SystemCommand.h"

#include "Clock.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
std::vector<std::string> splitWords(const char* commandLine)
{
    std::vector<std::string> words;
    std::string word;
    for (const char* at = commandLine; *at != '\0'; ++at)
    {
        if (*at == ' ' || *at == '\t')
        {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
        }
        else
        {
            word += *at;
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

// True when the child has ended and been reaped.
bool reapIfEnded(pid_t child)
{
    int status = 0;
    pid_t result;
    do
        result = waitpid(child, &status, WNOHANG);
    while (result < 0 && errno == EINTR);
    return result != 0;
}
} // namespace

SystemCommand::Outcome SystemCommand::Run(const char* commandLine, unsigned waitMs)
{
    if (commandLine == nullptr)
        return NOT_STARTED;
    std::vector<std::string> words = splitWords(commandLine);
    if (words.empty())
        return NOT_STARTED;
    std::vector<char*> arguments;
    for (std::string& word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);

    // The command starts with no signal blocked and SIGPIPE at its default, whatever this program set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, arguments[0], nullptr, &attributes, arguments.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0)
        return NOT_STARTED;

    const uint64_t deadline = Clock::DeadlineAfterMs(waitMs);
    while (true)
    {
        if (reapIfEnded(child))
            return ENDED;
        if (Clock::MonotonicCounter() >= deadline)
            break;
        Clock::Sleep(1);
    }
    // The command runs on unobserved; a thread of its own collects it when it ends, so that it never
    // stays behind as a zombie.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR)
        {
        }
    }).detach();
    return STILL_RUNNING;
}
