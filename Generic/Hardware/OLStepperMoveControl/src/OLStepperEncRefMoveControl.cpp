/*
 * Runs the base evaluation, then turns an arrival at the target into an error unless the drive's
 * status has bit 0x8000 set; moving, overrun and the other results pass unchanged.
 */
#include "OLStepperEncRefMoveControl.h"

#include "OLStepperEncDrive.h"

namespace
{
constexpr uint32_t STATUS_INDEX_SEEN = 0x8000;
}

OLStepperEncRefMoveControl::OLStepperEncRefMoveControl(uint32_t allowedOverrunCounts)
    : OLStepperEncMoveControl(false, 0, allowedOverrunCounts)
{
}

int32_t OLStepperEncRefMoveControl::evaluate(int32_t& enc, int32_t& steps, int32_t& status)
{
    OLStepperEncMoveControl::evaluate(enc, steps, status);
    if (status == OLStepperEncDrive::ST_ARRIVED_TRGT_CNT && (drive->readStatus() & STATUS_INDEX_SEEN) == 0)
        status = OLStepperEncDrive::ST_ERROR_FIRST_EXTENSION;
    return status;
}
