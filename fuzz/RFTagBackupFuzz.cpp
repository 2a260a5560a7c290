// Reads arbitrary bytes as an RF transponder's last good image kept in the non-volatile memory of its
// block (the backup), as the tag handler restores a transponder whose reads keep failing from it: the
// first half of the input is the image that was backed up, the second the transponder's later content.
// Nothing may crash or read outside the backup or the image, and a read that restores nothing never
// names more user data than the image holds.
#include "Checksum.h"
#include "FileSystem.h"
#include "OSUtilProcessInfo.h"
#include "RFTagObject.h"
#include "support/FuzzRoot.h"
#include "support/NVRAMFuzzCore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int32_t BACKUP_SIZE = 448;

// Reads the transponder once, its content the bytes (0xFF beyond them).
void Read(RFTagObject& tag, const std::vector<uint8_t>& content)
{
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
            data[at] = byte < static_cast<int64_t>(content.size()) ? content[static_cast<size_t>(byte)] : 0xFF;
        }
    }
    // A restored transponder is written back from its backup and read again: its read gives no result.
    if (tag.Restored())
        return;
    uint8_t revision = 0;
    uint8_t* user = nullptr;
    int32_t capacity = 0;
    int32_t used = 0;
    tag.GetReadResult(revision, user, capacity, used);
    if (used < 0 || used > capacity)
        std::abort();
    std::free(user);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)MakeFuzzRoot("RFTagBackupFuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Kept to the end of the run: its processes never stop. A core of type 8 (its memory kept while it
    // runs) with one RF tag whose backup is allocated before the memory starts, as a registration does.
    static RFTagObject* tag = nullptr;
    static const NVRAMFuzzCore* core = new NVRAMFuzzCore("RFBackupFuzz", 8, [](InitSignal&) {
        tag = new RFTagObject(OSUtil::GetCurrentBlock(), "FUZZ", -1, 0, 0, BACKUP_SIZE, 2);
    });
    (void)core;
    if (size > 2 * BACKUP_SIZE)
        return 0;
    const size_t half = size / 2;
    // The image backed up is a good one: its length (from its byte 10, within the user area) and CRC
    // hold, so that the handler's read takes it and backs it up.
    std::vector<uint8_t> backedUp(data, data + half);
    backedUp.resize(static_cast<size_t>(BACKUP_SIZE), 0);
    const uint32_t used = backedUp[10] % (BACKUP_SIZE - RFTagObject::HEADER_SIZE + 1);
    backedUp[7] = backedUp[8] = 0;
    backedUp[9] = static_cast<uint8_t>(used >> 8);
    backedUp[10] = static_cast<uint8_t>(used);
    const uint16_t crc = Crc16(backedUp.data() + RFTagObject::HEADER_SIZE, used, 0);
    backedUp[4] = static_cast<uint8_t>(crc >> 8);
    backedUp[5] = static_cast<uint8_t>(crc);
    std::vector<uint8_t> later(data + half, data + size);
    Read(*tag, backedUp);
    (void)tag->Backup();
    // The later content keeps the data id of the image backed up, so that the backup is its own.
    for (size_t at = 0; at < 4; ++at)
        if (later.size() > at)
            later[at] = tag->TransponderImage()[at];
    Read(*tag, later);
    return 0;
}
