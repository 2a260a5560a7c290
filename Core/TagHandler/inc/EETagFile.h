#pragma once

#include <cstdint>
#include <string>

// The file that holds a simulated EEPROM tag's contents: the raw image, on the RAM drive in the calling
// core's folder, named by the directory of the tag's block (its number for a block without information),
// "_", the tag name and ".eetag".
class EETagFile
{
public:
    EETagFile(int32_t block, const std::string& tagName);

    const std::string& Name() const { return name; }
    // Creates the file when it is missing or empty, with the initial image of the type (with the
    // contents when given); an existing file is left as it is. False when it cannot be opened.
    bool Activate(int32_t type, const uint8_t* contents, int32_t size) const;
    // Reads length bytes at address into data (bytes beyond the file's end stay as they were); false
    // when the file cannot be opened.
    bool Read(int32_t address, uint8_t* data, int32_t length) const;
    // Writes length bytes of data at address; false when the file cannot be opened or written.
    bool Write(int32_t address, const uint8_t* data, int32_t length) const;

private:
    std::string name;
};
