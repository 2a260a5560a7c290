#pragma once

#include <cstdint>
#include <string>

class DeviceFractionCollection;
class TimePatternSig;
class TotabSignal;
class VerifySig;

// The command handler of a fraction-collection device: registers the FRACCOL parameters and direct
// commands, and hands the parsed commands, time-table values and verifications that reach the
// fraction-collection process to the device, setting the reply code (0 done, 502 value refused, 506
// token not handled by this owner, 851 not allowed during an analysis) and the acknowledge flag. The
// caller returns the signals to their senders. Used on the thread of the device's process.
class FractionCollectionCommands
{
public:
    static constexpr int32_t REPLY_DONE = 0;
    static constexpr int32_t REPLY_REFUSED = 502;
    static constexpr int32_t REPLY_NOT_HANDLED = 506;
    static constexpr int32_t REPLY_IN_ANALYSIS = 851;

    // The handler of the device's commands.
    explicit FractionCollectionCommands(DeviceFractionCollection& device);
    virtual ~FractionCollectionCommands() = default;

    // The 59 parameters with the parameter handler (INIT phase 1), the direct commands with the parser
    // (INIT phase 2).
    static void registerParameters(const char* ownerName);
    static void registerSyntax();

    void handleTotab(TotabSignal* command);
    void handleTTSig(TimePatternSig* pattern);
    void handleVerify(VerifySig* verification);

private:
    // The instructions of the pattern's entry in force, the next two and home, a line each.
    static std::string entriesText(const TimePatternSig& pattern);
    int32_t dispatchTotab(TotabSignal& command);
    int32_t dispatchSetting(TotabSignal& command);
    int32_t dispatchExternalSource(TotabSignal& command);
    int32_t dispatchRinse(TotabSignal& command);
    int32_t dispatchQuery(TotabSignal& command);

    DeviceFractionCollection& device;
};
