#pragma once

#include "CDS.h"
#include "CMRC.h"
#include "CMRWeights.h"
#include "CQL.h"
#include "CRESR.h"
#include "CalibStamp.h"
#include "NomToRobot.h"
#include "RCP.h"
#include "RTC.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct CalibTrnsl;

// One node of the calibration engine's tree: the bed (Global, the root), a base (a drawer or a static
// part, keyed by KB) or a domain (a rack or a static part, keyed by KD). It owns its reference marks, fits
// its transform to them, keeps the calibration data of a domain and translates nominal positions to
// calibrated robot positions. Children are owned and ordered by key. Used by the robot's device process.
class CalibScope
{
public:
    enum class BaseKind
    {
        PLAIN,
        DRAWER,
        STATIC,
    };
    enum class DomainKind
    {
        PLAIN,
        PHYS_RACK,
        STATIC,
    };

    CalibScope(int32_t KB, const std::string& name, BaseKind kind);
    CalibScope(int32_t KD, const std::string& name, DomainKind kind);
    virtual ~CalibScope();
    CalibScope(const CalibScope&) = delete;
    CalibScope& operator=(const CalibScope&) = delete;

    // The level text, alone or with the scope's kind: "Global", "Base_Drawer", "Domain_PhysRack" ...
    virtual std::string kindName() const;

    // Takes the child when its level is this one's plus one, replacing (and deleting) a child of the same
    // key; answers whether it took it. Ranges are recomputed up to the root.
    bool addChild(std::unique_ptr<CalibScope> child);
    // Deletes the child and its subtree; false when there is none of that key.
    bool removeChild(int32_t key);
    // From the root, each key selecting a child; null when one is missing.
    CalibScope* findByKeys(const std::vector<int32_t>& keys);
    // From the root down to this scope: none for the root, [KB] for a base, [KB, KD] for a domain.
    std::vector<int32_t> keys() const;
    std::vector<int32_t> childKeys() const;
    // This scope and all below it, depth first, parents first.
    void listAll(std::vector<CalibScope*>& scopes);
    void listAll(std::vector<const CalibScope*>& scopes) const;
    CalibScope* getParent() const { return parent; }
    CalibScope& root();

    // Merges into the own range and recomputes the ranges up to the root.
    void setRange(const CRESR& extent);
    // The deepest-first search for the scope of the request's level whose range holds its position.
    CalibScope* findByPosition(const CalibTrnsl& request, bool requireEnabled);

    // Fits the scope's transform to its marks (with its children's when asked); answers the update result
    // (2 for a scope that is not enabled).
    int32_t update(bool withChildren);
    // Takes the transform as calibrated (result 3).
    void setTransform(const NomToRobot& transform);
    // Translates from this scope upwards.
    void translate(CalibTrnsl& request) const;

    // The levels a location needs for the AD value: (3, 0, -1) when AD - 1 <= 12, else (0, 0, -1).
    static CQL requiredLevels(double AD);
    // "Computational" becomes the marks of every present origin of the data set, in origin order.
    void rebuildComputational();
    // The normal poses of "Computational", then those of the children.
    void collectPoints(bool withChildren, std::vector<CMR>& points) const;
    // The start value of the bed's fit and when it was set (seconds since 1970).
    void setStartRCP(const RCP& rcp, uint32_t time);

    // "Scope (<keys>) [<kind>] '<name>', S=<stamp>: " and the line of results; for a domain its data set;
    // with detail above 1 its range, fit and robot simulation.
    virtual std::string toString(int32_t detail) const;

    const int32_t level;
    const int32_t key;
    const std::string name;
    bool enabled = true;
    // The weights the bed's fit gives to this base's marks.
    CMRWeights weights;
    CRESR ownRange;
    CRESR range;
    CMRC Physical{"Physical"};
    CDS cds;
    CMRC Computational{"Computational"};
    RTC rtc;
    CalibStamp stamp;
    int32_t sumQ = 0;
    int32_t CalibState = CS_UNKNOWN;
    double RMSErrPos = 0.0;
    int32_t PointCountPos = 0;
    double RMSErrCal = 0.0;
    int32_t PointCountCal = 0;
    RCP startRCP;
    uint32_t startRCPTime = 0;
    NomToRobot RobotSimul;
    bool RobotSimulationMode = false;

protected:
    // The root.
    explicit CalibScope(const std::string& name);

private:
    friend class RobotCalibrationEngine;

    CalibScope(int32_t level, int32_t key, const std::string& name, const char* kindSuffix);

    // Serves the request from this scope or one above it; false when none serves.
    bool serve(CalibTrnsl& request) const;
    // The answer when no scope serves: nominal, not calibrated, level -1, the keys of this scope.
    void answerNominal(CalibTrnsl& request) const;

    void recomputeRanges();
    void computeResidualErrors();

    const char* const kindSuffix;
    CalibScope* parent = nullptr;
    std::map<int32_t, std::unique_ptr<CalibScope>> children;
};
