#pragma once

// The hardware services that the static misc main works with: the FPGA bit that follows the bus power,
// its interrupt handler (unit 0, source 0) and the set-up of the remote-line interrupt.
// Slot: ServiceSlot<StaticMiscHardware>. Called on the misc main's thread.
class StaticMiscHardware
{
public:
    // Sets or clears the bus power bit of the FPGA.
    virtual void setBusPower(bool on) = 0;
    // INIT phase 4: installs the misc main's interrupt handler, then sets up the remote-line interrupt,
    // which reports the line's present state to the event controllers of group 1.
    virtual void installInterrupts() = 0;
    // DEINIT phase 3: removes the misc main's interrupt handler.
    virtual void removeInterrupts() = 0;

protected:
    ~StaticMiscHardware() = default;
};
