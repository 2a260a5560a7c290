/*
 * Offers thirteen monitor values by number, fills the unset ones from a second configuration and
 * prints them. A negative value marks a field as not set: fillFromDefaults replaces it, whereas
 * zero and above count as chosen. The flags ExpectBlocking and DoCheckCtrlDecay take no part in
 * the numbered access or the filling and appear just in the text.
 */
#include "TransientMonitorConfig.h"

#include "ParameterAccess.h"

#include <sstream>

const char* TransientMonitorConfig::name() const
{
    return "Transient monitor config";
}

bool TransientMonitorConfig::access(ParameterAccess& request)
{
    request.setRange(1000, 1012);
    // The offers are tried in order until one returns true; false means that none of the thirteen
    // did. Each lower limit is 0 or more, so the negative marker of an unset field lies outside
    // all of these ranges.
    return request.offerInt(1000, "DropZoneSize_cnts", DropZoneSize_cnts, 1, 10000) ||
           request.offerDouble(1001, "DropZoneSpeed_cntsPerMs", DropZoneSpeed_cntsPerMs, 0.1, 1000.0) ||
           request.offerInt(1002, "DoSettleCtrlr", DoSettleCtrlr, 0, 1) ||
           request.offerInt(1003, "SettlingZoneSize_Cnts", SettlingZoneSize_Cnts, 10, 100000) ||
           request.offerInt(1004, "StartupTimeout_ms", StartupTimeout_ms, 50, 5000) ||
           request.offerInt(1005, "BlockTimeout_ms", BlockTimeout_ms, 50, 5000) ||
           request.offerDouble(1006, "BlockDetSpeed_cntsPerMs", BlockDetSpeed_cntsPerMs, 0.1, 10000.0) ||
           request.offerInt(1007, "CtrlDecayTimeoutBlock_ms", CtrlDecayTimeoutBlock_ms, 50, 5000) ||
           request.offerInt(1008, "CtrlDecayTimeoutDecay_ms", CtrlDecayTimeoutDecay_ms, 50, 5000) ||
           request.offerInt(1009, "CtrlDecay_CurrentLimit_mA", CtrlDecay_CurrentLimit_mA, 1, 1000) ||
           request.offerInt(1010, "CurrentLowTimeOut_ms", CurrentLowTimeOut_ms, 50, 1000) ||
           request.offerInt(1011, "CurrentLow_Limit_mA", CurrentLow_Limit_mA, 1, 1000) ||
           request.offerInt(1012, "EncoderNoiseThreshold", EncoderNoiseThreshold, 0, 1000);
}

namespace
{
// The strict comparison keeps zero: a DoSettleCtrlr of 0 stays 0 even when the default is 1, while
// -1 takes the default. A default that is itself negative is copied as it is and leaves the field
// unset.
template <typename T>
void takeDefaultWhenNegative(T& field, T defaultValue)
{
    if (field < 0)
        field = defaultValue;
}
}

void TransientMonitorConfig::fillFromDefaults(const TransientMonitorConfig& defaults)
{
    // Each field is decided on its own, so a configuration may mix its own values with defaults. A
    // new field that uses the negative marker needs a line here, or the marker survives the
    // filling.
    takeDefaultWhenNegative(DropZoneSize_cnts, defaults.DropZoneSize_cnts);
    takeDefaultWhenNegative(DropZoneSpeed_cntsPerMs, defaults.DropZoneSpeed_cntsPerMs);
    takeDefaultWhenNegative(DoSettleCtrlr, defaults.DoSettleCtrlr);
    takeDefaultWhenNegative(SettlingZoneSize_Cnts, defaults.SettlingZoneSize_Cnts);
    takeDefaultWhenNegative(StartupTimeout_ms, defaults.StartupTimeout_ms);
    takeDefaultWhenNegative(BlockTimeout_ms, defaults.BlockTimeout_ms);
    takeDefaultWhenNegative(BlockDetSpeed_cntsPerMs, defaults.BlockDetSpeed_cntsPerMs);
    takeDefaultWhenNegative(CtrlDecayTimeoutBlock_ms, defaults.CtrlDecayTimeoutBlock_ms);
    takeDefaultWhenNegative(CtrlDecayTimeoutDecay_ms, defaults.CtrlDecayTimeoutDecay_ms);
    takeDefaultWhenNegative(CtrlDecay_CurrentLimit_mA, defaults.CtrlDecay_CurrentLimit_mA);
    takeDefaultWhenNegative(CurrentLowTimeOut_ms, defaults.CurrentLowTimeOut_ms);
    takeDefaultWhenNegative(CurrentLow_Limit_mA, defaults.CurrentLow_Limit_mA);
    takeDefaultWhenNegative(EncoderNoiseThreshold, defaults.EncoderNoiseThreshold);
}

std::string TransientMonitorConfig::text() const
{
    std::ostringstream out;
    // The two flags are turned into 1 or 0 here.
    out << "ExpectBlocking=" << (ExpectBlocking ? 1 : 0) << ", DropZoneSize_cnts=" << DropZoneSize_cnts
        << ", DropZoneSpeed_cntsPerMs=" << DropZoneSpeed_cntsPerMs << ", DoSettleCtrlr=" << DoSettleCtrlr
        << ", SettlingZoneSize_Cnts=" << SettlingZoneSize_Cnts << "\n    StartupTimeout_ms=" << StartupTimeout_ms
        << ", BlockTimeout_ms=" << BlockTimeout_ms << ", BlockDetSpeed_cntsPerMs=" << BlockDetSpeed_cntsPerMs
        << "\n    DoCheckCtrlDecay=" << (DoCheckCtrlDecay ? 1 : 0)
        << ", CtrlDecayTimeoutBlock_ms=" << CtrlDecayTimeoutBlock_ms
        << ", CtrlDecayTimeoutDecay_ms=" << CtrlDecayTimeoutDecay_ms
        << ", CtrlDecay_currentLimit_mA=" << CtrlDecay_CurrentLimit_mA
        << "\n    CurrentLowTimeOut_ms=" << CurrentLowTimeOut_ms << ", CurrentLow_Limit_mA=" << CurrentLow_Limit_mA
        << ", EncoderNoiseThreshold=" << EncoderNoiseThreshold;
    return out.str();
}
