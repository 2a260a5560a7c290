#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// One job of an RF tag, sent by the RF tag handler to the tag's driver and replied with the result (0
// success, else an error number) and the fields the driver fills. The data is not owned: it points into
// the tag object's image or init data, which the handler keeps until the job is back. Only the thread
// that holds it touches it.
class RFTagJobSig : public SigBase
{
    TYPED_OBJECT(RFTagJobSig)

public:
    static constexpr int32_t JOB_WRITE = 0;
    static constexpr int32_t JOB_READ = 1;
    static constexpr int32_t JOB_DEACT = 2;
    static constexpr int32_t JOB_ACT = 3;
    static constexpr int32_t JOB_WAIT = 4;
    static constexpr int32_t JOB_POLL = 5;
    static constexpr int32_t JOB_CONFIG = 6;
    static constexpr int32_t NO_JOB = 7;

    RFTagJobSig(int32_t block, const std::string& tagName);
    ~RFTagJobSig() override;

    // "WRITE", "READ", "DEACT", "ACT", "WAIT", "POLL", "CONFIG", or "INVALID_JOB" for any other value.
    static const char* JobName(int32_t job);

    int32_t getBlock() const { return block; }
    const std::string& getTagName() const { return tagName; }
    int32_t getAntenna() const { return antenna; }
    void setAntenna(int32_t value) { antenna = value; }
    int32_t getProtocolIndex() const { return protocolIndex; }
    void setProtocolIndex(int32_t value) { protocolIndex = value; }
    uint32_t getId() const { return id; }
    void setId(uint32_t value) { id = value; }
    int32_t getJob() const { return job; }
    void setJob(int32_t value) { job = value; }
    uint8_t* getData() const { return data; }
    void setData(uint8_t* value) { data = value; }
    int32_t getLength() const { return length; }
    void setLength(int32_t value) { length = value; }
    int32_t getAddress() const { return address; }
    void setAddress(int32_t value) { address = value; }
    int32_t getGain() const { return gain; }
    void setGain(int32_t value) { gain = value; }
    uint8_t getPhase() const { return phase; }
    void setPhase(uint8_t value) { phase = value; }
    uint8_t getOption() const { return option; }
    void setOption(uint8_t value) { option = value; }
    uint8_t getPresent() const { return present; }
    void setPresent(uint8_t value) { present = value; }
    uint8_t getVerify() const { return verify; }
    void setVerify(uint8_t value) { verify = value; }
    uint8_t getNewId() const { return newId; }
    void setNewId(uint8_t value) { newId = value; }
    int32_t getResult() const { return result; }
    void setResult(int32_t value) { result = value; }
    uint8_t getProtocolMask() const { return protocolMask; }
    void setProtocolMask(uint8_t value) { protocolMask = value; }

private:
    int32_t block;
    std::string tagName;
    int32_t antenna = 11;
    int32_t protocolIndex = 3;
    uint32_t id = 0;
    int32_t job = NO_JOB;
    uint8_t* data = nullptr;
    int32_t length = 0;
    int32_t address = 0;
    int32_t gain = 4;
    uint8_t phase = 64;
    uint8_t option = 0;
    uint8_t present = 0;
    uint8_t verify = 0;
    uint8_t newId = 0;
    int32_t result = 0;
    uint8_t protocolMask = 0;
};
