#pragma once

#include <cstdint>
#include <string>

// The file that holds a simulated RF transponder's memory in the image format of RFTagObject: on the
// RAM drive in the calling core's folder, named by the directory of the tag's block (its number for a
// block without information), "_", the tag name and ".rftag".
class RFTagFile
{
public:
    enum class Access
    {
        DONE,
        // The file cannot be opened (READ or WRITE before the tag's first ACT).
        NO_FILE,
        // The file is shorter than the address and length asked for.
        OUT_OF_RANGE
    };

    RFTagFile(int32_t block, const std::string& tagName);

    const std::string& Name() const { return name; }
    // Creates the image of the protocol index (3 taken as 0) when the file is missing or empty: every
    // byte 0x55 and, with init data, their header and the data; an existing file is left as it is.
    // False when it cannot be opened.
    bool Activate(int32_t protocolIndex, const uint8_t* initData, int32_t length) const;
    // length bytes at the 16-byte block address.
    Access Read(int32_t address, uint8_t* data, int32_t length) const;
    Access Write(int32_t address, const uint8_t* data, int32_t length) const;

private:
    std::string name;
};
