#pragma once

#include "TavokSocket.h"

// A socket between a controller and a command unit of this module (or the command handler itself, for
// the control sockets). The internal side is told apart by the sender of a unit.
class LocalSocket : public TavokSocket
{
public:
    // out and in are the command unit's numbers of out- and in-buffers; direct is set when the
    // controller is connected to this module itself.
    LocalSocket(uint8_t outCount, uint8_t inCount, bool direct);

    void handleTriggers(uint8_t count, uint32_t sid) override;
    void start() override;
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

    bool isRemote() const override { return false; }

private:
    // Scrambled data travels only between this module and a controller that switched it on.
    bool scrambles() const { return !isControl && scrambling && directController; }

    bool directController;
};
