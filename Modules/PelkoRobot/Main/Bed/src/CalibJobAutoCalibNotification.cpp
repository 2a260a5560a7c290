/*
 * Brings a calibration job to DeviceAutoCalib and owns it until takeCalibJob() hands it over
 * there.
 */
#include "CalibJobAutoCalibNotification.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(CalibJobAutoCalibNotification, SigBase, SignalType::KIND_SIGNAL, "CalibJobAutoCalibNotification")

CalibJobAutoCalibNotification::CalibJobAutoCalibNotification(std::unique_ptr<CalibJob> job) : job(std::move(job)) {}

CalibJobAutoCalibNotification::~CalibJobAutoCalibNotification() = default;
