#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "VeltoMessage.h"

class CanTraceFilter;

// The recording files of the bus trace: numbered binary files "ct%06d/ct%06d.bin" (the number
// divided by 100, the number) on the USB drive, made of 10-byte records (the descriptor big-endian,
// then data bytes 0 to 7); a record with descriptor 0 is a time record that holds the calendar time in
// seconds, big-endian, in its bytes 2 to 5. Conversion turns a file into "ct%06d/ct%06d.txt": one
// line per time record and per message record that passes the filter; a tail shorter than a record
// is ignored.
//
// Pure functions but Convert, which uses the file system; any thread may call them.
class CanTraceFile
{
public:
    static constexpr size_t RECORD_BYTES = 10;

    // "ct%06d/ct%06d" and the extension, and the folder "ct%06d" of a number.
    static std::string FolderName(uint32_t number);
    static std::string FileName(uint32_t number, const char* extension);

    static void PutMessage(uint8_t* record, const VeltoMessage& message);
    static void PutTime(uint8_t* record, uint32_t seconds);

    // The text of every whole record in data, each line ended by "\n".
    static std::string ToText(const uint8_t* data, size_t size, const CanTraceFilter& filter);
    // Converts file number to its text file; false when either file cannot be opened or written.
    static bool Convert(uint32_t number, const CanTraceFilter& filter);
};
