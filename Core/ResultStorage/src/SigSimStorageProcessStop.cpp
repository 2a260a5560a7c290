/*
 * Defines the signal whose arrival makes SimStorageProcess free later plain requests instead of
 * serving them.
 */
#include "SigSimStorageProcessStop.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(SigSimStorageProcessStop, SigBase, SignalType::KIND_SIGNAL, "SigSimStorageProcessStop",
                    &newTypedObject<SigSimStorageProcessStop>)

SigSimStorageProcessStop::SigSimStorageProcessStop() = default;

SigSimStorageProcessStop::~SigSimStorageProcessStop() = default;
