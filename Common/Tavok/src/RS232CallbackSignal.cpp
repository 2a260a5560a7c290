#include "RS232CallbackSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RS232CallbackSignal, SigBase, SignalType::KIND_SIGNAL, "RS232CallbackSignal",
                    &newTypedObject<RS232CallbackSignal>)
TYPED_OBJECT_DEFINE(RS232IndicationSignal, RS232CallbackSignal, SignalType::KIND_SIGNAL, "RS232IndicationSignal",
                    &newTypedObject<RS232IndicationSignal>)
TYPED_OBJECT_DEFINE(RS232ConfirmationSignal, RS232CallbackSignal, SignalType::KIND_SIGNAL,
                    "RS232ConfirmationSignal", &newTypedObject<RS232ConfirmationSignal>)
TYPED_OBJECT_DEFINE(RS232ErrorSignal, RS232CallbackSignal, SignalType::KIND_SIGNAL, "RS232ErrorSignal",
                    &newTypedObject<RS232ErrorSignal>)

RS232CallbackSignal::RS232CallbackSignal() = default;

RS232CallbackSignal::RS232CallbackSignal(int32_t callbackKind, uintptr_t callbackBuffer, uint32_t byteCount,
                                         uint32_t callbackStatus, uint32_t code)
    : kind(callbackKind), buffer(callbackBuffer), count(byteCount), status(callbackStatus), errorCode(code)
{
}

RS232CallbackSignal::~RS232CallbackSignal() = default;

RS232IndicationSignal::RS232IndicationSignal() : RS232CallbackSignal(KIND_INDICATION, 0, 0, 0, 0) {}

RS232IndicationSignal::RS232IndicationSignal(uintptr_t buffer, uint32_t count, uint32_t status)
    : RS232CallbackSignal(KIND_INDICATION, buffer, count, status, 0)
{
}

RS232IndicationSignal::~RS232IndicationSignal() = default;

RS232ConfirmationSignal::RS232ConfirmationSignal() : RS232CallbackSignal(KIND_CONFIRMATION, 0, 0, 0, 0) {}

RS232ConfirmationSignal::RS232ConfirmationSignal(uintptr_t buffer, uint32_t count, uint32_t status)
    : RS232CallbackSignal(KIND_CONFIRMATION, buffer, count, status, 0)
{
}

RS232ConfirmationSignal::~RS232ConfirmationSignal() = default;

RS232ErrorSignal::RS232ErrorSignal() : RS232CallbackSignal(KIND_ERROR, 0, 0, 0, 0) {}

RS232ErrorSignal::RS232ErrorSignal(uint32_t errorCode) : RS232CallbackSignal(KIND_ERROR, 0, 0, 0, errorCode) {}

RS232ErrorSignal::~RS232ErrorSignal() = default;
