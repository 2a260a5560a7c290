#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

class OLStepperEncDrive;

// The stepper drives of a few fixed names that a caller visits again and again (the simulated FPGA at
// each of its steps), with what their last lookup in the drive registry found: OLStepperEncDrive's
// visitByNames looks the names up again only after the registry changed. Only visitByNames reads and
// writes it, under the registry's lock.
class NamedStepperDrives
{
public:
    static constexpr size_t MAX_DRIVES = 4;

    // At most MAX_DRIVES names (those beyond are ignored), which outlive it.
    NamedStepperDrives(std::initializer_list<const char*> names);

private:
    friend class OLStepperEncDrive;

    const char* names[MAX_DRIVES] = {};
    OLStepperEncDrive* drives[MAX_DRIVES] = {};
    size_t count = 0;
    // The registry's change count when the names were looked up; 0: never (the registry's starts at 1).
    uint64_t lookedUpAt = 0;
};
