#pragma once

#include "BLDCMotorDrive.h"
#include "SigBase.h"

#include <cstdint>
#include <string>

class BLDCMotorOpSeqDev;

// What an axis device tells its registered receiver when the continuous monitor reports an error: the
// drive's result code, its status word and thermal state at that moment. Only the thread that holds it
// touches it.
class BLDCMotorAsyncNotification : public SigBase
{
    TYPED_OBJECT(BLDCMotorAsyncNotification)

public:
    BLDCMotorAsyncNotification();
    BLDCMotorAsyncNotification(BLDCMotorOpSeqDev* device, int32_t errorCode, uint32_t driveStatus,
                               const BLDCMotorDrive::ThermalState& thermalState, const std::string& thermalStateText);
    ~BLDCMotorAsyncNotification() override;

    // " errorCode=" code ", replyStr=" text, then the drive status and the thermal state on lines of their own.
    std::string text() const;

    BLDCMotorOpSeqDev* device = nullptr;
    int32_t errorCode = 0;
    uint32_t driveStatus = 0;
    BLDCMotorDrive::ThermalState thermalState{};
    std::string thermalStateText;
};
