// Reads arbitrary bytes as the status-LED colour file "LEDColors.txt": the load must neither crash nor
// read outside the bytes, every channel it sets must be a percent of the file held to 0..100 (the
// defaults are such channels too), and loading the same file again must give the same table.
#include "FileSystem.h"
#include "LEDColorTable.h"
#include "support/Check.h"
#include "support/FuzzRoot.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace
{
using Table = std::array<LEDColorTable::Color, LEDColorTable::STATE_COUNT>;

void Write(const std::string& bytes)
{
    FILE* file = FileSystem::fopenShared(FileSystem::FLASH, LEDColorTable::FILE_NAME, "wb");
    Check(file != nullptr);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    Check(FileSystem::fclose(file) && written);
}

Table Loaded()
{
    LEDColorTable::reset();
    LEDColorTable::load();
    Table table;
    for (int32_t state = 0; state < LEDColorTable::STATE_COUNT; ++state)
        table[static_cast<size_t>(state)] = LEDColorTable::get(state);
    return table;
}

// Whether value is the channel of a percent of 0..100.
bool IsPercentChannel(uint8_t value)
{
    for (int32_t percent = 0; percent <= 100; ++percent)
        if (percent * 255 / 100 == value)
            return true;
    return false;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)MakeFuzzRoot("LEDColorsFuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Write(std::string(reinterpret_cast<const char*>(data), size));
    const Table first = Loaded();
    for (const LEDColorTable::Color& color : first)
        Check(IsPercentChannel(color.red) && IsPercentChannel(color.green) && IsPercentChannel(color.blue));
    Check(Loaded() == first);
    return 0;
}
