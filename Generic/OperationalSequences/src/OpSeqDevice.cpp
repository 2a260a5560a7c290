/*
 * Defines the typed-object data, the constructor and the destructor of the device base.
 */
#include "OpSeqDevice.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(OpSeqDevice, TypedObject, SignalType::KIND_OTHER, "OpSeqDevice")

OpSeqDevice::OpSeqDevice() = default;

OpSeqDevice::~OpSeqDevice() = default;
