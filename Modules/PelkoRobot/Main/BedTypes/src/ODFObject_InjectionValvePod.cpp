/*
 * Reads, checks and writes the JSON description of an injection valve pod: a list of angles,
 * groups of positions that refer to those angles by index, and drive parameters keyed by drive
 * type. PopulateFromJson fills the members in that order, and ContributeToVariant writes them back
 * under the same keys. The remaining methods give bounds-checked access to angles and groups,
 * clamp drive parameters to given limits and name group selectors.
 */
#include "ODFObject_InjectionValvePod.h"

#include "CAVariant.h"
#include "ODF_JsonKey.h"
#include "ODF_JsonNode.h"
#include "ODF_KeyValuePair.h"
#include "SignalType.h"

#include <algorithm>

TYPED_OBJECT_DEFINE(ODFObject_InjectionValvePod, ODFObject_TypeBase, SignalType::KIND_OTHER,
                    "ODFObject_InjectionValvePod")

namespace
{
// The factory handed to the type descriptor; it returns a raw new object that the receiver has to
// own.
ODFObject_TypeBase* NewInjectionValvePod(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber)
{
    return new ODFObject_InjectionValvePod(nameKey, userCookie, objectNumber);
}

// The flag tells whether the key may be missing, as with driveparams, whose presence is tested
// before it is read. For depress and depresstimeconst readGroups replaces the flag entry by entry.
const ODF_JsonKey anglesKey("angles", false);
const ODF_JsonKey auxposKey("auxpos", true);
const ODF_JsonKey blockKey("block", false);
const ODF_JsonKey currentKey("current", false);
const ODF_JsonKey currentinitKey("currentinit", false);
const ODF_JsonKey depressKey("depress", true);
const ODF_JsonKey depresstimeconstKey("depresstimeconst", true);
const ODF_JsonKey driveparamsKey("driveparams", true);
const ODF_JsonKey drivetypeKey("drivetype", false);
const ODF_JsonKey flowmaxKey("flowmax", false);
const ODF_JsonKey groupsKey("groups", false);
const ODF_JsonKey indexangleKey("indexangle", false);
const ODF_JsonKey injectKey("inject", false);
const ODF_JsonKey loadKey("load", false);
const ODF_JsonKey speedfullKey("speedfull", false);
const ODF_JsonKey speedinitKey("speedinit", false);
const ODF_JsonKey speedstartKey("speedstart", false);
const ODF_JsonKey speedstepKey("speedstep", false);
const ODF_JsonKey speedsteptimedivKey("speedsteptimediv", true);
const ODF_JsonKey typeKey("type", false);
const ODF_JsonKey podKey("q4minjvalvepod", false);

constexpr double angleLimit = 180.0;
constexpr uint32_t maxAngles = 20;
constexpr uint32_t maxGroups = 2;
constexpr uint32_t maxAuxPositions = 16;
constexpr uint32_t maxDriveParams = 10;
constexpr double maxDepressTimeConst = 10.0;
constexpr double maxFlow = 300000.0;

// An empty input gives an empty list rather than no value; readGroups accepts that for auxpos,
// whose smallest size is 0.
CAVariant IntList(const std::vector<int32_t>& values)
{
    CAVariant list(VARIANT_VECTOR);
    for (int32_t value : values)
        list.PushBack(CAVariant(value));
    return list;
}
}  // namespace

const ODF_TypeDescriptor ODFObject_InjectionValvePod::typeDescriptor("q4minjvalvepod", "q4minjvalvepod",
                                                                     NewInjectionValvePod);
// Both records are filled by position, in the order currentinit, current, speedinit, speedstart,
// speedfull, speedstep, speedsteptimediv. So currentinit runs from 100 to 15000 and
// speedsteptimediv from -5 to 0. Reordering the fields of PodDriveParams would silently shift
// these limits.
const PodDriveParams ODFObject_InjectionValvePod::driveParamsMinimum{100, 100, 36, 36, 36, 36, -5};
const PodDriveParams ODFObject_InjectionValvePod::driveParamsMaximum{15000, 10000, 1800, 3600, 3600, 3600, 0};

