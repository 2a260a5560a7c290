// What the calibration device writes into the calibration store after a measurement, and how the engine
// takes the stored data back: the estimates of the robot's parameters, the domains' data sets and fits.
#include "DeviceRobotCalibration.h"

#include "CalibCmd.h"
#include "CalibScope.h"
#include "DeviceRobotCalibStore.h"
#include "OSUtilClock.h"
#include "RCSDDB.h"
#include "RobotCalibrationEngine.h"
#include "Trace.h"

#include <vector>

namespace
{
// The store's update modes.
constexpr int32_t MODE_MORE = 0;
// The modes for taking a record that is no better in number, or any record at all; the store
// itself makes the comparison and answers whether it wrote.
constexpr int32_t MODE_AT_LEAST_AS_MANY = 1;
constexpr int32_t MODE_ALWAYS = 4;
// How long an on-the-fly calibration is kept against a worse one, in seconds.
constexpr uint32_t ON_THE_FLY_HOLD_S = 3600;
constexpr int32_t VARIANT_NORMAL_ONE_ALT = 4;
constexpr int32_t VARIANT_ALL_POSES = 5;
constexpr int32_t SCAN_HOUSING_CLOSED = 1;
}  // namespace

// Replies 0 or RE_MEASUREMENT_INCOMPLETE. Normal poses must all be measured whatever the variant:
// 4 usable marks with 3 measured are incomplete.
int32_t DeviceRobotCalibration::checkMeasurement(const CalibCmd& command, const CMRC& points) const
{
    const bool closed = command.scanMode == SCAN_HOUSING_CLOSED;
    if (points.countOk(closed) < points.countUsable(closed))
        return RE_MEASUREMENT_INCOMPLETE;
    if (command.variant == VARIANT_ALL_POSES)
        return points.countOkAlt(closed) < points.countUsableAlt(closed) ? RE_MEASUREMENT_INCOMPLETE : 0;
    // One measured alternate pose is enough here, and none is asked for when the domain has no
    // usable one.
    if (command.variant == VARIANT_NORMAL_ONE_ALT)
        return points.countOkAlt(closed) == 0 && points.countUsableAlt(closed) > 0 ? RE_MEASUREMENT_INCOMPLETE : 0;
    return 0;
}

// The reply is that of the completeness check; calibrateDomain recomputes only when it is 0.
int32_t DeviceRobotCalibration::updateRCSDDBToCalibStore(const CalibCmd& command, const RCSDDB& record)
{
    const int32_t KB = command.KB;
    const int32_t KD = command.KD;
    TRACE_STREAM(traceScope(), 1, "::updateRCSDDBToCalibStore: KB=" << KB << ",KD=" << KD);
    const RCSDDB empty;
    // A record refused by the store is only traced and does not change the reply, since a better
    // one being kept is a normal outcome.
    auto write = [&](int32_t origin, int32_t mode, const RCSDDB& data) {
        const bool stored = store->updateRCSDDB(KB, KD, origin, mode, data);
        TRACE_STREAM(traceScope(), 1, " did store " << calibDataOriginName(origin) << "=" << (stored ? 1 : 0));
    };
    const int32_t check = checkMeasurement(command, record.points);
    if (check == RE_MEASUREMENT_INCOMPLETE)
        TRACE_STREAM(traceScope(), 1, " DID NOT STORE DUE TO MEASUREMENT ERRORS");
    else
    {
        // The permanent service data is written by the two service commands alone; an ordinary
        // calibration leaves it as it is.
        if (command.command == CalibCmd::SERVICE_CALIB_STORE)
            write(CDO_PERM_SERVICE, MODE_ALWAYS, record);
        else if (command.command == CalibCmd::SERVICE_CALIB_ZERO)
            write(CDO_PERM_SERVICE, MODE_ALWAYS, empty);

        if (command.command == CalibCmd::SERVICE_CALIB_STORE || command.command == CalibCmd::SERVICE_CALIB_ZERO)
            write(CDO_PERM_ONTHEFLY, MODE_ALWAYS, record);
        else
        {
            // A stored record older than the hold time gives way more easily. With a stored time
            // of 10000, a new record at 13600 still needs more marks, while at 13601 as many are
            // enough.
            RCSDDB stored;
            const bool exists = store->getRCSDDB(KB, KD, CDO_PERM_ONTHEFLY, stored);
            write(CDO_PERM_ONTHEFLY,
                  !exists || stored.time + ON_THE_FLY_HOLD_S < record.time ? MODE_AT_LEAST_AS_MANY : MODE_MORE,
                  record);
        }

        // Storing service data leaves the last best record alone, zeroing clears it, and other
        // commands replace it only by a record with at least as many marks.
        if (command.command == CalibCmd::SERVICE_CALIB_ZERO)
            write(CDO_RUNTIME_KEPT_LAST_BEST, MODE_ALWAYS, empty);
        else if (command.command != CalibCmd::SERVICE_CALIB_STORE)
            write(CDO_RUNTIME_KEPT_LAST_BEST, MODE_AT_LEAST_AS_MANY, record);
    }
    // The present data is written even after an incomplete measurement, so it shows the latest run
    // and not the best one.
    write(CDO_PRESENT, MODE_ALWAYS, command.command == CalibCmd::SERVICE_CALIB_ZERO ? empty : record);
    return check;
}

