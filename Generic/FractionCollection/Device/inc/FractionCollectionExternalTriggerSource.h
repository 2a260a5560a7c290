#pragma once

#include <cstdint>
#include <string>

#include "TypedObject.h"

class FractionTrigger;

// One external trigger source known to a fraction-collection device: a remote peak detector, under the
// socket of its connection, or a peak-trigger input of the external connector, under its line number.
// Its reports become fraction triggers, sent to the process that calls it (the device's). Used on the
// thread of its device's process.
class FractionCollectionExternalTriggerSource : public TypedObject
{
    TYPED_OBJECT(FractionCollectionExternalTriggerSource)

public:
    static constexpr int32_t KIND_PEAK_DETECTION = 1;
    static constexpr int32_t KIND_PEAK_DETECTION_2 = 2;
    static constexpr int32_t KIND_GPIO = 3;

    FractionCollectionExternalTriggerSource(int32_t targetPid, uint16_t key, int32_t kind, const std::string& name);
    ~FractionCollectionExternalTriggerSource() override;

    // "\n    ExternalTriggerSource: <name> (<service or GPIO>)\n        RSID:       <key or invalid>".
    std::string toString() const;

    int32_t getKind() const { return kind; }
    uint16_t getKey() const { return key; }
    const std::string& getName() const { return name; }
    int32_t getTargetPid() const { return targetPid; }

protected:
    // A trigger of the source due at runTime milliseconds, sent to the calling process.
    void sendTrigger(int32_t type, int32_t runTimeMs, int32_t delayMode, int32_t signalId) const;

private:
    int32_t kind;
    uint16_t key;
    std::string name;
    int32_t targetPid;
};
