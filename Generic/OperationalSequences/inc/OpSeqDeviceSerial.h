#pragma once

#include "OpSeqDeviceComposite.h"

template <class Device>
class OpSeqBlockInstance;

// The block's serial device: runs the dependants of each serial composite strictly one after another
// and stops at the first that does not come back done. One process per block, made by instance.
class OpSeqDeviceSerial : public OpSeqDeviceComposite
{
public:
    ~OpSeqDeviceSerial() override;

    void startComposite(CompositeEntry& entry) override;
    void dependantReturned(CompositeEntry& entry) override;
    // Executes the dependant at the entry's counter, or returns the composite past the last one.
    virtual void executeNext(CompositeEntry& entry);

    // The calling block's device, made and started on the first call.
    static OpSeqDeviceSerial* instance();
    // Kills and deletes the calling block's device, if any.
    static void destroyInstance();

private:
    // Only instance makes the device: one per block.
    friend class OpSeqBlockInstance<OpSeqDeviceSerial>;
    OpSeqDeviceSerial();
};
