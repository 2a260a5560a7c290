#pragma once

#include <cstdint>
#include <string>

#include "PendingWrites.h"
#include "SigBase.h"

// A file job of the instrument settings for their writer: delete the file of a key, delete every
// file, or write a value into the file of a key. From its making until the writer has carried it out
// and freed it, it counts as a pending write, which the end of the program lets finish. Owned by one
// thread at a time.
class InstrSetSig : public SigBase
{
    TYPED_OBJECT(InstrSetSig)

public:
    static constexpr int32_t JOB_DELETE = 0;
    static constexpr int32_t JOB_DELETE_ALL = 1;
    static constexpr int32_t JOB_WRITE = 2;

    InstrSetSig();
    InstrSetSig(int32_t job, const std::string& key, const std::string& value);
    ~InstrSetSig() override;

    int32_t getJob() const { return job; }
    const std::string& getKey() const { return key; }
    const std::string& getValue() const { return value; }

private:
    int32_t job = 0;
    std::string key;
    std::string value;
    PendingWrites::Hold pending;
};
