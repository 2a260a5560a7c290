/*
 * Keeps calibration marks as two parallel lists, where entry i of NormPose and entry i of AltPose
 * are the same point in the two detector poses. addPoint and append grow both lists together, and
 * findPid, recomputeAll and the combined index depend on their equal length. A combined index
 * counts the normal poses first and the alternative ones after them: with 2 points, 0 and 1 are
 * normal, 2 and 3 alternative. Code that adds to or removes from one list directly has to do the
 * same to the other.
 */
#include "CMRC.h"

#include "ContourBasedPathComputation.h"
#include "PhysPosXYZ.h"
#include "RCP.h"
#include "RobotCoordTrans_ReflectionSensorDetector.h"

namespace
{
// How far a point is moved outward for the reach test: 3 x its radius and this many millimetres.
constexpr double REACH_MARGIN_MM = 5.0;

// Whether the detector over the point, in the pose, with zero calibration, is valid in the contour.
bool ValidInContour(PathCalculator_Base& contour, const Vector3& point, bool alternativePose)
{
    PhysPosXYZ position(point);
    position.poseSelector = alternativePose ? POSE_YT_INVERSE : POSE_YT_AUTO;
    // Zero parameters make the answer depend on the geometry alone, not on a calibration.
    const RobotCoordTrans_ReflectionSensorDetector translation(position, RCP::zero());
    return contour.CheckCoordinateForToolValid(translation, 0.0);
}

int32_t Count(const std::vector<CMR>& records, bool housingClosed, bool measured, bool reachableOnly)
{
    int32_t count = 0;
    for (const CMR& record : records)
    {
        // EAP counts only with reachableOnly, since addPoint sets it to false on normal poses and
        // they would otherwise drop out.
        if (record.usableFor(housingClosed) && (!measured || record.isMeasured()) && (!reachableOnly || record.EAP))
        {
            ++count;
        }
    }
    return count;
}
}  // namespace

bool CMRC::addPoint(const CMR& point, const CMR& alternativeTemplate)
{
    ContourBasedPathComputation& paths = ContourBasedPathComputation::instance();
    Vector3 moved = point.XYZ_Nom;
    // With RN 1.5 the margin is 4.5 + 5 = 9.5, so X 50 is tested at 59.5 and X -120 at -129.5; X 0
    // moves to the positive side.
    const double margin = 3.0 * point.RN + REACH_MARGIN_MM;
    moved.X += moved.X >= 0.0 ? margin : -margin;
    // This refusal comes before either push, so a rejected point leaves both lists as they were.
    if (!ValidInContour(paths.open, moved, false))
    {
        return false;
    }
    CMR normal = point;
    normal.ECH = ValidInContour(paths.closedSamplerAndFC, moved, false);
    normal.EAP = false;
    NormPose.push_back(normal);

    CMR alternative = alternativeTemplate;
    // Keeps the hundreds and brings the last two digits into 50 to 99: 307 becomes 357, and 73
    // stays 73.
    alternative.PID = (alternative.PID / 100) * 100 + (alternative.PID % 100) % 50 + 50;
    alternative.XYZ_Nom = normal.XYZ_Nom;
    alternative.ECH = ValidInContour(paths.closedSamplerAndFC, alternative.XYZ_Nom, true);
    alternative.EAP = ValidInContour(paths.open, alternative.XYZ_Nom, true);
    AltPose.push_back(alternative);
    return true;
}

void CMRC::setPidGroup(int32_t group)
{
    for (std::vector<CMR>* list : {&NormPose, &AltPose})
    {
        for (CMR& record : *list)
        {
            // Replaces the hundreds only: group 3 turns 57 into 357.
            record.PID = group * 100 + record.PID % 100;
        }
    }
}

void CMRC::setScope(int32_t SL, const std::vector<int32_t>& SK)
{
    for (std::vector<CMR>* list : {&NormPose, &AltPose})
    {
        for (CMR& record : *list)
        {
            record.SL = SL;
            record.SK = SK;
        }
    }
}

