#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// One job of an EEPROM tag, sent by the EEPROM tag handler to the tag's driver and replied with the
// result (0 success, else an error number). The data is not owned: it points into the tag object's
// image or init data, which stay untouched until the job is back. Only the thread that holds it
// touches it.
class EETagJobSig : public SigBase
{
    TYPED_OBJECT(EETagJobSig)

public:
    static constexpr int32_t INVALID_JOB = 4;
    static constexpr int32_t NO_TYPE = 7;

    EETagJobSig(int32_t block, const std::string& tagName);
    ~EETagJobSig() override;

    // "WRITE", "READ", "DEACT", "ACT", or "INVALID_JOB" for any other value.
    static const char* JobName(int32_t job);

    int32_t getBlock() const { return block; }
    const std::string& getTagName() const { return tagName; }
    int32_t getJob() const { return job; }
    void setJob(int32_t value) { job = value; }
    uint8_t* getData() const { return data; }
    void setData(uint8_t* value) { data = value; }
    int32_t getLength() const { return length; }
    void setLength(int32_t value) { length = value; }
    int32_t getAddress() const { return address; }
    void setAddress(int32_t value) { address = value; }
    int32_t getEepromType() const { return eepromType; }
    void setEepromType(int32_t value) { eepromType = value; }
    int32_t getResult() const { return result; }
    void setResult(int32_t value) { result = value; }
    uint16_t getChannel() const { return channel; }
    void setChannel(uint16_t value) { channel = value; }

private:
    int32_t block;
    std::string tagName;
    int32_t job = INVALID_JOB;
    uint8_t* data = nullptr;
    int32_t length = 0;
    int32_t address = 0;
    int32_t eepromType = NO_TYPE;
    int32_t result = 0;
    uint16_t channel = 0;
};
