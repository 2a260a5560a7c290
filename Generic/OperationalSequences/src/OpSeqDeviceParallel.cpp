/*
 * Runs the dependants of a composite action side by side: startComposite launches them all at
 * once, and dependantReturned counts them back in until the last one lets the composite return.
 */
#include "OpSeqDeviceParallel.h"

#include "OpSeqActionComposite.h"
#include "OpSeqBlockInstance.h"
#include "Trace.h"

namespace
{
TraceScope deviceParallelScope("OpSeqDeviceParallel");

OpSeqBlockInstance<OpSeqDeviceParallel>& devices()
{
    static OpSeqBlockInstance<OpSeqDeviceParallel> table;
    return table;
}
}  // namespace

OpSeqDeviceParallel::OpSeqDeviceParallel() : OpSeqDeviceComposite("OpSeqDeviceParallel") {}

OpSeqDeviceParallel::~OpSeqDeviceParallel() = default;

OpSeqDeviceParallel* OpSeqDeviceParallel::instance()
{
    return devices().get();
}

void OpSeqDeviceParallel::destroyInstance()
{
    OpSeqBlockInstance<OpSeqDeviceParallel>::killAndDelete(devices().take());
}

void OpSeqDeviceParallel::startComposite(CompositeEntry& entry)
{
    const uint32_t count = entry.composite->getNumDependants();
    // Set before the first dependant is launched, because dependantReturned counts it down: with 3
    // dependants it goes 3, 2, 1, 0 and the third return sends the composite back.
    entry.counter = static_cast<int32_t>(count);
    // No dependant would ever come back to return an empty composite: it is done at once.
    if (count == 0)
    {
        returnComposite(entry);
        return;
    }
    for (uint32_t index = 0; index < count; ++index)
        entry.composite->executeDependant(index);
}

void OpSeqDeviceParallel::dependantReturned(CompositeEntry& entry)
{
    if (--entry.counter <= 0)
        returnComposite(entry);
}
