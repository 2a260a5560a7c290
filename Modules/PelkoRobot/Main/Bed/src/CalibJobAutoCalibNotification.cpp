#include "CalibJobAutoCalibNotification.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(CalibJobAutoCalibNotification, SigBase, SignalType::KIND_SIGNAL, "CalibJobAutoCalibNotification")

CalibJobAutoCalibNotification::CalibJobAutoCalibNotification() = default;

CalibJobAutoCalibNotification::~CalibJobAutoCalibNotification() = default;
