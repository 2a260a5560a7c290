#pragma once

class InitSignal;

// The setpoints of the run coordination: "MAIN" and "TOUT" of the Mocca process, "STPT" and "POST" of
// the run timer. Each owner registers its own with the block's parameter handler in INIT phase 1; the
// handler then answers their queries and hands every accepted value to the owner.
namespace MoccaParameters
{
// Sends the registrations of the owner's parameters to the parameter handler that the init signal
// names; nothing when the core has none.
void registerOwnParameters(const InitSignal& signal, const char* owner);
}  // namespace MoccaParameters
