/*
 * Builds the tree of calibration scopes, fits each scope's transform to its marks and translates
 * nominal positions through it. A parent owns its children, and a scope's range covers its own
 * extent and those of its children, so a search by position can drop a whole branch at once. An
 * update gathers marks, runs the fit in rtc and then works out the remaining errors; a translation
 * walks from a scope towards the root until one can answer. Scopes below the root read the root's
 * fitted detector correction, so the root's update has to come first for them to use its new
 * value.
 */
#include "CalibScope.h"

#include "CalibTrnsl.h"
#include "DefaultFloatText.h"
#include "PhysPosXYZ.h"
#include "RobotCoordTrans_ReflectionSensorDetector.h"

#include <cmath>

namespace
{
// Room for the marks of one update.
constexpr size_t FIT_CAPACITY = 20;
// The AD value up to which (less one) a location needs present marks.
constexpr double AD_LIMIT = 12.0;

const char* BaseSuffix(CalibScope::BaseKind kind)
{
    switch (kind)
    {
    case CalibScope::BaseKind::DRAWER:
        return "_Drawer";
    case CalibScope::BaseKind::STATIC:
        return "_Static";
    default:
        return "";
    }
}

const char* DomainSuffix(CalibScope::DomainKind kind)
{
    switch (kind)
    {
    case CalibScope::DomainKind::PHYS_RACK:
        return "_PhysRack";
    case CalibScope::DomainKind::STATIC:
        return "_Static";
    default:
        return "";
    }
}
}  // namespace

CalibScope::CalibScope(int32_t level, int32_t key, const std::string& name, const char* kindSuffix)
    : level(level), key(key), name(name), kindSuffix(kindSuffix)
{
}

CalibScope::CalibScope(const std::string& name) : CalibScope(CSL_GLOBAL, 0, name, "") {}

CalibScope::CalibScope(int32_t KB, const std::string& name, BaseKind kind)
    : CalibScope(CSL_BASE, KB, name, BaseSuffix(kind))
{
}

CalibScope::CalibScope(int32_t KD, const std::string& name, DomainKind kind)
    : CalibScope(CSL_DOMAIN, KD, name, DomainSuffix(kind))
{
}

CalibScope::~CalibScope() = default;

std::string CalibScope::kindName() const { return std::string(calibScopeLevelName(level)) + kindSuffix; }

bool CalibScope::addChild(std::unique_ptr<CalibScope> child)
{
    // The child has to lie exactly one level deeper, which keeps the length of a key path in step
    // with the level.
    if (child == nullptr || child->level != level + 1)
    {
        return false;
    }
    child->parent = this;
    // std::move is only a cast here, so the key is still read from the live child. A child already
    // held under that key is destroyed together with its subtree.
    children[child->key] = std::move(child);
    recomputeRanges();
    return true;
}

bool CalibScope::removeChild(int32_t childKey)
{
    if (children.erase(childKey) == 0)
    {
        return false;
    }
    recomputeRanges();
    return true;
}

CalibScope& CalibScope::root()
{
    CalibScope* scope = this;
    while (scope->parent != nullptr)
    {
        scope = scope->parent;
    }
    return *scope;
}

CalibScope* CalibScope::findByKeys(const std::vector<int32_t>& keys)
{
    // The path is followed from the root, whichever scope the call is made on; an empty path
    // therefore gives the root.
    CalibScope* scope = &root();
    for (int32_t each : keys)
    {
        const auto child = scope->children.find(each);
        if (child == scope->children.end())
        {
            return nullptr;
        }
        scope = child->second.get();
    }
    return scope;
}

std::vector<int32_t> CalibScope::keys() const
{
    std::vector<int32_t> path;
    for (const CalibScope* scope = this; scope->parent != nullptr; scope = scope->parent)
    {
        // The walk goes upwards, so each key is put in front. The root adds no key and has an
        // empty path.
        path.insert(path.begin(), scope->key);
    }
    return path;
}

std::vector<int32_t> CalibScope::childKeys() const
{
    std::vector<int32_t> keys;
    for (const auto& [childKey, child] : children)
    {
        keys.push_back(childKey);
    }
    return keys;
}

void CalibScope::listAll(std::vector<CalibScope*>& scopes)
{
    scopes.push_back(this);
    for (const auto& [childKey, child] : children)
    {
        child->listAll(scopes);
    }
}

void CalibScope::listAll(std::vector<const CalibScope*>& scopes) const
{
    scopes.push_back(this);
    for (const auto& [childKey, child] : children)
    {
        static_cast<const CalibScope&>(*child).listAll(scopes);
    }
}

