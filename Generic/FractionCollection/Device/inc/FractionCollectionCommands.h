#pragma once

#include <cstdint>

class DeviceFractionCollection;
class TimePatternSig;
class TotabSignal;
class VerifySig;

// The command handler of a fraction-collection device: the instrument commands, time-table values and
// verifications that the parser and the parameter handler hand to the fraction-collection process. None
// of the commands is taken yet: each is answered 506, the token is not handled by this owner. The
// caller returns the signals to their senders. Used on the thread of the device's process.
class FractionCollectionCommands
{
public:
    static constexpr int32_t REPLY_NOT_HANDLED = 506;

    // The handler of the device's commands.
    explicit FractionCollectionCommands(DeviceFractionCollection& device);

    void handleTotab(TotabSignal* command);
    void handleTTSig(TimePatternSig* pattern);
    void handleVerify(VerifySig* verification);
};
