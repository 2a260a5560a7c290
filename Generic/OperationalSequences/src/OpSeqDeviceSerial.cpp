/*
 * Runs the dependants of a composite action one after the other. The entry's counter is the index
 * of the dependant now running; each return moves it on, and executeNext either launches that
 * dependant or, once the counter has reached the number of dependants, returns the composite.
 */
#include "OpSeqDeviceSerial.h"

#include "OpSeqActionComposite.h"
#include "OpSeqBlockInstance.h"
#include "Trace.h"

namespace
{
TraceScope deviceSerialScope("OpSeqDeviceSerial");

OpSeqBlockInstance<OpSeqDeviceSerial>& devices()
{
    static OpSeqBlockInstance<OpSeqDeviceSerial> table;
    return table;
}
}  // namespace

OpSeqDeviceSerial::OpSeqDeviceSerial() : OpSeqDeviceComposite("OpSeqDeviceSerial") {}

OpSeqDeviceSerial::~OpSeqDeviceSerial() = default;

OpSeqDeviceSerial* OpSeqDeviceSerial::instance()
{
    return devices().get();
}

void OpSeqDeviceSerial::destroyInstance()
{
    OpSeqBlockInstance<OpSeqDeviceSerial>::killAndDelete(devices().take());
}

void OpSeqDeviceSerial::startComposite(CompositeEntry& entry)
{
    entry.counter = 0;
    executeNext(entry);
}

void OpSeqDeviceSerial::executeNext(CompositeEntry& entry)
{
    const auto index = static_cast<uint32_t>(entry.counter);
    // Also covers an empty composite: 0 < 0 is false, so it is returned at once.
    if (index < entry.composite->getNumDependants())
        entry.composite->executeDependant(index);
    else
        returnComposite(entry);
}

void OpSeqDeviceSerial::dependantReturned(CompositeEntry& entry)
{
    OpSeqActionComposite* composite = entry.composite;
    const uint32_t count = composite->getNumDependants();
    const auto index = static_cast<uint32_t>(entry.counter);
    // A failure ends the sequence: with 4 dependants and a failure at index 1, the aborted reply
    // is set with start index 2, and counter 4 makes executeNext return the composite.
    if (composite->getpDependantOpSeqAction(index)->getReply() != OpSeqAction::RA_DONE)
    {
        composite->setDependantsReply(OpSeqAction::RE_ABORTED, index + 1);
        entry.counter = static_cast<int32_t>(count);
    }
    else if (!entry.abortRequested)
    {
        entry.counter = static_cast<int32_t>(index + 1);
    }
    else if (index + 1 < count)
    {
        composite->setDependantsReply(OpSeqAction::RE_ABORTED, index + 1);
        composite->setOwnReply(OpSeqAction::RE_ABORTED);
        entry.counter = static_cast<int32_t>(count);
    }
    else
    {
        entry.counter = static_cast<int32_t>(count);
    }
    executeNext(entry);
}
