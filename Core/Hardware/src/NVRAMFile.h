#pragma once

#include <cstdint>
#include <string>

// The raw image files of the non-volatile memory on the FLASH drive (shared paths, no per-core
// folder). Any thread.
namespace NVRAMFile
{
// Reads at most length bytes into destination: the bytes read, -1 when the file cannot be opened.
int32_t Read(const std::string& path, uint8_t* destination, int32_t length);
// Whether the file holds more than size bytes; false when it cannot be opened.
bool HoldsMoreThan(const std::string& path, int32_t size);
// Puts bytes in the file's place whole (a temporary file renamed over it), counted as a pending write;
// a file that cannot be written is named in a forced trace line and stays as it was.
bool Write(const std::string& path, const std::string& bytes);
// Removes the file; true when it is gone.
bool Remove(const std::string& path);
}  // namespace NVRAMFile
