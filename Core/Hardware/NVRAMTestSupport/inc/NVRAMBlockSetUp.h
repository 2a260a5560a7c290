#pragma once

#include <cstdint>
#include <string>

class InitSignal;

// The non-volatile memory handler of a core's block, with the version information of a main firmware
// (the revision as given, build "0042"), made under the block's own init signal so that the block's INIT
// and DEINIT phases reach it. Made, carried through its phases and dropped on a thread of the block (a
// test core's or a fuzz target's runner); what the handler is to hold is allocated between the making and
// INIT phase 5, when it takes its allocations.
class NVRAMBlockSetUp
{
public:
    explicit NVRAMBlockSetUp(int32_t block, const std::string& revision = "01.00");
    // Destroys the handler unless the caller did, frees the init signal and ends the version information.
    ~NVRAMBlockSetUp();
    NVRAMBlockSetUp(const NVRAMBlockSetUp&) = delete;
    NVRAMBlockSetUp& operator=(const NVRAMBlockSetUp&) = delete;

    // The INIT phases from to to.
    void Init(int32_t from, int32_t to);
    // The DEINIT phases from to to, with a de-init signal that knows the processes of the init signal.
    void DeInit(int32_t from, int32_t to);
    // The block's init signal, for processes made after the handler that are to take part in the phases.
    InitSignal* Signal() const { return initSignal; }

private:
    const int32_t block;
    InitSignal* initSignal = nullptr;
};
