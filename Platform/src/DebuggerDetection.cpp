/*
 * Tells from the TracerPid line of the kernel's status text whether another process traces this
 * one.
 */
#include "DebuggerDetection.h"

#include <cerrno>
#include <csignal>
#include <string>

#include <fcntl.h>
#include <unistd.h>

// Yields 0 when the field says that nobody traces, and -1 when the field is missing, empty or not
// a plain number; "TracerPid:\t1234" gives 1234.
int32_t DebuggerDetection::TracerPidOf(std::string_view statusText)
{
    constexpr std::string_view field = "TracerPid:";
    size_t at = 0;
    while (at < statusText.size())
    {
        size_t end = statusText.find('\n', at);
        std::string_view line = statusText.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (line.substr(0, field.size()) == field)
        {
            std::string_view value = line.substr(field.size());
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
                value.remove_prefix(1);
            if (value.empty())
                return -1;
            int64_t pid = 0;
            for (char digit : value)
            {
                if (digit < '0' || digit > '9')
                    return -1;
                pid = pid * 10 + (digit - '0');
                // Checked after each digit, so pid cannot overflow: 2147483647 still passes,
                // 2147483648 gives -1.
                if (pid > INT32_MAX)
                    return -1;
            }
            return static_cast<int32_t>(pid);
        }
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
    return -1;
}

bool DebuggerDetection::IsDebuggerPresent()
{
    // Read in large pieces with plain reads: the phased start asks once per phase and core.
    const int file = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    // Without a readable status the answer is no debugger, as for the -1 of TracerPidOf.
    if (file < 0)
        return false;
    std::string text;
    char piece[4096];
    ssize_t got;
    while ((got = read(file, piece, sizeof piece)) > 0 || (got < 0 && errno == EINTR))
    {
        if (got > 0)
            text.append(piece, static_cast<size_t>(got));
    }
    close(file);
    return TracerPidOf(text) > 0;
}

void DebuggerDetection::BreakIfDebuggerPresent()
{
    // Untraced, the default action of SIGTRAP would end the process, hence the question first.
    if (IsDebuggerPresent())
        raise(SIGTRAP);
}
