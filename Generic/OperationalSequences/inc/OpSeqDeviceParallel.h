#pragma once

#include "OpSeqDeviceComposite.h"

template <class Device>
class OpSeqBlockInstance;

// The block's parallel device: starts every dependant of a parallel composite at once and returns the
// composite when the last one is back; a failing dependant stops none of the others. One process per
// block, made by instance.
class OpSeqDeviceParallel : public OpSeqDeviceComposite
{
public:
    ~OpSeqDeviceParallel() override;

    void startComposite(CompositeEntry& entry) override;
    void dependantReturned(CompositeEntry& entry) override;

    // The calling block's device, made and started on the first call.
    static OpSeqDeviceParallel* instance();
    // Kills and deletes the calling block's device, if any.
    static void destroyInstance();

private:
    // Only instance makes the device: one per block.
    friend class OpSeqBlockInstance<OpSeqDeviceParallel>;
    OpSeqDeviceParallel();
};
