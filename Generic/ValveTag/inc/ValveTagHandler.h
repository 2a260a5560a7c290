#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AppProcess.h"
#include "ValveTagData.h"

class DiagCounter;
class TagEventSig;
class TimeOverSignal;
class TotabSignal;

// The process that reads the RF tag of one rotary valve at start-up and tells the valve's process by one
// ValveTagSignal what kind of valve is mounted, keeps the valve's switch counter on the tag, answers the
// valve-information commands and raises the valve's tag error. A host whose valve has no readable tag
// gives it fixed data instead: the handler then announces those after a short delay and leaves the tag
// alone. Index 0, 1 or 2 selects the names, commands, tokens and event numbers.
//
// Threads: the set-up calls run before the process starts; then everything runs in the process.
class ValveTagHandler : public AppProcess
{
public:
    // The tag status.
    static constexpr int32_t STATUS_NONE = 0;
    static constexpr int32_t NOT_PRESENT = 1;
    static constexpr int32_t PRESENT = 2;
    static constexpr int32_t FAILED = 3;

    // The initial image of a valve tag: a 7-port, 6-position valve rated for 30000 switches.
    static const std::vector<uint8_t>& defaultTagImage();
    static const char* processName(int32_t index);

    // receiverName: the valve process told of the tag; index 0, 1 or 2.
    ValveTagHandler(const std::string& receiverName, int32_t index);
    ~ValveTagHandler() override;

    void setAntennaParameters(int32_t antenna, int32_t gain, uint8_t phase, uint8_t protocolFlag,
                              const uint8_t* initialImage, uint8_t imageLength);
    // P1 the switch counter's event, P2 the tag error's event, P3 and P4 event number and reply code of the
    // permanent error, P5 kept for the registration.
    void setEventControllerParameters(int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5);
    // Fixed-data mode: no tag work; these data are announced after the start-up wait.
    void setValveData(const std::string& partNumber, const std::string& serialNumber, uint8_t portCount,
                      uint8_t positionCount, int16_t positionOffset, int16_t positionStep,
                      const std::map<uint8_t, uint8_t>& positionMap, int16_t maxPressure, int32_t maxSwitches);
    void setCounterWriteInterval(int32_t interval) { counterWriteInterval = interval; }

    int32_t status() const { return mRFStatus; }

protected:
    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

private:
    void onTagEvent(const TagEventSig& event);
    void onTimer(const TimeOverSignal& expiry);
    void handleCommand(TotabSignal& command);
    bool readTag();
    // The field's bytes when it was read with the expected type, else none.
    std::vector<uint8_t> getTagField(const char* key, int32_t type) const;
    void reportTagError(int32_t parameter);
    void sendValveTag(bool valid);
    void trace(const char* text) const;
    void defineValveTagEvents(int32_t eventControllerPid) const;

    std::string receiverName;
    int32_t index;
    std::string tagName;
    int32_t tagHandlerPid = -1;
    int32_t receiverPid = -1;
    std::unique_ptr<DiagCounter> switchCounter;
    bool tagMode = true;
    int32_t counterWriteInterval = 10;
    int32_t mRFStatus = STATUS_NONE;
    ValveTagData data;
    std::string valveDrive = "----";
    int32_t antenna = 0;
    int32_t gain = 0;
    uint8_t phase = 0;
    uint8_t protocolFlag = 0;
    const uint8_t* initialImage = nullptr;
    uint8_t imageLength = 0;
    bool antennaSet = false;
    int32_t p[5] = {};
    bool eventControllerSet = false;
};