void CalibScope::setRange(const CRESR& extent)
{
    // The extent is merged in and does not replace the old one: repeated calls can only widen the
    // scope's own range.
    ownRange.merge(extent);
    recomputeRanges();
}

void CalibScope::recomputeRanges()
{
    for (CalibScope* scope = this; scope != nullptr; scope = scope->parent)
    {
        // Starting again from the scope's own range lets the range shrink after a child is
        // removed. Going upwards, each parent merges a child range that is already up to date.
        scope->range = scope->ownRange;
        for (const auto& [childKey, child] : scope->children)
        {
            scope->range.merge(child->range);
        }
    }
}

CalibScope* CalibScope::findByPosition(const CalibTrnsl& request, bool requireEnabled)
{
    if (!range.contains(request.XYZ_Nom))
    {
        return nullptr;
    }
    // Only a scope on the asked level is tested for being enabled; a disabled base still leads the
    // search to its enabled domains.
    if (level == request.Scope && (enabled || !requireEnabled))
    {
        return this;
    }
    for (const auto& [childKey, child] : children)
    {
        // Where the ranges of two children overlap, the first one that yields a hit wins.
        if (CalibScope* found = child->findByPosition(request, requireEnabled))
        {
            return found;
        }
    }
    return nullptr;
}

int32_t CalibScope::update(bool withChildren)
{
    const bool global = parent == nullptr;
    if (!enabled && !global)
    {
        // A disabled scope keeps its transform, state, stamp and errors as they were. The root is
        // fitted even when disabled.
        return CUR_NOT_MODIFIED;
    }
    CalibScope& bed = root();
    std::vector<CMR> points;
    collectPoints(withChildren, points);
    CalibStamp newest;
    int32_t qualitySum = 0;
    for (CMR& point : points)
    {
        // Every collected mark counts for the stamp, but only measured ones add to the quality
        // sum.
        newest.takeNewer(point.S);
        if (point.isMeasured())
        {
            qualitySum += point.Q;
        }
        // The first key of a mark's path is its base. A mark without a path, or with an unknown
        // base, keeps the weights it came with.
        if (global && !point.SK.empty())
        {
            // The bed's fit weighs every mark as its base says.
            if (const CalibScope* base = findByKeys({point.SK.front()}))
            {
                point.weights = base->weights;
            }
        }
    }
    if (parent != nullptr)
    {
        newest.takeNewer(parent->stamp);
    }

    // The reset has to come before setPoints, because it empties the list of points.
    rtc.reset(FIT_CAPACITY);
    rtc.setPoints(points);
    rtc.setUseParameters(global);
    rtc.setAdjustPhi(true);
    // Only the root fits the theta correction, beginning at its start value. Other scopes take
    // over the root's present correction and hold it fixed.
    rtc.setAdjustRCP(global, global ? startRCP : bed.rtc.rcp);
    const int32_t result = rtc.fit();
    CalibState = rtc.isCalibrated() ? CS_OK : CS_NONE;

    // This follows the fit because on the root the fit may just have changed the correction, and
    // precedes the errors because they are computed from the marks.
    Computational.recomputeAll(bed.rtc.rcp);
    computeResidualErrors();
    stamp = newest;
    sumQ = qualitySum;
    return result;
}

void CalibScope::setTransform(const NomToRobot& transform)
{
    rtc.setTransform(transform);
    CalibState = CS_OK;
    // The marks stay as they are, but their errors have to be worked out again for the new
    // transform.
    computeResidualErrors();
}

// Computes two root-mean-square errors over the measured marks of this scope and all scopes below:
// the plain distance from actual to nominal, and what remains after translation. Distances of 3
// and 4 mm give sqrt((9 + 16) / 2), about 3.54 mm.
void CalibScope::computeResidualErrors()
{
    std::vector<CMR> points;
    collectPoints(true, points);
    double sumPos = 0.0;
    double sumCal = 0.0;
    PointCountPos = 0;
    PointCountCal = 0;
    for (const CMR& point : points)
    {
        if (!point.isMeasured())
        {
            continue;
        }
        const Vector3 error = point.XYZ_Act - point.XYZ_Nom;
        sumPos += error.dot(error);
        ++PointCountPos;
        // The translation starts at this scope, so marks of child scopes are judged by this
        // scope's transform and not by their own.
        CalibTrnsl request(-1, point.XYZ_Nom);
        translate(request);
        if (request.IsCalib)
        {
            const Vector3 robot = RobotCoordTrans_ReflectionSensorDetector(point.YTZ_Act, rtc.rcp).xyz().toVector();
            const Vector3 calibrationError = robot - request.XYZ_Calib;
            sumCal += calibrationError.dot(calibrationError);
            ++PointCountCal;
        }
    }
    // Without a counted mark the error is 0, so the count has to be read along with it.
    RMSErrPos = PointCountPos > 0 ? std::sqrt(sumPos / PointCountPos) : 0.0;
    RMSErrCal = PointCountCal > 0 ? std::sqrt(sumCal / PointCountCal) : 0.0;
}

