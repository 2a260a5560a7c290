// Reads arbitrary bytes as the memory of an RF transponder of each protocol, as the tag handler reads
// one (the first piece, the further pieces its header names, the second read that checks the first), as
// a transponder's file on the RAM drive at the address and length a slave message names, and as such a
// message: nothing may crash or read outside the bytes, and a read result never names more user data
// than the transponder holds.
#include "FileSystem.h"
#include "RFTagFile.h"
#include "RFTagMessage.h"
#include "RFTagObject.h"
#include "support/FuzzRoot.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
void ReadAsTransponder(uint8_t protocolMask, const std::vector<uint8_t>& input)
{
    RFTagObject tag(0, "FUZZ", -1, 0, 0, 0, protocolMask);
    tag.StartRead();
    int32_t address = 0;
    uint8_t* data = nullptr;
    int32_t length = 0;
    for (int step = 0; step < 64 && tag.ReadStep(address, data, length); ++step)
    {
        const int64_t from = static_cast<int64_t>(address) * RFTagObject::HEADER_SIZE;
        if (length < 0 || address < 0 || from + length > tag.ImageSize())
            std::abort();
        for (int32_t at = 0; at < length; ++at)
        {
            const int64_t byte = from + at;
            data[at] = byte < static_cast<int64_t>(input.size()) ? input[static_cast<size_t>(byte)] : 0;
        }
    }
    uint8_t revision = 0;
    uint8_t* user = nullptr;
    int32_t capacity = 0;
    int32_t used = 0;
    tag.GetReadResult(revision, user, capacity, used);
    if (capacity != tag.Capacity() || used < 0 || used > capacity)
        std::abort();
    std::free(user);
}

void ServeFromFile(const std::vector<uint8_t>& input)
{
    RFTagMessage::Request request;
    if (!RFTagMessage::Decode(input.data(), input.size(), request))
    {
        if (input.size() >= RFTagMessage::LONG_LENGTH)
            std::abort();
        return;
    }
    if (request.name.size() > RFTagMessage::NAME_BYTES)
        std::abort();
    // The file is the message's own bytes; the slave board reads and writes at most one data area.
    const RFTagFile file(0, "FUZZ");
    FILE* out = FileSystem::fopen(FileSystem::RAM, file.Name(), "wb");
    if (out == nullptr)
        std::abort();
    if (std::fwrite(input.data(), 1, input.size(), out) != input.size() || !FileSystem::fclose(out))
        std::abort();
    if (!file.Activate(request.protocolIndex, nullptr, 0))
        std::abort();
    std::vector<uint8_t> area(RFTagMessage::DATA_BYTES, 0);
    const int32_t length = request.length % (RFTagMessage::DATA_BYTES + 1);
    if (file.Read(request.address, area.data(), length) == RFTagFile::Access::NO_FILE)
        std::abort();
    (void)file.Write(request.address, area.data(), length % (RFTagMessage::WRITE_BYTES + 1));
    FileSystem::remove(FileSystem::RAM, file.Name());
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)MakeFuzzRoot("RFTagImageFuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const std::vector<uint8_t> input(data, data + size);
    for (const uint8_t protocolMask : {1, 2, 4})
        ReadAsTransponder(protocolMask, input);
    ServeFromFile(input);
    return 0;
}
