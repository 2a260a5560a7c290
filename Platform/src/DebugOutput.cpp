/*
 * Writes a text to standard error under one process-wide lock, going on after partial writes, so
 * that texts of several threads do not mix.
 */
#include "DebugOutput.h"

#include <cerrno>
#include <mutex>
#include <unistd.h>

bool DebugOutput::Write(const char* text, size_t length)
{
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    while (length > 0)
    {
        ssize_t written = write(STDERR_FILENO, text, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        text += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}
