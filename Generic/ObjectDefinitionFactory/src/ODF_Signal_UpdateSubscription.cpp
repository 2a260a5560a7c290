#include "ODF_Signal_UpdateSubscription.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(ODF_Signal_UpdateSubscription, ODF_Action, SignalType::KIND_SIGNAL,
                    "ODF_Signal_UpdateSubscription")

ODF_Signal_UpdateSubscription::ODF_Signal_UpdateSubscription(const Request& request)
    : ODF_Action(CODE_UPDATE_SUBSCRIPTION, true), record(request)
{
}

ODF_Signal_UpdateSubscription::~ODF_Signal_UpdateSubscription() = default;
