/*
 * Lets one holder at a time own a name, through an exclusive flock on a file in the runtime
 * folder. The kernel drops the lock once the descriptor is closed, also when the process dies, so
 * the file left behind blocks nobody.
 */
#include "InstanceLock.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

InstanceLock::~InstanceLock()
{
    if (descriptor >= 0)
        close(descriptor);
}

std::string InstanceLock::NameOf(const std::string& programPath)
{
    std::string name = programPath;
    if (!name.empty())
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    // "/opt/app" becomes "soptsapp", a single file name without folders.
    std::replace(name.begin(), name.end(), '/', 's');
    return name;
}

std::string InstanceLock::RuntimeFolder()
{
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    return folder != nullptr && folder[0] != '\0' ? folder : "/tmp";
}

InstanceLock::Result InstanceLock::Acquire(const std::string& name)
{
    if (descriptor >= 0)
        return ACQUIRED;
    path = RuntimeFolder() + "/" + name;
    const int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0)
    {
        error = std::strerror(errno);
        return FAILED;
    }
    if (flock(file, LOCK_EX | LOCK_NB) != 0)
    {
        // Saved first, since close may change errno.
        const int reason = errno;
        close(file);
        if (reason == EWOULDBLOCK)
            return ALREADY_EXISTS;
        error = std::strerror(reason);
        return FAILED;
    }
    descriptor = file;
    return ACQUIRED;
}