void CMRC::append(const CMRC& other, double weight)
{
    for (size_t i = 0; i < other.NormPose.size() && i < other.AltPose.size(); ++i)
    {
        NormPose.push_back(other.NormPose[i]);
        AltPose.push_back(other.AltPose[i]);
        // A weight of 0 or less leaves each copied record its own weight.
        if (weight > 0.0)
        {
            NormPose.back().W = weight;
            AltPose.back().W = weight;
        }
    }
}

void CMRC::assign(const CMRC& other)
{
    // The name is not taken over, only the records.
    clear();
    append(other, 0.0);
}

void CMRC::clear()
{
    NormPose.clear();
    AltPose.clear();
}

void CMRC::setWeight(double w)
{
    for (std::vector<CMR>* list : {&NormPose, &AltPose})
    {
        for (CMR& record : *list)
        {
            record.W = w;
        }
    }
}

void CMRC::resetStates()
{
    for (std::vector<CMR>* list : {&NormPose, &AltPose})
    {
        for (CMR& record : *list)
        {
            // A record in another state, such as CS_UNKNOWN, is left as it is.
            if (record.CS == CS_OK)
            {
                record.CS = CS_NONE;
            }
        }
    }
}

bool CMRC::findPid(int32_t PID, int32_t& index) const
{
    const int32_t count = static_cast<int32_t>(NormPose.size());
    for (int32_t i = 0; i < count; ++i)
    {
        // Both poses of a point are compared before the next point, so for a PID present twice the
        // earlier point wins, not the lower index.
        if (NormPose[i].PID == PID)
        {
            index = i;
            return true;
        }
        if (AltPose[i].PID == PID)
        {
            index = count + i;
            return true;
        }
    }
    index = -1;
    return false;
}

bool CMRC::get(int32_t index, CMR& record) const
{
    const int32_t count = static_cast<int32_t>(NormPose.size());
    // A bad index leaves record untouched.
    if (index < 0 || index >= 2 * count)
    {
        return false;
    }
    record = index < count ? NormPose[index] : AltPose[index - count];
    return true;
}

bool CMRC::put(int32_t index, const CMR& record)
{
    const int32_t count = static_cast<int32_t>(NormPose.size());
    // Replaces existing records only; the lists do not grow.
    if (index < 0 || index >= 2 * count)
    {
        return false;
    }
    (index < count ? NormPose[index] : AltPose[index - count]) = record;
    return true;
}

int32_t CMRC::countOk(bool housingClosed) const { return Count(NormPose, housingClosed, true, false); }

int32_t CMRC::countOkAlt(bool housingClosed) const { return Count(AltPose, housingClosed, true, true); }

int32_t CMRC::countUsable(bool housingClosed) const { return Count(NormPose, housingClosed, false, false); }

int32_t CMRC::countUsableAlt(bool housingClosed) const { return Count(AltPose, housingClosed, false, true); }

int32_t CMRC::recomputeAll(const RCP& rcp)
{
    for (size_t i = 0; i < NormPose.size(); ++i)
    {
        NormPose[i].recomputeActual(rcp);
        AltPose[i].recomputeActual(rcp);
    }
    // Counts points, not records: 2 points give 2 although 4 records are recomputed.
    return static_cast<int32_t>(NormPose.size());
}

std::string CMRC::toString(const std::string& prefix) const
{
    std::string text = prefix + "CMRC: '" + name + "':";
    for (size_t i = 0; i < NormPose.size(); ++i)
    {
        text += "\n" + prefix + ".NormPose CMR[" + std::to_string(i) + "]:\n" + NormPose[i].toString(prefix + ".");
    }
    for (size_t i = 0; i < AltPose.size(); ++i)
    {
        text += "\n" + prefix + ".AltPose  CMR[" + std::to_string(i) + "]:\n" + AltPose[i].toString(prefix + ".");
    }
    return text;
}
