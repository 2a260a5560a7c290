#include "NvramSlaveSimulator.h"

#include "SlaveImageFile.h"
#include "TraceForced.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace
{
// A request: a 16-bit big-endian address and a length byte, then for writes the bytes.
constexpr uint8_t HEADER_SIZE = 3;
// The longest part of an answer after its header.
constexpr uint8_t MAX_ANSWER_BYTES = 250;
// The NVRAM's first bytes: the version field of the slave's memory, a text that may fill it.
constexpr size_t VERSION_FIELD_SIZE = 30;
constexpr const char* READER = "NvramSlaveSimulator";

// Why a stored NVRAM cannot be used: it begins neither with the slave's version text nor with the zero
// of a fresh memory.
std::string NvramFault(const uint8_t* image, size_t)
{
    return SlaveImageFile::HoldsText(image, VERSION_FIELD_SIZE, true) ? "" : "its version field holds no text";
}

// The flash area a slave's memory keeps in the NVFLASH: two banks, each ending in a signature block of
// two 32-bit little-endian words, 0x5A5AA5A5 and 32, that is intact in the bank in use.
constexpr size_t BANK_SIZE = 8192;
constexpr size_t SIGNATURE_BLOCK = 8184;
constexpr uint8_t SIGNATURE_BYTES[] = {0xA5, 0xA5, 0x5A, 0x5A, 32, 0, 0, 0};

// Why a stored NVFLASH cannot be used: it is neither an erased flash nor holds a signed bank.
std::string NvflashFault(const uint8_t* image, size_t size)
{
    if (std::all_of(image, image + size, [](uint8_t byte) { return byte == 0xFF; }))
        return "";
    for (size_t bank = 0; bank + BANK_SIZE <= size; bank += BANK_SIZE)
        if (std::equal(std::begin(SIGNATURE_BYTES), std::end(SIGNATURE_BYTES), image + bank + SIGNATURE_BLOCK))
            return "";
    return "it is neither erased nor holds a signed bank";
}

uint32_t AddressOf(const uint8_t* header)
{
    return (static_cast<uint32_t>(header[0]) << 8) | header[1];
}

void TraceOutside(uint8_t command, const uint8_t* header)
{
    TRACE_FORCE_STREAM("NvramSlaveSimulator: request outside the image, cmd " << static_cast<int>(command)
                                                                               << " address " << AddressOf(header)
                                                                               << " length "
                                                                               << static_cast<int>(header[2]));
}
}  // namespace

NvramSlaveSimulator::NvramSlaveSimulator()
    : nvramFile(SlaveImageFile::PathOf(getTypeText(), getSerialText(), "_NVRAM.bin"), READER),
      nvflashFile(SlaveImageFile::PathOf(getTypeText(), getSerialText(), "_NVFLASH.bin"), READER)
{
    std::memset(nvram, 0, sizeof nvram);
    // A new flash reads as erased.
    std::memset(nvflash, 0xFF, sizeof nvflash);
    (void)SlaveImageFile::Read(nvramFile.path(), nvram, sizeof nvram, READER, "the NVRAM starts afresh", NvramFault);
    (void)SlaveImageFile::Read(nvflashFile.path(), nvflash, sizeof nvflash, READER, "the NVFLASH starts erased",
                               NvflashFault);
}

NvramSlaveSimulator::~NvramSlaveSimulator()
{
    save();
}

void NvramSlaveSimulator::save()
{
    // A file that cannot be written is named by its writer; its image is written again with the next save.
    (void)nvramFile.write(nvram, sizeof nvram);
    (void)nvflashFile.write(nvflash, sizeof nvflash);
    unsaved.reset();
}

void NvramSlaveSimulator::changed()
{
    if (!unsaved)
        unsaved.emplace();
}

void NvramSlaveSimulator::tick()
{
    if (++saveCounter < SAVE_TICKS)
        return;
    saveCounter = 0;
    save();
}

void NvramSlaveSimulator::handleMessage(uint8_t group, uint8_t command, const uint8_t* data, uint8_t length)
{
    if (group != GROUP)
        return;
    if (length < HEADER_SIZE)
    {
        TRACE_FORCE_STREAM("NvramSlaveSimulator: request too short, cmd " << static_cast<int>(command));
        return;
    }
    switch (command)
    {
    case 0:
        read(command, data, nvram, sizeof nvram);
        break;
    case 1:
        write(command, data, length, nvram, sizeof nvram);
        break;
    case 2:
        fixedText(command, data, "dummy panic message");
        break;
    case 3:
        fixedText(command, data, "dummy reset reason");
        break;
    case 4:
        read(command, data, nvflash, sizeof nvflash);
        break;
    case 5:
        write(command, data, length, nvflash, sizeof nvflash);
        break;
    case 6:
        erase(command, data);
        break;
    default:
        TRACE_FORCE_STREAM("unexpected command");
        break;
    }
}

void NvramSlaveSimulator::answer(uint8_t command, const uint8_t* header, const uint8_t* bytes, uint8_t count) const
{
    std::vector<uint8_t> message(header, header + HEADER_SIZE);
    message.insert(message.end(), bytes, bytes + count);
    (void)sendMessage(GROUP, command, message.data(), static_cast<uint8_t>(message.size()));
}

void NvramSlaveSimulator::read(uint8_t command, const uint8_t* header, const uint8_t* image, size_t size) const
{
    const uint32_t address = AddressOf(header);
    const uint8_t count = header[2];
    if (count > MAX_ANSWER_BYTES || address + count > size)
    {
        TraceOutside(command, header);
        return;
    }
    answer(command, header, image + address, count);
}

void NvramSlaveSimulator::write(uint8_t command, const uint8_t* data, uint8_t length, uint8_t* image, size_t size)
{
    const uint32_t address = AddressOf(data);
    // The announced length, as far as the message carries the bytes.
    const uint8_t count = std::min<uint8_t>(data[2], static_cast<uint8_t>(length - HEADER_SIZE));
    if (address + count > size)
    {
        TraceOutside(command, data);
        return;
    }
    std::memcpy(image + address, data + HEADER_SIZE, count);
    changed();
    answer(command, data, nullptr, 0);
}

void NvramSlaveSimulator::fixedText(uint8_t command, const uint8_t* header, const char* text) const
{
    // The requested length, zero-padded: as much of the text and its zero as fits.
    uint8_t reply[HEADER_SIZE + MAX_ANSWER_BYTES] = {};
    const uint8_t count = std::min(header[2], MAX_ANSWER_BYTES);
    std::memcpy(reply, header, HEADER_SIZE);
    reply[2] = count;
    std::memcpy(reply + HEADER_SIZE, text, std::min<size_t>(std::strlen(text) + 1, count));
    (void)sendMessage(GROUP, command, reply, static_cast<uint8_t>(HEADER_SIZE + count));
}

void NvramSlaveSimulator::erase(uint8_t command, const uint8_t* header)
{
    const uint32_t sector = AddressOf(header) / SECTOR_SIZE;
    if ((sector + 1) * SECTOR_SIZE > sizeof nvflash)
    {
        TraceOutside(command, header);
        return;
    }
    std::memset(nvflash + sector * SECTOR_SIZE, 0xFF, SECTOR_SIZE);
    changed();
    answer(command, header, nullptr, 0);
}
