#include "VolumeUpdateSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(VolumeUpdateSignal, SigBase, SignalType::KIND_SIGNAL, "VolumeUpdateSignal")

VolumeUpdateSignal::VolumeUpdateSignal() = default;

VolumeUpdateSignal::VolumeUpdateSignal(double volume) : volume(volume) {}

VolumeUpdateSignal::~VolumeUpdateSignal() = default;
