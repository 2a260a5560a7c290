#pragma once

#include <cstdint>
#include <string>

// The copy of an RF tag's last good image in the non-volatile memory of the tag's block: up to 512
// bytes in at most four NVRAM blocks of 128 bytes (power-fail class), which outlast a restart. Without
// an NVRAM handler for the block the backup holds nothing: reads and writes fail.
//
// Allocated on the registering thread before the NVRAM start; used by the RF tag handler's thread.
class RFTagBackup
{
public:
    static constexpr int32_t MAX_SIZE = 512;
    static constexpr int32_t PIECE_SIZE = 128;
    static constexpr int32_t MAX_PIECES = 4;

    // A size above 512: the panic "RFTagBackup, invalid backup size!" and no backup.
    RFTagBackup(int32_t block, int32_t size);

    // The NVRAM blocks, named name + "Backup" for one piece, else name + "Backup_" + 1 to 4.
    void Allocate(const std::string& name);
    // Moves min(size, length) bytes through the pieces in order; false when a piece cannot be reached.
    bool Read(uint8_t* buffer, int32_t length) const;
    bool Write(const uint8_t* data, int32_t length) const;
    // Backup time := now (calendar seconds); Clear sets it to 0 (none).
    void Stamp();
    void Clear() { backupTime = 0; }
    uint32_t BackupTime() const { return backupTime; }
    int32_t Size() const { return size; }

private:
    template <typename Move>
    bool Each(int32_t length, Move move) const;

    int32_t block;
    // -1 for a piece that was not allocated.
    int32_t handles[MAX_PIECES] = {-1, -1, -1, -1};
    int32_t size;
    uint32_t backupTime = 0;
};
