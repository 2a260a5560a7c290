#pragma once

#include "CMR.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class RCP;

// A named collection of calibration marks: the normal poses and, entry for entry, their alternative
// poses; every operation keeps the two lists the same length. A combined index runs over NormPose, then
// AltPose (count + i for AltPose entry i). A plain value.
struct CMRC
{
    CMRC() = default;
    explicit CMRC(std::string name) : name(std::move(name)) {}

    // Adds the point and its alternative pose made from the template when the detector can reach the
    // point, moved outward by 3 x RN + 5 mm, in the housing-open contour; ECH and EAP follow from the
    // contours. Answers whether it added anything.
    bool addPoint(const CMR& point, const CMR& alternativeTemplate);
    bool addPoint(const CMR& point) { return addPoint(point, point); }

    // Every PID becomes group x 100 + PID mod 100.
    void setPidGroup(int32_t group);
    void setScope(int32_t SL, const std::vector<int32_t>& SK);
    // Appends other's records pairwise, with W = weight when weight > 0.
    void append(const CMRC& other, double weight);
    void assign(const CMRC& other);
    void clear();
    void setWeight(double w);
    // Every measured record (CS ok) becomes not measured (NONE).
    void resetStates();

    // The combined index of the first record with this PID, visiting NormPose[0], AltPose[0],
    // NormPose[1] ...; -1 when none.
    bool findPid(int32_t PID, int32_t& index) const;
    // Copy a record out or in by combined index; false (nothing done) outside both lists.
    bool get(int32_t index, CMR& record) const;
    bool put(int32_t index, const CMR& record);

    // Measured normal poses usable with the housing state; the same for reachable alternative poses.
    int32_t countOk(bool housingClosed) const;
    int32_t countOkAlt(bool housingClosed) const;
    // Normal poses usable with the housing state; the same for reachable alternative poses.
    int32_t countUsable(bool housingClosed) const;
    int32_t countUsableAlt(bool housingClosed) const;

    // CMR::recomputeActual on every record; answers the number of pairs.
    int32_t recomputeAll(const RCP& rcp);

    // "<prefix>CMRC: '<name>':" then, per entry, "<prefix>.NormPose CMR[i]:" and the record's text with
    // "<prefix>.", then the same for ".AltPose  CMR[i]:", each on a new line.
    std::string toString(const std::string& prefix = "") const;

    std::string name;
    std::vector<CMR> NormPose;
    std::vector<CMR> AltPose;
};
