#include "MotorDefaultParams.h"

#include "BLDCMotorOpSeqDev.h"
#include "ParameterAccess.h"

#include <string>

MotorDefaultParams::MotorDefaultParams(const BLDCMotorOpSeqDev* owner) : owner(owner) {}

const char* MotorDefaultParams::name() const { return "Motor default params"; }

bool MotorDefaultParams::accessInUnits(ParameterAccess& request, uint32_t id, const std::string& entryName,
                                       double& counts, double min, double max,
                                       double (BLDCMotorOpSeqDev::*toUser)(double) const,
                                       double (BLDCMotorOpSeqDev::*toCounts)(double) const)
{
    double user = (owner->*toUser)(counts);
    if (!request.offerDouble(id, entryName.c_str(), user, (owner->*toUser)(min), (owner->*toUser)(max)))
        return false;
    if (request.set && request.inRange)
    {
        counts = (owner->*toCounts)(user);
        request.value = (owner->*toUser)(counts);
    }
    return true;
}

bool MotorDefaultParams::accessDistance(ParameterAccess& request, uint32_t id, const std::string& entryName,
                                        int32_t& counts)
{
    double user = owner->countsToDistance(counts);
    if (!request.offerDouble(id, entryName.c_str(), user, owner->countsToDistance(1), owner->countsToDistance(100000)))
        return false;
    if (request.set && request.inRange)
    {
        counts = owner->distanceToCounts(user);
        request.value = owner->countsToDistance(counts);
    }
    return true;
}

bool MotorDefaultParams::access(ParameterAccess& request)
{
    using D = BLDCMotorOpSeqDev;
    request.setRange(0, 15);
    const std::string speedName = std::string("Speed_") + owner->speedUnit();
    const std::string speedInitName = std::string("SpeedInit_") + owner->speedUnit();
    const std::string accName = std::string("Accel_") + owner->accUnit();
    const std::string dropName = std::string("DropZoneSize_") + owner->positionUnit();
    const std::string settlName = std::string("SettlZoneSize_") + owner->positionUnit();
    return accessInUnits(request, 0, speedName, Speed, 1.0, 2000.0, &D::countsToSpeed, &D::speedToCounts) ||
           request.offerDouble(1, "Speed_CntsPerMs", Speed, 1.0, 2000.0) ||
           accessInUnits(request, 2, speedInitName, SpeedInit, 1.0, 2000.0, &D::countsToSpeed, &D::speedToCounts) ||
           request.offerDouble(3, "SpeedInit_CntsPerMs", SpeedInit, 1.0, 2000.0) ||
           accessInUnits(request, 4, accName, Acc, 0.0001, 20.0, &D::countsToAcc, &D::accToCounts) ||
           request.offerDouble(5, "Acc_CntsPerMsMs", Acc, 0.0001, 20.0) ||
           accessDistance(request, 6, dropName, DropZoneSize) ||
           request.offerInt(7, "DropZoneSize_Cnts", DropZoneSize, 1, 100000) ||
           request.offerDouble(8, "DropZoneSpeed_CntsPerMs", DropZoneSpeed, 0.1, 100.0) ||
           accessDistance(request, 9, settlName, SettlZoneSize) ||
           request.offerInt(10, "SettlZoneSize_Cnts", SettlZoneSize, 1, 100000) ||
           request.offerInt(11, "Current_mA", Current, 500, 3500) ||
           request.offerInt(12, "IndexSearchWiggleTime_ms", IndexSearchWiggleTime, 10, 500) ||
           request.offerInt(13, "IndexSearchVoltageCounts", IndexSearchVoltageCounts, 100, 32000) ||
           request.offerInt(14, "IndexSearchRotFreqCounts", IndexSearchRotFreqCounts, 1, 32000) ||
           request.offerInt(15, "IndexSearchTrialCountMax", IndexSearchTrialCountMax, 1, 10);
}
