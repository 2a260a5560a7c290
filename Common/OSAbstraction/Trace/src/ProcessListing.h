#pragma once

#include <cstdint>
#include <string>

// The texts of the process listing.
class ProcessListing
{
public:
    // "Block id=0x%08lx\n".
    static std::string BlockLine(int32_t block);
    // One process: a space, the name padded with "." to 22 characters, ".", "0x" and the pid in 8
    // hexadecimal digits, " (=", the pid in signed decimal, ")\n".
    static std::string ProcessLine(const std::string& name, int32_t pid);
    // The console output of PrintProcessList for a listing text; marker selects the blocks shown
    // ("0x" all, else the block line's id).
    static std::string PrintText(const std::string& listing, const std::string& marker, bool allBlocks);
};
