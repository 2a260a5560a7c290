// The calibration's tables for the list command and the state dumps of the shell.
#include "DeviceRobotCalibration.h"

#include "CalibScope.h"
#include "CalibTrnsl.h"
#include "DefaultFloatText.h"
#include "ListSignal.h"
#include "RegisterListing.h"
#include "RobotCalibrationEngine.h"
#include "RobotCoordTrans_ReflectionSensorDetector.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <vector>

// These names serve both for registering and for recognising a keyword, and ListLines takes them
// apart by prefix and suffix. They must stay in capitals because the incoming keyword is raised to
// capitals before it is compared, and a new name needs a branch in ListLines as well.
const char* const DeviceRobotCalibration::LISTINGS[11] = {
    "ROBOTCALIBPARAMS",        "ROBOTCALIBPOINTS",        "ROBOTCALIBDEVS",         "ROBOTCALIB_TRNS",
    "ROBOTCALIB_RCP",          "ROBOTCALIB_RM_STAT_PHYS", "ROBOTCALIB_RM_STAT_COMP", "ROBOTCALIB_RM_POS_PHYS",
    "ROBOTCALIB_RM_POS_COMP",  "ROBOTCALIB_RM_DEV_PHYS",  "ROBOTCALIB_RM_DEV_COMP",
};

