#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// One file of a simulated slave that is written whole again and again (SlaveImageFile::Write): a write
// that fails names the file in one forced trace line of writer, once for a run of failures, until a
// write succeeds again. The caller keeps its image, so the next write puts it in the file. Used by one
// thread at a time.
class SlaveImageWriter
{
public:
    SlaveImageWriter(std::string path, const char* writer);

    // Writes the size bytes of image as the whole file; false when it could not be written.
    bool write(const uint8_t* image, size_t size);
    const std::string& path() const { return file; }

private:
    const std::string file;
    const char* const writer;
    // The last write failed and was named.
    bool failing = false;
};
