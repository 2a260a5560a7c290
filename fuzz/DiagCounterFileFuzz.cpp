// Reads arbitrary bytes as the file of a block's FLASH counters ("Diag/Cnt"), line by line as the
// diagnosis process restores the counters' bases at start: nothing may crash or read outside the bytes,
// and every line that gives bases gives them again once written back as the file's line.
#include "FlashCntDesc.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16 * 1024)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= input.size())
    {
        size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        const std::string line = input.substr(start, end - start);
        start = end + 1;
        std::string name;
        int32_t total = 0;
        int32_t value = 0;
        if (!FlashCntDesc::readLine(line, name, total, value))
            continue;
        if (name.find(',') != std::string::npos || name.find('\n') != std::string::npos)
            std::abort();
        std::string written = FlashCntDesc::fileLine(name, total, value);
        if (written.empty() || written.back() != '\n')
            std::abort();
        written.pop_back();
        std::string againName;
        int32_t againTotal = 0;
        int32_t againValue = 0;
        if (!FlashCntDesc::readLine(written, againName, againTotal, againValue) || againName != name ||
            againTotal != total || againValue != value)
            std::abort();
    }
    return 0;
}
