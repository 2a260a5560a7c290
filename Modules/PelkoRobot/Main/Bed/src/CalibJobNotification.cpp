/*
 * Signal that owns the calibration job moved into it at construction.
 */
#include "CalibJobNotification.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(CalibJobNotification, SigBase, SignalType::KIND_SIGNAL, "CalibJobNotification")

CalibJobNotification::CalibJobNotification(std::unique_ptr<CalibJob> job) : job(std::move(job)) {}

CalibJobNotification::~CalibJobNotification() = default;
