#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The files of a simulated slave: binary images in the folder "NVRAM" of the root folder, named
// "<type>_<serial><suffix>". Used by one thread at a time.
namespace SlaveImageFile
{
// The host path of the slave's file with suffix; creates the folder "NVRAM" when it is missing.
std::string PathOf(const std::string& typeText, const std::string& serialText, const char* suffix);
// Reads at most size bytes of the file into image; false when the file cannot be opened.
bool Read(const std::string& path, uint8_t* image, size_t size);
// Writes the size bytes of image as the whole file, through a temporary file that takes the file's
// place once complete; a file that cannot be written is left as it was.
void Write(const std::string& path, const uint8_t* image, size_t size);
}  // namespace SlaveImageFile
