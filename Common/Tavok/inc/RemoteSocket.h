#pragma once

#include "TavokSocket.h"

// A socket between a controller of this module and a command unit of another module on the bus. The
// internal side is the bus transport; units are told apart by their socket id, and the serving module
// grants the internal triggers with flow-control entries of its own.
class RemoteSocket : public TavokSocket
{
public:
    RemoteSocket(uint8_t outCount, uint8_t inCount);

    void handleTriggers(uint8_t count, uint32_t sid) override;
    // Lets the serving module send two units before the first is consumed.
    void start() override;
    // Unless quiet, sends CLOSE in forward form to the serving module.
    void close(bool quiet) override;
    std::string describe() const override;

protected:
    void externalData(TavokSig* unit) override;
    void internalData(TavokSig* unit) override;
    void externalDone(TavokSig* unit) override;
    void internalDone(TavokSig* unit) override;
    void externalTransmitError(TavokSig* unit) override;
    void internalTransmitError(TavokSig* unit) override;
    bool isInternal(const TavokSig& unit) const override;
    bool isRemote() const override { return true; }
};
