#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The files of a simulated slave: binary images in the folder "NVRAM" of the root folder, named
// "<type>_<serial><suffix>". Used by one thread at a time.
namespace SlaveImageFile
{
// Why a whole image cannot be used; empty when it can.
using Check = std::string (*)(const uint8_t* image, size_t size);

// The host path of the slave's file with suffix; creates the folder "NVRAM" when it is missing.
std::string PathOf(const std::string& typeText, const std::string& serialText, const char* suffix);
// Reads the file into image when it holds exactly size bytes that pass check (when given): true then.
// Otherwise image stays as it was and the answer is false; a file that is there but cannot be used (a
// folder, unreadable, empty, cut, longer or failing check) is named in one forced trace line of reader,
// with the reason and kept, what the reader holds instead.
bool Read(const std::string& path, uint8_t* image, size_t size, const char* reader, const char* kept,
          Check check = nullptr);
// Whether the field of size bytes holds a text of printable ASCII characters, ended by a zero within
// the field or, when it may fill the field (mayFill), at its end.
bool HoldsText(const uint8_t* field, size_t size, bool mayFill = false);
// Writes the size bytes of image as the whole file, through a temporary file that takes the file's
// place once complete; a file that cannot be written (opened, written, closed or renamed) is left as it
// was, and the answer is false.
bool Write(const std::string& path, const uint8_t* image, size_t size);
}  // namespace SlaveImageFile