namespace
{
std::string F(double value)
{
    return DefaultFloatText(value);
}

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

// The position and calibration errors of a measured record in the scope; zero for the others.
struct Deviation
{
    Vector3 position;
    Vector3 calib;
    Vector3 calibError;
};

Deviation DeviationOf(const CalibScope& scope, const CMR& point)
{
    Deviation deviation;
    if (!point.isMeasured())
        return deviation;
    deviation.position = point.XYZ_Act - point.XYZ_Nom;
    // Level -1 accepts whichever level answers. Without a calibration the two calibration values
    // stay zero, which in the lists looks the same as a perfect fit.
    CalibTrnsl request(-1, point.XYZ_Nom);
    scope.translate(request);
    if (request.isCalib())
    {
        deviation.calib = request.XYZ_Calib;
        // The measured position is computed anew from the raw reading with the scope's own rcp,
        // rather than taken from XYZ_Act, and the calibrated position is then subtracted.
        deviation.calibError =
            RobotCoordTrans_ReflectionSensorDetector(point.YTZ_Act, scope.rtc.rcp).xyz().toVector() - request.XYZ_Calib;
    }
    return deviation;
}

// The domains whose base key is 0 or more, in tree order.
std::vector<const CalibScope*> DomainRows(const CalibScope& root)
{
    std::vector<const CalibScope*> scopes;
    root.listAll(scopes);
    std::vector<const CalibScope*> rows;
    for (const CalibScope* scope : scopes)
        if (scope->level == CSL_DOMAIN && scope->getParent() != nullptr && scope->getParent()->key >= 0)
            rows.push_back(scope);
    return rows;
}

std::string RowHead(const CalibScope& domain)
{
    // Needs a domain with a parent, which DomainRows guarantees for its rows. Domain 2 of base 3
    // gives "3,2".
    return std::to_string(domain.getParent()->key) + "," + std::to_string(domain.key);
}

// The records of a POS or DEV list: every normal pose and, for the physical collection, the reachable
// alternative poses.
std::vector<CMR> ListedRecords(const CMRC& points, bool withAlternatives)
{
    // Works on a copy, so adding the alternative poses does not touch the collection.
    std::vector<CMR> records = points.NormPose;
    if (withAlternatives)
        for (const CMR& point : points.AltPose)
            if (point.EAP)
                records.push_back(point);
    return records;
}

std::string RecordHead(const CalibScope& domain, const CMR& point)
{
    // The common first ten columns of the POS and DEV lists: the two keys, the PID, three flags
    // and the nominal and actual X and Y. A change here moves the columns of both.
    return RowHead(domain) + "," + std::to_string(point.PID) + "," + calibFlagText(point.isMeasured()) + "," +
           calibFlagText(point.ECH) + "," + calibFlagText(point.EAP) + "," + F(point.XYZ_Nom.X) + "," +
           F(point.XYZ_Nom.Y) + "," + F(point.XYZ_Act.X) + "," + F(point.XYZ_Act.Y);
}

// Writes the rows of one table through add, one call for a line. It expects a keyword from
// LISTINGS in capitals, since the last branch takes everything that the earlier ones do not match.
void ListLines(const CalibScope& root, const std::string& keyword, const std::function<void(const std::string&)>& add)
{
    std::vector<const CalibScope*> scopes;
    root.listAll(scopes);
    if (keyword == "ROBOTCALIBPARAMS")
        for (const CalibScope* scope : scopes)
            add(scope->kindName() + "," + scope->name + ",(" + calibKeysText(scope->keys()) + ")," +
                calibUpdateResultName(scope->rtc.UpdRes) + "," + calibStateName(scope->CalibState) + "," +
                scope->stamp.toString() + "," + scope->rtc.DHRobotTransform.toString() + "," +
                scope->rtc.rcp.toString() + "," + F(scope->RMSErrPos) + "," + std::to_string(scope->PointCountPos) +
                "," + F(scope->RMSErrCal) + "," + std::to_string(scope->PointCountCal));
    else if (keyword == "ROBOTCALIBPOINTS")
    {
        std::vector<CMR> points;
        root.collectPoints(true, points);
        for (const CMR& point : points)
            add("(" + calibKeysText(point.SK) + ")," + std::to_string(point.PID) + "," + point.XYZ_Nom.ToString() +
                "," + point.XYZ_Act.ToString() + "," + calibStateName(point.CS) + "," + point.S.toString());
    }
    else if (keyword == "ROBOTCALIBDEVS")
        for (const CalibScope* scope : scopes)
        {
            // Scopes that are not calibrated are left out, as their deviations would say nothing.
            if (scope->CalibState != CS_OK)
                continue;
            add(scope->kindName() + "," + scope->name + ",(" + calibKeysText(scope->keys()) + "):");
            std::vector<const CalibScope*> below;
            scope->listAll(below);
            for (const CalibScope* owner : below)
                for (const CMR& point : owner->Physical.NormPose)
                    if (point.isMeasured())
                    {
                        // The deviation is taken against the outer scope of the loop, not against
                        // the owner of the point. A point can thus appear under several scopes,
                        // each time with the error that this scope's calibration leaves.
                        const Deviation deviation = DeviationOf(*scope, point);
                        add(" (" + calibKeysText(point.SK) + "),PID=" + std::to_string(point.PID) +
                            ",RMSScanDev=" + F(point.RMSScanDev) + ",Nom=" + point.XYZ_Nom.ToString() +
                            ",Act=" + point.XYZ_Act.ToString() + ",L_ErrPos=" + F(deviation.position.length()) +
                            ",Cal=" + deviation.calib.ToString() + ",L_ErrCal=" + F(deviation.calibError.length()));
                    }
        }
    else if (keyword == "ROBOTCALIB_TRNS")
        for (const CalibScope* domain : DomainRows(root))
            add(RowHead(*domain) + "," + Quoted(domain->name) + "," + domain->stamp.toString() + "," +
                Quoted(calibStateName(domain->CalibState)) + "," + Quoted(calibUpdateResultName(domain->rtc.UpdRes)) +
                "," + std::to_string(domain->cds.cql.CQLMR) + "," + std::to_string(domain->cds.cql.CQLHC) + "," +
                Quoted(domain->rtc.DHRobotTransform.toString()) + "," + F(domain->RMSErrPos) + "," +
                std::to_string(domain->PointCountPos) + "," + F(domain->RMSErrCal) + "," +
                std::to_string(domain->PointCountCal));
    else if (keyword == "ROBOTCALIB_RCP")
        add(Quoted(root.rtc.rcp.toString()));
    else
    {
        // What is left are the six RM tables. The suffix picks the collection and the prefix picks
        // the columns: ROBOTCALIB_RM_DEV_COMP lists deviations of the computational points.
        const bool physical = keyword.ends_with("_PHYS");
        for (const CalibScope* domain : DomainRows(root))
        {
            const CMRC& points = physical ? domain->Physical : domain->Computational;
            if (keyword.starts_with("ROBOTCALIB_RM_STAT"))
            {
                // Eight counts in pairs of ok and usable: normal poses with true and then false,
                // followed by the alternative poses in the same order.
                add(RowHead(*domain) + "," + std::to_string(points.countOk(true)) + "," +
                    std::to_string(points.countUsable(true)) + "," + std::to_string(points.countOk(false)) + "," +
                    std::to_string(points.countUsable(false)) + "," + std::to_string(points.countOkAlt(true)) + "," +
                    std::to_string(points.countUsableAlt(true)) + "," + std::to_string(points.countOkAlt(false)) +
                    "," + std::to_string(points.countUsableAlt(false)));
                continue;
            }
            const bool positions = keyword.starts_with("ROBOTCALIB_RM_POS");
            // The alternative poses are listed for the physical points only, so the two kinds of
            // table can differ in length for the same domain.
            for (const CMR& point : ListedRecords(points, physical))
            {
                if (positions)
                {
                    add(RecordHead(*domain, point) + "," + F(point.RMSScanDev) + "," + point.S.toString());
                    continue;
                }
                // Measured against the domain itself here, unlike ROBOTCALIBDEVS, which also uses
                // the scopes above it.
                const Deviation deviation = DeviationOf(*domain, point);
                add(RecordHead(*domain, point) + "," + F(deviation.position.length()) + "," + F(deviation.calib.X) +
                    "," + F(deviation.calib.Y) + "," + F(deviation.calibError.length()));
            }
        }
    }
}

std::string CollectionDump(const CMRC& points)
{
    std::string text;
    // The index runs over twice the number of normal poses, to cover the alternative ones too: 3
    // normal poses give the indexes 0 to 5.
    for (size_t i = 0; i < points.NormPose.size() * 2; ++i)
    {
        // Made anew in each round, so an index for which get fills in nothing shows a default
        // record and not the one before it.
        CMR record;
        points.get(static_cast<int32_t>(i), record);
        text += "\n" + record.toString("..|");
    }
    return text;
}
}  // namespace

