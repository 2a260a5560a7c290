#include "ODF_Signal_InternalObjDefDone.h"

#include "OpSeqDeviceGeneric.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(ODF_Signal_InternalObjDefDone, ODF_Action, SignalType::KIND_SIGNAL,
                    "ODF_Signal_InternalObjDefDone")

ODF_Signal_InternalObjDefDone::ODF_Signal_InternalObjDefDone() : ODF_Action(CODE_INTERNAL_DEF_DONE, false) {}

ODF_Signal_InternalObjDefDone::~ODF_Signal_InternalObjDefDone() = default;

void ODF_Signal_InternalObjDefDone::sendToExecutingDevice()
{
    sendToDevice(container != nullptr ? container->getHostPid() : -1, container, "container");
}
