#pragma once

#include <cstdint>
#include <string>

class CosyEndSignal;

// The operations with which the modules of a block work with the block's sequencer. They run in the
// caller's process and reach the block's sequencer manager by signals.
namespace Cosy
{
// Asks the manager to start the list that selector names, with the end sync and analysis stamp; the
// manager returns finishSignal (taken over; may be null) with the list's result when the list ends or
// cannot start.
void startList(const std::string& selector, int32_t endSync, CosyEndSignal* finishSignal, int32_t analysisStamp = 0);
// Asks the manager to stop the list that selector names.
void stopList(const std::string& selector);
// The calling block's sequencer manager; 0 when the block has none.
int32_t getManagerPid();
}  // namespace Cosy
