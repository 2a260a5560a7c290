/*
 * Estimates the detector's theta and radius corrections from marks measured in both the normal and
 * the alternative pose. Each usable pair gives one deviation; their mean and spread are the
 * result.
 */
#include "RCPE.h"

#include "CMRC.h"
#include "RobotCoordTrans_ReflectionSensorDetector.h"

#include <cmath>

void RCPE::estimate(const CMRC& points)
{
    name = points.name;
    normPose = points.NormPose;
    altPose = points.AltPose;
    N = 0;
    Avg = RCP();
    RMSDev = RCP();
    used.assign(normPose.size(), false);
    deviations.assign(normPose.size(), RCP());
    // Poses are paired by index, so both lists have to be in the same order; a normal pose without
    // a partner stays unused.
    for (size_t i = 0; i < normPose.size() && i < altPose.size(); ++i)
    {
        if (!normPose[i].isMeasured() || !altPose[i].isMeasured())
        {
            continue;
        }
        // The detector's radius at the mark's height.
        RobotCoordTrans_ReflectionSensorDetector detector(normPose[i].YTZ_Act, RCP::zero());
        if (detector.computeRCPFromMirrorPoses(normPose[i].YTZ_Act, altPose[i].YTZ_Act, deviations[i]))
        {
            used[i] = true;
            ++N;
            Avg.Theta_corr += deviations[i].Theta_corr;
            Avg.Radius_corr += deviations[i].Radius_corr;
        }
    }
    // Without a usable pair the average stays zero, and the division below is avoided.
    if (N == 0)
    {
        return;
    }
    Avg.Theta_corr /= N;
    Avg.Radius_corr /= N;
    // One pair has no spread, so the deviation stays zero.
    if (N == 1)
    {
        return;
    }
    for (size_t i = 0; i < used.size(); ++i)
    {
        if (used[i])
        {
            // The squares are summed here and divided by N, not N - 1, below: corrections of 1 and
            // 3 have the mean 2 and the deviation 1.
            RMSDev.Theta_corr += std::pow(deviations[i].Theta_corr - Avg.Theta_corr, 2);
            RMSDev.Radius_corr += std::pow(deviations[i].Radius_corr - Avg.Radius_corr, 2);
        }
    }
    RMSDev.Theta_corr = std::sqrt(RMSDev.Theta_corr / N);
    RMSDev.Radius_corr = std::sqrt(RMSDev.Radius_corr / N);
}

std::string RCPE::toString(const std::string& prefix, bool withPoints) const
{
    std::string text = prefix + "RCPE: N=" + std::to_string(N) + ",Avg=" + Avg.toString() + ",RMSDev=" + RMSDev.toString();
    if (!withPoints)
    {
        return text;
    }
    for (size_t i = 0; i < used.size(); ++i)
    {
        if (used[i])
        {
            text += "\n" + normPose[i].toString(prefix + "|.") + "\n" + altPose[i].toString(prefix + "|.") + "\n" +
                    prefix + "-" + deviations[i].toString();
        }
    }
    return text;
}
