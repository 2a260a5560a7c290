#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// The file into which the dump process appends the buffers of the next listings: a drive, a file name
// and whether the name is taken as it is (shared not 0) or in the core's directory of the drive, where
// an older file of the name is deleted first (shared 0). Used by the thread of the process that holds it.
class DiagConfigSignal : public SigBase
{
    TYPED_OBJECT(DiagConfigSignal)

public:
    DiagConfigSignal(int32_t drive = 0, const std::string& fileName = {}, int32_t shared = 0);
    ~DiagConfigSignal() override;

    int32_t getDrive() const { return drive; }
    const std::string& getFileName() const { return fileName; }
    int32_t getShared() const { return shared; }
    // The file named, as one text: the same for every configuration of that file.
    std::string fileKey() const;

private:
    int32_t drive;
    std::string fileName;
    int32_t shared;
};
