#include "CalibJobNotification.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(CalibJobNotification, SigBase, SignalType::KIND_SIGNAL, "CalibJobNotification")

CalibJobNotification::CalibJobNotification() = default;

CalibJobNotification::~CalibJobNotification() = default;
