/*
 * Fills a buffer from the kernel's random source, going on after short reads and signals; after
 * false the buffer may be partly filled.
 */
#include "SecureRandom.h"

#include <cerrno>
#include <cstdint>
#include <sys/random.h>

bool SecureRandom::Fill(void* buffer, size_t size)
{
    auto* bytes = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < size)
    {
        ssize_t got = ::getrandom(bytes + done, size - done, 0);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}
