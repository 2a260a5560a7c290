#pragma once

class AcquisitionChannelSignal;

// An object attached to an acquisition channel: each channel cycle it pushes its current values into
// the channel signal in the control cycle's process (fill) and reads them back, in the same order, in the
// process that collects the channel (consume). It keeps no state between the two except what travels
// in the signal.
class AcquisitionChannelClient
{
public:
    virtual void fill(AcquisitionChannelSignal* signal) = 0;
    virtual void consume(AcquisitionChannelSignal* signal) = 0;

protected:
    ~AcquisitionChannelClient() = default;
};
