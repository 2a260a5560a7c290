/*
 * Signal without data of its own in this code; its type is the message.
 */
#include "BedControlNotificationSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(BedControlNotificationSig, SigBase, SignalType::KIND_SIGNAL, "BedControlNotificationSig")

BedControlNotificationSig::BedControlNotificationSig() = default;

BedControlNotificationSig::~BedControlNotificationSig() = default;
