#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "CanSlaveSimulatorBase.h"
#include "PendingWrites.h"
#include "SlaveImageWriter.h"

// Group 2 of a simulated slave: its NVRAM (3780 bytes) and NVFLASH (16384 bytes), kept in memory and in
// the files "NVRAM/<type>_<serial>_NVRAM.bin" and "_NVFLASH.bin", saved every 5 s and when it is deleted;
// a file that is missing or named as bad (not of the image's size, an NVRAM that begins with no version
// text, or an NVFLASH that is neither erased nor holds a bank with its signature block) leaves its image
// fresh: the NVRAM zero, the NVFLASH erased; a file that cannot be saved is named once for a run of
// failed saves, and the image it keeps is saved again with the next;
// the panic text and the reset reason are fixed texts. A change answered but not yet saved is a pending
// write, so that the program's end waits for the next save.
class NvramSlaveSimulator : public CanSlaveSimulatorBase
{
public:
    static constexpr uint8_t GROUP = 2;
    static constexpr size_t NVRAM_SIZE = 3780;
    static constexpr size_t NVFLASH_SIZE = 16384;
    static constexpr size_t SECTOR_SIZE = 1024;
    // Ticks of 100 ms between two saves.
    static constexpr uint8_t SAVE_TICKS = 50;

    NvramSlaveSimulator();
    // Saves both images.
    ~NvramSlaveSimulator() override;

    void handleMessage(uint8_t group, uint8_t command, const uint8_t* data, uint8_t length) override;
    void tick() override;

private:
    void save();
    // An image changed: pending until the next save.
    void changed();
    void answer(uint8_t command, const uint8_t* header, const uint8_t* bytes, uint8_t count) const;
    void read(uint8_t command, const uint8_t* header, const uint8_t* image, size_t size) const;
    void write(uint8_t command, const uint8_t* data, uint8_t length, uint8_t* image, size_t size);
    void fixedText(uint8_t command, const uint8_t* header, const char* text) const;
    void erase(uint8_t command, const uint8_t* header);

    SlaveImageWriter nvramFile;
    SlaveImageWriter nvflashFile;
    uint8_t saveCounter = 0;
    std::optional<PendingWrites::Hold> unsaved;
    uint8_t nvram[NVRAM_SIZE];
    uint8_t nvflash[NVFLASH_SIZE];
};