// Answers from the first scope on the way up that qualifies. It returns false, with the request
// untouched, only if fallback is allowed and no scope up to the root qualifies.
bool CalibScope::serve(CalibTrnsl& request) const
{
    for (const CalibScope* scope = this; scope != nullptr; scope = scope->parent)
    {
        const bool qualifies = request.UseRobotSimul ? scope->RobotSimulationMode : scope->CalibState == CS_OK;
        // Without fallback the starting scope answers in any case; if it is not calibrated, the
        // result is the nominal position under that scope's own keys.
        if (!qualifies && request.AllowScopeLevelFallB)
        {
            continue;
        }
        request.ScopeKeysAct = scope->keys();
        request.ScopeAct = scope->level;
        if (request.UseRobotSimul)
        {
            // A simulated position is shifted like a real one but is not reported as calibrated.
            request.IsCalib = false;
            request.XYZ_Calib = scope->RobotSimul.apply(request.XYZ_Nom);
        }
        else
        {
            request.IsCalib = scope->CalibState == CS_OK;
            request.XYZ_Calib = request.IsCalib ? scope->rtc.DHRobotTransform.apply(request.XYZ_Nom) : request.XYZ_Nom;
        }
        return true;
    }
    return false;
}

void CalibScope::answerNominal(CalibTrnsl& request) const
{
    request.ScopeKeysAct = keys();
    // The level -1 tells this answer from one that a scope gave; the keys are those of the scope
    // the call is made on.
    request.ScopeAct = -1;
    request.IsCalib = false;
    request.XYZ_Calib = request.XYZ_Nom;
}

void CalibScope::translate(CalibTrnsl& request) const
{
    if (!serve(request))
    {
        answerNominal(request);
    }
}

CQL CalibScope::requiredLevels(double AD)
{
    CQL required;
    // AD 13.0 gives 12.0 and still needs present marks; AD 13.5 gives 12.5 and is content with the
    // permanent service level.
    required.CQLMR = AD - 1.0 <= AD_LIMIT ? CDO_PRESENT : CDO_PERM_SERVICE;
    required.CQLHC = CDO_PERM_SERVICE;
    required.CQLRCPE = CDO_NONE;
    return required;
}

void CalibScope::rebuildComputational()
{
    // Without the clear, a second call would append the same marks again.
    Computational.clear();
    for (int32_t origin = 0; origin < CDS::ORIGIN_COUNT; ++origin)
    {
        if (cds.present[origin])
        {
            Computational.append(cds.records[origin].points, 0.0);
        }
    }
}

void CalibScope::collectPoints(bool withChildren, std::vector<CMR>& points) const
{
    // The scope's own marks come first, then those of each child, so a mark's index in the fit
    // follows the order of the tree. Only normal poses are collected.
    points.insert(points.end(), Computational.NormPose.begin(), Computational.NormPose.end());
    if (!withChildren)
    {
        return;
    }
    for (const auto& [childKey, child] : children)
    {
        child->collectPoints(true, points);
    }
}

void CalibScope::setStartRCP(const RCP& rcp, uint32_t time)
{
    // The value is only stored; the root's next update uses it as the start of its fit.
    startRCP = rcp;
    startRCPTime = time;
}

std::string CalibScope::toString(int32_t detail) const
{
    std::string text = "Scope (" + calibKeysText(keys()) + ")" + " [" + kindName() + "] '" + name +
                       "', S=" + stamp.toString() + ": \n| CalibTrnsl.Upd.Res.=" + calibUpdateResultName(rtc.UpdRes) +
                       ", CalibState=" + calibStateName(CalibState) + ", RMSErrPos=" + DefaultFloatText(RMSErrPos) +
                       ", PointCountPos=" + std::to_string(PointCountPos) + ", RMSErrCal=" + DefaultFloatText(RMSErrCal) +
                       ", PointCountCal=" + std::to_string(PointCountCal);
    // Other levels leave the data set out of their text.
    if (level == CSL_DOMAIN)
    {
        text += "\n" + cds.toString("| ");
    }
    if (detail > 1)
    {
        const auto [lo, hi] = range.corners();
        text += "\n| RangeLo=" + lo.ToString() + ", RangeHi=" + hi.ToString() + "\n| RTC=(" + rtc.toString() + ")" +
                "\n| RobotSimul.=" + RobotSimul.toString() + ", RobotSimulationMode=" + calibFlagText(RobotSimulationMode);
    }
    return text;
}