ODFObject_InjectionValvePod::ODFObject_InjectionValvePod(const std::string& nameKey, const std::string& userCookie,
                                                         uint32_t objectNumber)
    : ODFObject_TypeBase(nameKey, userCookie, objectNumber)
{
}

ODFObject_TypeBase* ODFObject_InjectionValvePod::Clone() const
{
    // The members are copied by the copy constructor; the caller owns the result.
    return new ODFObject_InjectionValvePod(*this);
}

const ODF_TypeDescriptor& ODFObject_InjectionValvePod::GetTypeDescriptor() const
{
    return typeDescriptor;
}

// The angles have to be read before the groups, because readGroups takes its upper index limit
// from the number of angles.
void ODFObject_InjectionValvePod::PopulateFromJson(const ODF_JsonNode& root)
{
    const ODF_JsonNode pod = root.Member(podKey);
    pod.Member(indexangleKey).ReadDouble(indexangle, -angleLimit, angleLimit);
    const ODF_JsonNode angleList = pod.Member(anglesKey);
    if (angleList.CheckArraySize(1, maxAngles))
    {
        // The list gets its full size first, since each element is then read in place through a
        // reference. An element that stores nothing stays at 0.0 and the later indices do not
        // move.
        angles.assign(angleList.Size(), 0.0);
        for (uint32_t i = 0; i < angleList.Size(); ++i)
            angleList.Element(i).ReadDouble(angles[i], -angleLimit, angleLimit);
    }
    readGroups(pod.Member(groupsKey));
    const ODF_JsonNode drives = pod.Member(driveparamsKey);
    // Drive parameters are optional: without the key nothing is read and driveparams stays as it
    // is.
    if (drives.IsPresent())
        readDriveParams(drives);
}

// Reads one or two position groups. A list of the wrong size returns before the clear, so the
// groups held so far survive.
void ODFObject_InjectionValvePod::readGroups(const ODF_JsonNode& list)
{
    if (!list.CheckArraySize(1, maxGroups))
        return;
    // Indices into the angles; with no angles the range is empty and checks nothing.
    const auto last = static_cast<int32_t>(angles.size()) - 1;
    groups.clear();
    for (uint32_t i = 0; i < list.Size(); ++i)
    {
        const ODF_JsonNode entry = list.Element(i);
        PodPositionGroup read;
        entry.Member(typeKey).ReadInt(read.type, PodPositionGroup::ANALYTICAL, PodPositionGroup::PREPARATIVE);
        // With 6 angles the indices end at 5. block and depress also accept -1, an index that
        // angle() turns down, while load and inject start at 0.
        entry.Member(blockKey).ReadInt(read.block, -1, last);
        entry.Member(loadKey).ReadInt(read.load, 0, last);
        entry.Member(injectKey).ReadInt(read.inject, 0, last);
        // A preparative path must name its depressurising; an analytical one may go without it.
        const bool depressOptional = read.type != PodPositionGroup::PREPARATIVE;
        // The lookup goes by the key's text so that the optional flag can depend on the group type
        // just read; type must therefore be read first.
        entry.Member(depressKey.text(), depressOptional).ReadInt(read.depress, -1, last);
        entry.Member(depresstimeconstKey.text(), depressOptional).ReadDouble(read.depresstimeconst, 0.0, maxDepressTimeConst);
        const ODF_JsonNode aux = entry.Member(auxposKey);
        // An auxpos list that is absent or longer than 16 leaves the group's default, while an
        // empty one is valid and gives no positions.
        if (aux.IsPresent() && aux.CheckArraySize(0, maxAuxPositions))
        {
            read.auxpos.assign(aux.Size(), 0);
            for (uint32_t k = 0; k < aux.Size(); ++k)
                aux.Element(k).ReadInt(read.auxpos[k], 0, last);
        }
        entry.Member(flowmaxKey).ReadDouble(read.flowmax, 0.0, maxFlow);
        // Appended whatever its members gave, so group(i) still corresponds to element i of the
        // JSON list.
        groups.push_back(read);
    }
}

