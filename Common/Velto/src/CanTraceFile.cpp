#include "CanTraceFile.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "CanTraceFilter.h"
#include "FileSystem.h"
#include "Trace.h"
#include "VeltoMessageText.h"

namespace
{
// The records of one read, whole records only (7200 of them).
constexpr size_t READ_BYTES = 72000;

uint32_t Value32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

std::string TimeLine(uint32_t seconds)
{
    const time_t time = static_cast<time_t>(seconds);
    struct tm local = {};
    if (localtime_r(&time, &local) == nullptr)
        return std::string();
    return TraceFormat("%4d-%02d-%02u %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                       static_cast<unsigned>(local.tm_mday), local.tm_hour, local.tm_min, local.tm_sec);
}
} // namespace

std::string CanTraceFile::FolderName(uint32_t number)
{
    return TraceFormat("ct%06u", number / 100);
}

std::string CanTraceFile::FileName(uint32_t number, const char* extension)
{
    return FolderName(number) + TraceFormat("/ct%06u.", number) + extension;
}

void CanTraceFile::PutMessage(uint8_t* record, const VeltoMessage& message)
{
    record[0] = static_cast<uint8_t>(message.descriptor >> 8);
    record[1] = static_cast<uint8_t>(message.descriptor);
    for (int i = 0; i < 8; ++i)
        record[2 + i] = message.data[i];
}

void CanTraceFile::PutTime(uint8_t* record, uint32_t seconds)
{
    VeltoMessage time;
    time.descriptor = 0;
    for (uint8_t& byte : time.data)
        byte = 0;
    for (int i = 0; i < 4; ++i)
        time.data[i] = static_cast<uint8_t>(seconds >> (24 - 8 * i));
    PutMessage(record, time);
}

std::string CanTraceFile::ToText(const uint8_t* data, size_t size, const CanTraceFilter& filter)
{
    std::string text;
    for (size_t offset = 0; offset + RECORD_BYTES <= size; offset += RECORD_BYTES)
    {
        const uint8_t* record = data + offset;
        VeltoMessage message;
        message.descriptor = static_cast<uint16_t>(record[0] << 8 | record[1]);
        for (int i = 0; i < 8; ++i)
            message.data[i] = record[2 + i];
        if (message.descriptor == 0)
            text += TimeLine(Value32(record + 2)) + "\n";
        else if (filter.Passes(message))
            text += VeltoMessageText(message) + "\n";
    }
    return text;
}

bool CanTraceFile::Convert(uint32_t number, const CanTraceFilter& filter)
{
    FILE* binary = FileSystem::fopenShared(FileSystem::USB, FileName(number, "bin"), "rb");
    if (binary == nullptr)
        return false;
    FILE* text = FileSystem::fopenShared(FileSystem::USB, FileName(number, "txt"), "w");
    bool written = text != nullptr;
    std::vector<uint8_t> buffer(READ_BYTES);
    size_t filled = 0;
    while (written)
    {
        const size_t read = fread(buffer.data() + filled, 1, buffer.size() - filled, binary);
        filled += read;
        const size_t whole = filled - filled % RECORD_BYTES;
        const std::string lines = ToText(buffer.data(), whole, filter);
        written = fwrite(lines.data(), 1, lines.size(), text) == lines.size();
        // A tail shorter than a record waits for the next read, or ends the file.
        std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(whole),
                  buffer.begin() + static_cast<std::ptrdiff_t>(filled), buffer.begin());
        filled -= whole;
        if (read == 0)
            break;
    }
    if (ferror(binary) != 0)
        written = false;
    if (text != nullptr && !FileSystem::fclose(text))
        written = false;
    (void)FileSystem::fclose(binary);  // read only: nothing is lost when its close fails
    return written;
}
