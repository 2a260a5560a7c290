#include "LinkFreePath.h"

#include <cerrno>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

bool LinkFreePath::Holds(const std::string& path)
{
    // A path-only open that refuses every link on the way, the last name included.
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    long handle;
    do
        handle = syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
    while (handle < 0 && errno == EINTR);
    if (handle < 0)
        return false;
    close(static_cast<int>(handle));
    return true;
}