// Reads one record per drive type into the map. Each value is checked against the matching fields
// of driveParamsMinimum and driveParamsMaximum, except for the lower limit of speedfull.
void ODFObject_InjectionValvePod::readDriveParams(const ODF_JsonNode& list)
{
    if (!list.CheckArraySize(1, maxDriveParams))
        return;
    const PodDriveParams& lo = driveParamsMinimum;
    const PodDriveParams& hi = driveParamsMaximum;
    for (uint32_t i = 0; i < list.Size(); ++i)
    {
        const ODF_JsonNode entry = list.Element(i);
        int32_t driveType = 0;
        entry.Member(drivetypeKey).ReadInt(driveType, 0, 0);
        // The first entry of a type wins: a second one is reported at its own node and skipped,
        // and reading goes on with the next.
        if (driveparams.contains(driveType))
        {
            entry.Error(ERROR_TYPE_NOT_UNIQUE, "type not unique");
            continue;
        }
        PodDriveParams record;
        entry.Member(currentinitKey).ReadInt(record.currentinit, lo.currentinit, hi.currentinit);
        entry.Member(currentKey).ReadInt(record.current, lo.current, hi.current);
        entry.Member(speedinitKey).ReadInt(record.speedinit, lo.speedinit, hi.speedinit);
        // Must come before speedfull, whose lower limit it is: a start speed of 1200 leaves 1200
        // to 3600 for the full speed.
        entry.Member(speedstartKey).ReadInt(record.speedstart, lo.speedstart, hi.speedstart);
        // Full speed lies at or above the start speed just read.
        entry.Member(speedfullKey).ReadInt(record.speedfull, record.speedstart, hi.speedfull);
        entry.Member(speedstepKey).ReadInt(record.speedstep, lo.speedstep, hi.speedstep);
        entry.Member(speedsteptimedivKey).ReadInt(record.speedsteptimediv, lo.speedsteptimediv, hi.speedsteptimediv);
        driveparams[driveType] = record;
    }
}

// Builds the tree from the inside out, completing each entry before it joins its list and each
// list before it joins the pod. A key added to the reading side has to be added here as well, or
// it is lost when the object is written.
void ODFObject_InjectionValvePod::ContributeToVariant(CAVariant& object) const
{
    CAVariant pod(VARIANT_OBJECT);
    ODF_KeyValuePair(indexangleKey, CAVariant(indexangle)).AddTo(pod);
    CAVariant angleList(VARIANT_VECTOR);
    for (double each : angles)
        angleList.PushBack(CAVariant(each));
    ODF_KeyValuePair(anglesKey, angleList).AddTo(pod);
    CAVariant groupList(VARIANT_VECTOR);
    for (const PodPositionGroup& each : groups)
    {
        CAVariant entry(VARIANT_OBJECT);
        ODF_KeyValuePair(typeKey, CAVariant(each.type)).AddTo(entry);
        ODF_KeyValuePair(blockKey, CAVariant(each.block)).AddTo(entry);
        ODF_KeyValuePair(loadKey, CAVariant(each.load)).AddTo(entry);
        ODF_KeyValuePair(injectKey, CAVariant(each.inject)).AddTo(entry);
        // Written for analytical groups too, although these may omit it on reading; the same holds
        // for depresstimeconst.
        ODF_KeyValuePair(depressKey, CAVariant(each.depress)).AddTo(entry);
        ODF_KeyValuePair(depresstimeconstKey, CAVariant(each.depresstimeconst)).AddTo(entry);
        ODF_KeyValuePair(auxposKey, IntList(each.auxpos)).AddTo(entry);
        ODF_KeyValuePair(flowmaxKey, CAVariant(each.flowmax)).AddTo(entry);
        groupList.PushBack(entry);
    }
    ODF_KeyValuePair(groupsKey, groupList).AddTo(pod);
    CAVariant driveList(VARIANT_VECTOR);
    // The drive type is the map's key and no part of the record, so it is put back into the entry
    // separately.
    for (const auto& [driveType, record] : driveparams)
    {
        CAVariant entry(VARIANT_OBJECT);
        ODF_KeyValuePair(drivetypeKey, CAVariant(driveType)).AddTo(entry);
        ODF_KeyValuePair(currentinitKey, CAVariant(record.currentinit)).AddTo(entry);
        ODF_KeyValuePair(currentKey, CAVariant(record.current)).AddTo(entry);
        ODF_KeyValuePair(speedinitKey, CAVariant(record.speedinit)).AddTo(entry);
        ODF_KeyValuePair(speedstartKey, CAVariant(record.speedstart)).AddTo(entry);
        ODF_KeyValuePair(speedfullKey, CAVariant(record.speedfull)).AddTo(entry);
        ODF_KeyValuePair(speedstepKey, CAVariant(record.speedstep)).AddTo(entry);
        ODF_KeyValuePair(speedsteptimedivKey, CAVariant(record.speedsteptimediv)).AddTo(entry);
        driveList.PushBack(entry);
    }
    ODF_KeyValuePair(driveparamsKey, driveList).AddTo(pod);
    ODF_KeyValuePair(podKey, pod).AddTo(object);
}

