#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "AppProcess.h"
#include "Rational.h"

class FixedPoint;
class RemoteAnalogChannel;
class RemoteAnalogOutCommandSig;
class RemoteAnalogOutDataSignal;
class RemoteAnalogOutRegistrationSignal;

// The analog-output service "AnalogOut", "RemoteAnalogOut": local signal sources publish numbered
// channels and feed them a value per raw-data tick; a remote client connects, gets the channel list,
// and starts one channel with its output interval, range and block size, receiving 24-bit codes in
// blocks. One per block.
//
// Channels and clients live on its own thread; the sources reach it through the two source functions,
// which only send signals.
class RemoteAnalogOut : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 18;
    static constexpr uint32_t STACK_SIZE = 8000;

    // timeBase: seconds per raw-data tick.
    explicit RemoteAnalogOut(const Rational& timeBase);
    ~RemoteAnalogOut() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;

    // For the sources of the calling block: a block without a RemoteAnalogOut panics "Block not found"
    // and nothing is sent.
    static void registerChannel(uint8_t channel, const std::string& name, const std::string& unit,
                                int32_t historyLength, const FixedPoint& lowerLimit, const FixedPoint& upperLimit,
                                const FixedPoint& countsPerUnit);
    static void sendValue(uint8_t channel, double value, uint32_t tickIncrement, uint32_t timeOffset);

private:
    void handleConnect(SigBase* request);
    void handleDisconnect(SigBase* signal);
    void handleCommand(RemoteAnalogOutCommandSig* command);
    void handleRegistration(RemoteAnalogOutRegistrationSignal* registration);
    void handleValue(RemoteAnalogOutDataSignal* value);

    Rational timeBase;
    int32_t remoteHandler = -1;
    std::map<uint8_t, std::unique_ptr<RemoteAnalogChannel>> channels;
    // The channel each connection was last started on; kept after a stop or a disconnect.
    std::map<uint16_t, uint8_t> clientChannels;
};
