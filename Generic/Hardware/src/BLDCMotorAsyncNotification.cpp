#include "BLDCMotorAsyncNotification.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(BLDCMotorAsyncNotification, SigBase, SignalType::KIND_SIGNAL, "BLDCMotorAsyncNotification",
                    &newTypedObject<BLDCMotorAsyncNotification>)

BLDCMotorAsyncNotification::BLDCMotorAsyncNotification() = default;

BLDCMotorAsyncNotification::BLDCMotorAsyncNotification(BLDCMotorOpSeqDev* device, int32_t errorCode,
                                                       uint32_t driveStatus,
                                                       const BLDCMotorDrive::ThermalState& thermalState,
                                                       const std::string& thermalStateText)
    : device(device), errorCode(errorCode), driveStatus(driveStatus), thermalState(thermalState),
      thermalStateText(thermalStateText)
{
}

BLDCMotorAsyncNotification::~BLDCMotorAsyncNotification() = default;

std::string BLDCMotorAsyncNotification::text() const
{
    return " errorCode=" + std::to_string(errorCode) + ", replyStr=" + BLDCMotorDrive::resultText(errorCode) +
           "\n C-Mon=Cont.  mon= " + BLDCMotorDrive::driveStatusText(driveStatus) + "\n C-Mon state=" +
           thermalStateText;
}