// Returns false for a negative index or one past the end and leaves out unchanged, so the -1
// allowed for block and depress can be passed in directly.
bool ODFObject_InjectionValvePod::angle(int32_t index, double& out) const
{
    if (index < 0 || static_cast<size_t>(index) >= angles.size())
        return false;
    out = angles[static_cast<size_t>(index)];
    return true;
}

// An index out of range gives a default-constructed group instead of an error. The result is a
// copy, so changing it does not affect the pod.
PodPositionGroup ODFObject_InjectionValvePod::group(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= groups.size())
        return PodPositionGroup();
    return groups[static_cast<size_t>(index)];
}

// Limits each field on its own: against the static limits, a currentinit of 20000 becomes 15000
// and a speedsteptimediv of 3 becomes 0. speedstart and speedfull share the limits 36 to 3600
// there, so a full speed at or above the start speed remains so after clamping.
PodDriveParams ODFObject_InjectionValvePod::clampDriveParams(const PodDriveParams& record, const PodDriveParams& minimum,
                                                             const PodDriveParams& maximum)
{
    // The upper limit is applied last and wins if the limits are crossed: value 5 with lo 10 and
    // hi 3 gives 3.
    const auto clamp = [](int32_t value, int32_t lo, int32_t hi) { return std::min(std::max(value, lo), hi); };
    return PodDriveParams{clamp(record.currentinit, minimum.currentinit, maximum.currentinit),
                          clamp(record.current, minimum.current, maximum.current),
                          clamp(record.speedinit, minimum.speedinit, maximum.speedinit),
                          clamp(record.speedstart, minimum.speedstart, maximum.speedstart),
                          clamp(record.speedfull, minimum.speedfull, maximum.speedfull),
                          clamp(record.speedstep, minimum.speedstep, maximum.speedstep),
                          clamp(record.speedsteptimediv, minimum.speedsteptimediv, maximum.speedsteptimediv)};
}

// Covers the two stored group types and three further selectors. The returned texts are literals,
// so they stay valid and must not be freed.
const char* ODFObject_InjectionValvePod::podGroupName(int32_t selector)
{
    switch (selector)
    {
    case PodPositionGroup::ANALYTICAL:
        return "ANALYTICAL";
    case PodPositionGroup::PREPARATIVE:
        return "PREPARATIVE";
    case GROUP_DEFAULT:
        return "DEFAULT";
    case GROUP_SET:
        return "SET";
    case GROUP_CURRENT:
        return "CURRENT";
    default:
        return "UNKNOWN";
    }
}