// The estimates are built from nothing on each call, over all domains in the store and separately
// for each origin.
void DeviceRobotCalibration::updateRCPEstimatesFromStoreAll()
{
    TRACE_STREAM(traceScope(), 1, "::updateRCPEstimatesFromStoreAll:");
    for (CMRC& points : originPoints)
        points.clear();
    // This and the loops below count through the origins, so their values have to be contiguous
    // from CDO_PERM_SERVICE to CDO_PRESENT and valid as indexes of both arrays.
    for (const auto& [KB, KD] : store->domainKeys())
        for (int32_t origin = CDO_PERM_SERVICE; origin <= CDO_PRESENT; ++origin)
        {
            RCSDDB record;
            if (!store->getRCSDDB(KB, KD, origin, record))
                continue;
            // Records without a measured alternate pose, for either housing state, are left out of
            // the estimates.
            if (record.points.countOkAlt(false) + record.points.countOkAlt(true) == 0)
                continue;
            TRACE_STREAM(traceScope(), 1,
                         ".add CMRC from KB=" << KB << ",KD=" << KD << ",CQL=" << origin << "("
                                              << calibDataOriginName(origin) << ")...");
            originPoints[origin].append(record.points, -1.0);
        }
    for (int32_t origin = CDO_PERM_SERVICE; origin <= CDO_PRESENT; ++origin)
    {
        estimates[origin].estimate(originPoints[origin]);
        TRACE_STREAM(traceScope(), 1,
                     ".CQL=" << origin << "(" << calibDataOriginName(origin)
                             << "):" << estimates[origin].toString("", false));
    }
    RCP rcp = RCP::zero();
    // The search runs from the present data down to the service data and takes the first origin
    // with an estimate. If none has one, the parameters stay zero and are set in the engine like
    // that.
    for (int32_t origin = CDO_PRESENT; origin >= CDO_PERM_SERVICE; --origin)
        if (estimates[origin].N > 0)
        {
            rcp = estimates[origin].Avg;
            TRACE_STREAM(traceScope(), 1,
                         ".set RCP from CQL=" << origin << "(" << calibDataOriginName(origin)
                                              << "): " << rcp.toString());
            break;
        }
    engine->setStartRCP(rcp, static_cast<uint32_t>(OSUtil::GetTime()));
}

void DeviceRobotCalibration::updateRCSDDBFromStoreToEngine(const CalibCmd& command)
{
    TRACE_STREAM(traceScope(), 1, "::updateRCSDDBFromStoreToEngine: " << command.toString());
    CalibScope* domain = engine->findByKeys({command.KB, command.KD});
    // A command that names no domain changes nothing here; the caller still updates the scopes.
    if (domain == nullptr || domain->level != CSL_DOMAIN)
        return;
    TRACE_STREAM(traceScope(), 1, ".collect/select");
    domain->cds.evaluate(0, command.KB, command.KD);
    TRACE_STREAM(traceScope(), 1, domain->cds.toString("."));
    // The computational marks are rebuilt from the data set, so it has to be evaluated first.
    domain->rebuildComputational();
    TRACE_STREAM(traceScope(), 1, domain->Computational.toString("."));
}

void DeviceRobotCalibration::updateEngineComputation(const CalibCmd& command)
{
    TRACE_STREAM(traceScope(), 1, "::updateEngineComputation: " << command.toString());
    // The order matters: the start parameters and the domain's data have to be in the engine
    // before the scopes are updated from them.
    updateRCPEstimatesFromStoreAll();
    updateRCSDDBFromStoreToEngine(command);
    std::vector<CalibScope*> scopes;
    engine->listAll(scopes);
    // All scopes are updated and not just the domain of the command, because the new start
    // parameters hold for the whole engine.
    for (CalibScope* scope : scopes)
    {
        scope->update(true);
        TRACE_STREAM(traceScope(), 2, scope->toString(1));
    }
}
