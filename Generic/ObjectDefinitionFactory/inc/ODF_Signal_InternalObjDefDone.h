#pragma once

#include "ODF_Action.h"

class OpSeqDeviceGeneric;

// The barrier of the definition phase: sent without a container, it comes back once the phase has
// closed; one naming a container device is never returned, the container receives a new one executed by
// the object-definition device instead. Like every signal it is used by the thread that holds it.
class ODF_Signal_InternalObjDefDone : public ODF_Action
{
    TYPED_OBJECT(ODF_Signal_InternalObjDefDone)

public:
    ODF_Signal_InternalObjDefDone();
    ~ODF_Signal_InternalObjDefDone() override;

    OpSeqDeviceGeneric* getContainer() const { return container; }
    void setContainer(OpSeqDeviceGeneric* value) { container = value; }

protected:
    // Executed, it goes to the host process of its container device, addressed to that device.
    void sendToExecutingDevice() override;

private:
    OpSeqDeviceGeneric* container = nullptr;
};
