#pragma once

#include <cstdint>

// The EEPROM types of the tags (0 to 6): the EEPROM's size, the kind value of its read results, its
// block size (the write granularity and the size of the tag header) and the driver that serves a local
// tag of the type (0 the SPI driver, 1 the 1-Wire driver).
namespace EETagTypes
{
struct Type
{
    int32_t size;
    int32_t kind;
    int32_t blockSize;
    int32_t driver;
};

constexpr int32_t COUNT = 7;
constexpr int32_t DRIVER_SPI = 0;
constexpr int32_t DRIVER_ONE_WIRE = 1;
constexpr Type TABLE[COUNT] = {{512, 2, 32, DRIVER_ONE_WIRE},  {128, 2, 32, DRIVER_ONE_WIRE},
                               {2560, 2, 32, DRIVER_ONE_WIRE}, {128, 2, 32, DRIVER_ONE_WIRE},
                               {2048, 2, 16, DRIVER_SPI},      {4096, 2, 32, DRIVER_SPI},
                               {8192, 2, 32, DRIVER_SPI}};

constexpr bool Valid(int32_t type) { return type >= 0 && type < COUNT; }
// The row of a valid type.
constexpr const Type& Of(int32_t type) { return TABLE[type]; }
// The user area: the size without the header block.
constexpr int32_t UserArea(int32_t type) { return TABLE[type].size - TABLE[type].blockSize; }
}  // namespace EETagTypes
