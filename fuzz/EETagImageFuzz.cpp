// Reads arbitrary bytes as the EEPROM of a tag of each type, as the tag handler reads one (header block,
// then the user data it names, then the CRC check), as a tag's file on the RAM drive, and as a message
// between the proxy and a slave board: nothing may crash or read outside the bytes, a read result never
// names more user data than the EEPROM holds, and a message decodes to what it encodes back.
#include "EETagFile.h"
#include "EETagFormat.h"
#include "EETagMessage.h"
#include "EETagObject.h"
#include "EETagTypes.h"
#include "FileSystem.h"
#include "support/FuzzRoot.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The bytes at address of the input, zeros beyond its end.
void CopyFrom(const std::vector<uint8_t>& input, int32_t address, uint8_t* data, int32_t length)
{
    for (int32_t at = 0; at < length; ++at)
    {
        const int64_t from = static_cast<int64_t>(address) + at;
        data[at] = from >= 0 && from < static_cast<int64_t>(input.size()) ? input[static_cast<size_t>(from)] : 0;
    }
}

void ReadAsTag(int32_t type, const std::vector<uint8_t>& input)
{
    EETagObject tag(0, "FUZZ", type, 0, -1);
    tag.StartRead();
    int32_t address = 0;
    uint8_t* data = nullptr;
    int32_t length = 0;
    for (int step = 0; step < 8 && tag.NextReadStep(address, data, length); ++step)
    {
        if (length < 0 || address < 0 || address + length > tag.GetSize())
            std::abort();
        CopyFrom(input, address, data, length);
    }
    uint8_t revision = 0;
    uint8_t* user = nullptr;
    int32_t capacity = 0;
    int32_t used = 0;
    tag.GetReadResult(revision, user, capacity, used);
    if (capacity != EETagTypes::UserArea(type) || used < 0 || used > capacity)
        std::abort();
    std::free(user);
}

void ReadAsFile(int32_t type, const std::vector<uint8_t>& input)
{
    const EETagFile file(0, "FUZZ");
    FILE* out = FileSystem::fopen(FileSystem::RAM, file.Name(), "wb");
    if (out == nullptr)
        std::abort();
    if (std::fwrite(input.data(), 1, input.size(), out) != input.size() || !FileSystem::fclose(out))
        std::abort();
    if (!file.Activate(type, nullptr, 0))
        std::abort();
    std::vector<uint8_t> block(64, 0);
    const int32_t address = input.empty() ? 0 : input[0] * 16;
    if (!file.Read(address, block.data(), static_cast<int32_t>(block.size())))
        std::abort();
    if (!file.Write(address, block.data(), static_cast<int32_t>(block.size())))
        std::abort();
    FileSystem::remove(FileSystem::RAM, file.Name());
}

void DecodeAsMessage(const std::vector<uint8_t>& input)
{
    EETagMessage message;
    if (!EETagMessage::Decode(input.data(), input.size(), message))
    {
        if (input.size() >= EETagMessage::SHORT_LENGTH)
            std::abort();
        return;
    }
    if (message.name.size() > EETagMessage::NAME_BYTES)
        std::abort();
    const bool withData = input.size() >= EETagMessage::LONG_LENGTH;
    const std::vector<uint8_t> encoded = message.Encode(withData);
    EETagMessage again;
    if (!EETagMessage::Decode(encoded.data(), encoded.size(), again) || again.name != message.name ||
        again.type != message.type || again.block != message.block || again.channel != message.channel ||
        again.address != message.address || again.length != message.length || again.result != message.result ||
        (withData && again.data != message.data))
        std::abort();
    const std::vector<uint8_t> reply =
        EETagMessage::Reply(input.data(), input.size(), EETagMessage::RESULT_SUCCESS, nullptr);
    if (!EETagMessage::Answers(reply, input))
        std::abort();
    (void)message.InitDataSize();
    (void)message.InitDataReference();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)MakeFuzzRoot("EETagImageFuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16 * 1024)
        return 0;
    const std::vector<uint8_t> input(data, data + size);
    for (int32_t type = 0; type < EETagTypes::COUNT; ++type)
        ReadAsTag(type, input);
    ReadAsFile(size > 0 ? data[size - 1] % EETagTypes::COUNT : 0, input);
    DecodeAsMessage(input);
    // The header fields as the drivers read them.
    if (size >= static_cast<size_t>(EETagFormat::HEADER_BYTES))
    {
        (void)EETagFormat::HasMagic(data);
        (void)EETagFormat::StoredCrc(data);
        (void)EETagFormat::StoredLength(data);
        (void)EETagFormat::StoredRevision(data);
    }
    (void)EETagFormat::Crc(data, static_cast<uint32_t>(size));
    return 0;
}
