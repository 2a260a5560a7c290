#pragma once

#include <cstdint>
#include <string>

#include "CanSlaveSimulatorBase.h"
#include "SlaveImageWriter.h"

// Group 5 of a simulated slave: its version record of 16 fields of 128 bytes, kept in the file
// "NVRAM/<type>_<serial>_VersionInfo.bin" as it is in memory and saved on every write; a file that cannot
// be saved is named once for a run of failed saves, and the record it keeps is saved again with the next.
class VersionRecordSlaveSimulator : public CanSlaveSimulatorBase
{
public:
    static constexpr uint8_t GROUP = 5;
    static constexpr uint8_t FIELD_COUNT = 16;
    static constexpr size_t FIELD_SIZE = 128;

    // The defaults, then the file; a missing file is written with the defaults, and so is one that is
    // named as bad: cut, or with a text field that holds no printable text ended within it, or a revision
    // field that holds no revision.
    VersionRecordSlaveSimulator();

    void handleMessage(uint8_t group, uint8_t command, const uint8_t* data, uint8_t length) override;

private:
    void writeField(const uint8_t* data, uint8_t length);
    void readField(const uint8_t* data, uint8_t length) const;
    void save();

    SlaveImageWriter recordFile;
    uint8_t record[FIELD_COUNT][FIELD_SIZE];
};