void DeviceRobotCalibration::registerLists()
{
    // Each keyword is registered with the pid of the device's host, so that list requests are sent
    // there and answered by handleListSignal.
    for (const char* keyword : LISTINGS)
        RegisterListing(getHostPid(), keyword, false);
}

bool DeviceRobotCalibration::handleListSignal(ListSignal* signal)
{
    std::string keyword = signal->getKeyword();
    std::transform(keyword.begin(), keyword.end(), keyword.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // An unknown keyword returns false with the signal unchanged, so the caller can still pass it
    // on.
    if (std::find(std::begin(LISTINGS), std::end(LISTINGS), keyword) == std::end(LISTINGS))
        return false;
    // The keyword comes first as a heading, and a table without rows therefore still answers with
    // one line.
    signal->addLine(keyword);
    // The rows are added during this call, so the captured signal pointer is still valid.
    // Returning the signal has to come last.
    ListLines(*engine, keyword, [signal](const std::string& line) { signal->addLine(line); });
    signal->returnToRequester();
    return true;
}

std::string DeviceRobotCalibration::dumpCMRs() const
{
    std::vector<const CalibScope*> scopes;
    // The cast selects the const form of listAll, which fills a list of const scopes. The dump
    // walks the live tree, and the shell command runs it on the device's host for that reason.
    static_cast<const CalibScope*>(engine)->listAll(scopes);
    std::string text = "CMRs:";
    for (const CalibScope* scope : scopes)
        text += "\n." + scope->kindName() + "," + scope->name + "\n..physical:" + CollectionDump(scope->Physical) +
                "\n..computational:" + CollectionDump(scope->Computational);
    return text;
}

std::string DeviceRobotCalibration::dumpRCPEstimators() const
{
    std::string text = "RCP-estimators:";
    // The origin is also the index into estimates, so the array must reach up to and including
    // CDO_PRESENT. The enum values in between have to stay without gaps for the loop to be right.
    for (int32_t origin = CDO_PERM_SERVICE; origin <= CDO_PRESENT; ++origin)
        text += "\n CQL=" + std::to_string(origin) + "(" + calibDataOriginName(origin) + ")\n" +
                estimates[static_cast<size_t>(origin)].toString("  ", true);
    return text;
}
