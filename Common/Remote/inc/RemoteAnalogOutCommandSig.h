#pragma once

#include <cstdint>

#include "Rational.h"
#include "RemoteSig.h"

// The analog-output service's command from user to provider: attach the connection to one of the
// provider's channels with output settings (active), or release it. Travels whole. Only the process
// that holds the signal touches it.
class RemoteAnalogOutCommandSig : public RemoteSig
{
    TYPED_OBJECT(RemoteAnalogOutCommandSig)

public:
    static constexpr uint32_t CLASS_ID = 59;

    RemoteAnalogOutCommandSig();

    // The RemoteSig part, channel, active, scale (numerator, denominator), mode, value0, value1: 50 bytes.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    uint8_t getChannel() const { return channel; }
    void setChannel(uint8_t value) { channel = value; }
    bool getActive() const { return active; }
    void setActive(bool value) { active = value; }
    Rational getScale() const { return scale; }
    void setScale(const Rational& value) { scale = value; }
    uint8_t getMode() const { return outputMode; }
    void setMode(uint8_t value) { outputMode = value; }
    void getValues(double& first, double& second) const;
    void setValues(double first, double second);

private:
    uint8_t channel = 0;
    bool active = true;
    Rational scale{1, 1};
    uint8_t outputMode = 1;
    double value0 = 0.0;
    double value1 = 1.0;
};
