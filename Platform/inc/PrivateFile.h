#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Small host files that only the owner may read (key material), and the durable end of a written file.
// Any thread may call it.
class PrivateFile
{
public:
    enum CreateResult
    {
        CREATED,  // the file now holds the data
        EXISTS,   // a file of that name was already there; it is left unchanged
        FAILED,   // nothing was created
    };

    // Creates the file with the data, readable and writable by the owner only (mode 0600). The data is
    // written to a temporary file beside it and linked into place only when complete, so the file is
    // never seen half written, and of two creators at the same time exactly one wins.
    static CreateResult CreateExclusive(const std::string& hostPath, const void* data, size_t size);

    // The whole file into out when it holds at most maxBytes bytes; false when it cannot be read or is
    // larger.
    static bool Read(const std::string& hostPath, std::string& out, size_t maxBytes);

    // Pushes the written data of an open file through to the storage device (flush, then sync).
    static bool Sync(FILE* file);
};
