#pragma once

#include "CMRWeights.h"
#include "CalibNames.h"
#include "CalibStamp.h"
#include "PhysPosYTZ.h"
#include "Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

class RCP;

// The calibration measurement record of one reference mark: where the mark should be, where the robot
// found it and whether it is measured, with the scope that owns it and the figures the calibration
// weighs it by. Vector3 positions and RN in millimetres, robot positions in micrometres and degrees.
// A plain value.
struct CMR
{
    CMR() = default;
    // A record made for a point: not measured (CS NONE), with a renewed stamp.
    CMR(int32_t PID, const Vector3& XYZ_Nom, double RN, int32_t Q);

    // Whether the record may be used with the housing closed (h) or open.
    bool usableFor(bool housingClosed) const { return !housingClosed || ECH; }
    bool isMeasured() const { return CS == CS_OK; }

    // Stores the measured positions and the robot positions of the reflection-sensor detector over them
    // (computed with rcp, in the alternative pose when EAP is set); CS becomes ok and S is renewed.
    void setMeasured(const Vector3& act, const Vector3& actMean, const RCP& rcp, double rmsScanDev);
    // Recomputes XYZ_Act and XYZ_ActMean from the robot positions through the detector with rcp, after
    // the robot's coordinate parameters changed.
    void recomputeActual(const RCP& rcp);

    // Three lines, each led by the prefix, the last without a line break:
    // "CMR: SL=<level>,SK=(<keys>),PID=<id>,S=<stamp>,CS=<state>",
    // " XYZ_Nom=<vector>,RN=<radius>,ECH=<0|1>,EAP=<0|1>,Q=<quality>,W=<weight>",
    // " YTZ_Act=<robot position>,XYZ_Act=<vector>,XYZ_ActMean=<vector>,RMSScanDev=<value>".
    std::string toString(const std::string& prefix = "") const;
    std::string weightsText() const { return weights.toString(); }

    bool operator==(const CMR&) const = default;

    int32_t SL = -1;
    std::vector<int32_t> SK;
    // The hundreds give the point group, the last two digits the point: 0-49 the normal pose, 50-99 the
    // alternative pose of the same point.
    int32_t PID = 0;
    Vector3 XYZ_Nom;
    double RN = 0.0;
    bool ECH = false;
    bool EAP = false;
    int32_t Q = 100;
    double W = 1.0;
    CalibStamp S;
    PhysPosYTZ YTZ_Act;
    PhysPosYTZ YTZ_ActMean;
    Vector3 XYZ_Act;
    Vector3 XYZ_ActMean;
    double RMSScanDev = 0.0;
    int32_t CS = CS_UNKNOWN;
    CMRWeights weights;
};
