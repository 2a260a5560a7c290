/*
 * Creates files with access for their owner only, and reads files back up to a size limit.
 * CreateExclusive writes and syncs a temporary file beside the target and then links it to the
 * final name, so that a reader of that name does not find a half-written file.
 */
#include "PrivateFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool WriteAll(int descriptor, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size)
    {
        ssize_t written = ::write(descriptor, bytes + done, size - done);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}
}  // namespace

PrivateFile::CreateResult PrivateFile::CreateExclusive(const std::string& hostPath, const void* data, size_t size)
{
    const std::string temporary = hostPath + "." + std::to_string(::getpid()) + ".tmp";
    int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0)
        return FAILED;
    // The mode given to open is reduced by the umask; the owner must still be able to read it.
    bool written = ::fchmod(descriptor, 0600) == 0 && WriteAll(descriptor, data, size) && ::fsync(descriptor) == 0;
    // close stands first so that the descriptor is closed even after a failed write; its own error
    // counts too.
    written = ::close(descriptor) == 0 && written;
    CreateResult result = FAILED;
    if (written)
    {
        // Unlike rename, link refuses an existing name, so a file that is already there is left
        // untouched and reported as EXISTS.
        if (::link(temporary.c_str(), hostPath.c_str()) == 0)
            result = CREATED;
        else if (errno == EEXIST)
            result = EXISTS;
    }
    ::unlink(temporary.c_str());
    return result;
}

bool PrivateFile::Read(const std::string& hostPath, std::string& out, size_t maxBytes)
{
    out.clear();
    int descriptor = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    bool ok = true;
    char buffer[256];
    while (ok)
    {
        ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            ok = got == 0;
            break;
        }
        // A file of exactly maxBytes is accepted: with a limit of 300, pieces of 256 and 44 pass,
        // 256 and 45 fail.
        if (out.size() + static_cast<size_t>(got) > maxBytes)
            ok = false;
        else
            out.append(buffer, static_cast<size_t>(got));
    }
    ::close(descriptor);
    if (!ok)
        out.clear();
    return ok;
}

bool PrivateFile::Sync(FILE* file)
{
    // fflush hands the stream's buffer to the kernel first; fsync alone would miss it.
    return file != nullptr && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
}
