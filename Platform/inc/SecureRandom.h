#pragma once

#include <cstddef>

// Random bytes from the host's cryptographic source, for key material. Any thread may call it.
class SecureRandom
{
public:
    // Fills the buffer completely; false when the host could not deliver (the buffer is then undefined).
    static bool Fill(void* buffer, size_t size);
};
