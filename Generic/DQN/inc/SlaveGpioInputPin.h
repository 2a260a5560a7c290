#pragma once

#include "GpioInputPin.h"

class SlaveRequestQueue;

// An input line of a CAN slave: level queries and edge-reporting switches go through the handler's
// request queue; the slave's answers come back through the connector process.
class SlaveGpioInputPin : public GpioInputPin
{
public:
    SlaveGpioInputPin(int32_t pin, int32_t remotePid, SlaveRequestQueue& queue)
        : GpioInputPin(pin, remotePid), queue(queue)
    {
    }

protected:
    void setEdgeReporting(bool on) override;
    void requestLevel() override;

private:
    SlaveRequestQueue& queue;
};
