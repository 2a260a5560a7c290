#pragma once

#include <cstdint>

#include "RunnableObject.h"

class TavokSig;
class VeltoToTavokSig;

// The bus transport of the command protocol (processes "CanConnection" on channel 9 for the modules
// and "DavConnection" on channel 3 for controllers on the bus): it registers its channel with the bus
// process "VeltoNmtProcess", sends every unit it is given as one transfer to the node of the unit's
// socket id, hands received units to the dispatcher with its source, and tells the sender of a unit
// whether it went out. The bus reports the changes of the network through the registration.
//
// Threads: the stack sets it up before its process starts; from then on it runs in its own process.
class CanToTavok : public RunnableObject
{
public:
    static constexpr uint32_t NO_CHANNEL = 0xEF;
    static constexpr uint8_t NO_SOURCE = 255;

    void setChannel(uint32_t value) { channel = value; }
    void setDispatcher(int32_t pid) { dispatcherPid = pid; }
    void setSource(uint8_t value) { source = value; }

    // Finds the bus and registers the channel; a missing bus or setting is a fatal error.
    void onThreadStart() override;
    void sigHandler(SigBase* signal) override;

private:
    // A transfer that the bus gave back: a received unit, or the outcome of a sent one.
    void veltoSigHandler(VeltoToTavokSig* transfer);
    // A unit to send over the bus.
    void canConTavokSigHandler(TavokSig* unit);

    int32_t dispatcherPid = -1;
    uint8_t source = NO_SOURCE;
    int32_t busPid = -1;
    uint32_t channel = NO_CHANNEL;
};
