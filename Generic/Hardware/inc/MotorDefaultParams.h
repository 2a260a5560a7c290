#pragma once

#include "ParameterSet.h"

#include <cstdint>

class BLDCMotorOpSeqDev;

// The defaults of a brushless-DC axis: speeds, acceleration, the drop and settling zones, the current and
// the index search. The values are kept in counts; the user-unit entries (ids 0, 2, 4, 6, 9) show and
// take them through the owner device's unit conversions. A plain value: copies keep the owner.
class MotorDefaultParams : public ParameterSet
{
public:
    explicit MotorDefaultParams(const BLDCMotorOpSeqDev* owner);

    const char* name() const override;
    bool access(ParameterAccess& request) override;

    const BLDCMotorOpSeqDev* owner;
    double Speed = 150.0;
    double SpeedInit = 75.0;
    double Acc = 0.07;
    int32_t DropZoneSize = 150;
    double DropZoneSpeed = 0.5;
    int32_t SettlZoneSize = 600;
    int32_t Current = 1500;
    int32_t IndexSearchWiggleTime = 100;
    int32_t IndexSearchVoltageCounts = 4888;
    int32_t IndexSearchRotFreqCounts = 10;
    int32_t IndexSearchTrialCountMax = 5;

private:
    // A user-unit entry: the counts field seen through toUser, set back through toCounts.
    bool accessInUnits(ParameterAccess& request, uint32_t id, const std::string& name, double& counts, double min,
                       double max, double (BLDCMotorOpSeqDev::*toUser)(double) const,
                       double (BLDCMotorOpSeqDev::*toCounts)(double) const);
    bool accessDistance(ParameterAccess& request, uint32_t id, const std::string& name, int32_t& counts);
};
