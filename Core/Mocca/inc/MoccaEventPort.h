#pragma once

#include <cstdint>

// Where the run coordination sends its triggers, events and errors for the block's event controller.
// Events go through EventSignal's installed handlers; triggers through the trigger sender that the core
// installs once at start (the event controller's, which finds the calling block's controller). Without
// a trigger sender a trigger is traced as lost, never taken as delivered. Any process may send; the
// sender is installed before the cores' processes run.
class MoccaEventPort
{
public:
    using TriggerSender = void (*)(int32_t trigger);

    static void setTriggerSender(TriggerSender sender);

    static void sendTrigger(int32_t trigger);
    // A value event ('V') with parameter and mode for every controller.
    static void sendValueEvent(int32_t number, int32_t parameter, int32_t mode);
    // An error event with its parameter, then trigger 1.
    static void sendError(int32_t number, int32_t parameter);
};
