// The calibration jobs of the bed configuration manager: domains configured and removed, their levels
// queried, requested and calibrated, each answer sent back to the manager.
#include "DeviceRobotCalibration.h"

#include "BedConfigMgrAct_ProcessCalibJobReply.h"
#include "CalibJob.h"
#include "CalibJobAutoCalibNotification.h"
#include "CalibScope.h"
#include "DeviceAutoCalib.h"
#include "DeviceTransport.h"
#include "OSUtilSignal.h"
#include "RCSDDB.h"
#include "RobotCalibrationAct_CalibrateDomain.h"
#include "RobotCalibrationAct_ProcessCalibJob.h"
#include "RobotCalibrationEngine.h"
#include "Trace.h"

#include <memory>

namespace
{
// A step set here is followed by the same value plus one when its sub action returns. STEP_PERFORM
// needs two such returns, 111 after the calibration and 112 after the reply, so the values 110 to
// 112 belong together.
constexpr int32_t STEP_QUERY = 60;
constexpr int32_t STEP_REQUEST = 80;
constexpr int32_t STEP_EXECUTE = 100;
constexpr int32_t STEP_PERFORM = 110;
// The payload type of a drawer's rack and of the wash port.
constexpr int32_t DT_WASH_PORT = 1;
constexpr int32_t DT_BED_PAYLOAD = 2;
constexpr int32_t VARIANT_CONFIGURE_DOMAIN = 1;
constexpr int32_t VARIANT_REMOVE_DOMAIN = 2;
constexpr int32_t VARIANT_NORMAL_POSES = 3;
constexpr int32_t SCAN_HOUSING_CLOSED = 1;
constexpr int32_t SCAN_HOUSING_OPEN = 2;

CalibCmd DomainCommand(const CalibJob& job)
{
    // Carries level and keys alone, with command code 0, for the methods that need to know which
    // domain is meant.
    return CalibCmd(0, 0, 0, CSL_DOMAIN, job.command.KB, job.command.KD, 0, 0);
}
}  // namespace

void DeviceRobotCalibration::processCalibJob(RobotCalibrationAct_ProcessCalibJob& action, uint32_t channel)
{
    // The pointer is borrowed from the action, which owns the job until takeCalibJob hands it
    // over. Steps that come after a reply therefore work without it.
    const CalibJob* job = action.getCalibJob();
    CalibScope* base = nullptr;
    CalibScope* domain = nullptr;
    if (job != nullptr)
    {
        // Base and domain are looked up again in each step, so no pointer has to survive a sub
        // action during which the tree may change.
        base = engine->findByKeys({job->command.KB});
        if (base != nullptr)
            domain = engine->findByKeys({job->command.KB, job->command.KD});
    }
    // The closest known scope stands in for a missing one, with the engine as the last resort, so
    // this is not null. For base 3 known and domain 4 unknown, the levels of base 3 are compared.
    CalibScope* nearest = domain != nullptr ? domain : base != nullptr ? base : engine;
    switch (getState(channel))
    {
    case 0:
        if (job == nullptr)
        {
            finishAction(0, channel);
            return;
        }
        TRACE_STREAM(traceScope(), 1, ": process calib job: " << job->toString());
        switch (job->command.command)
        {
        case CalibCmd::CONFIG_JOB:
            // A configuration job gets no reply job. A variant other than these two changes
            // nothing and also finishes with 0.
            if (job->command.variant == VARIANT_CONFIGURE_DOMAIN)
                configureDomain(action, base, domain);
            else if (job->command.variant == VARIANT_REMOVE_DOMAIN)
                removeDomain(action, base, domain);
            finishAction(0, channel);
            return;
        case CalibCmd::QUERY_CALIB_CQL:
        {
            // Computed while the action still owns the job, since the pointer read here must not
            // be used once takeCalibJob has moved the job away.
            const CQL required = CalibScope::requiredLevels(job->AD);
            std::unique_ptr<CalibJob> taken = action.takeCalibJob();
            taken->required = required;
            setState(STEP_QUERY, channel);
            // Traced before the move, after which the pointer is empty.
            TRACE_STREAM(traceScope(), 1, ": calib job reply: " << taken->toString());
            executeSubAction(new BedConfigMgrAct_ProcessCalibJobReply(std::move(taken)), channel);
            return;
        }
        case CalibCmd::REQUEST_CALIB_DOMAIN:
            // When the levels are already reached the manager is answered at once. Otherwise the
            // job is passed to the scheduled calibration and this action ends without a reply.
            if (nearest->cds.cql.meets(job->required.CQLMR, job->required.CQLHC))
            {
                setState(STEP_REQUEST, channel);
                replyCalibJob(action, ": calib job reply: ", channel);
                return;
            }
            forwardToAutoCalib(action);
            finishAction(0, channel);
            return;
        case CalibCmd::EXECUTE_CALIB_DOMAIN:
            // The same test again at the time of execution, because the levels may have been
            // reached since the request was made. It saves a calibration that would gain nothing.
            if (nearest->cds.cql.meets(job->required.CQLMR, job->required.CQLHC))
            {
                setState(STEP_EXECUTE, channel);
                replyCalibJob(action, ": dismiss redundant calib job, reply: ", channel);
                return;
            }
            {
                TRACE_STREAM(traceScope(), 1, ": actually perform calib job: " << job->toString());
                const int32_t scanMode = transport->enclosureInstalled != 0 ? SCAN_HOUSING_CLOSED : SCAN_HOUSING_OPEN;
                // Starts as a command for the global level and is narrowed as far as the scopes
                // are known. Base 3 known with domain 4 unknown gives level CSL_BASE, KB 3 and KD
                // 0.
                CalibCmd command(CalibCmd::CONTINUE_EXECUTE_COMPUTE, VARIANT_NORMAL_POSES, scanMode, CSL_GLOBAL, 0, 0,
                                 0, 0);
                if (base != nullptr)
                {
                    command.SL = domain != nullptr ? CSL_DOMAIN : CSL_BASE;
                    command.KB = job->command.KB;
                    command.KD = domain != nullptr ? job->command.KD : 0;
                }
                TRACE_STREAM(traceScope(), 1, ": make calib command=" << command.toString());
                setState(STEP_PERFORM, channel);
                // The job stays in the action here, as the reply after the calibration still has
                // to take it.
                executeSubAction(new RobotCalibrationAct_CalibrateDomain(command, true), channel);
            }
            return;
        default:
            finishAction(0, channel);
            return;
        }
    case STEP_QUERY + 1:
    case STEP_REQUEST + 1:
    case STEP_EXECUTE + 1:
        // The manager's answer to the reply is not examined, and the action ends with 0.
        finishAction(0, channel);
        return;
    case STEP_PERFORM + 1:
    {
        OpSeqAction* returned = getReturnedAction(channel);
        // The calibration's reply is parked in the action, because sending the reply job puts
        // another sub action in the place of the returned one. A missing action counts as failed.
        action.attachHandOverValue(returned != nullptr ? returned->getReply() : OpSeqAction::RE_DEPENDENT_ACTION_FAILED);
        // Sets the step to 111 so that the return of the reply action leads to 112, where the
        // parked value becomes the result.
        setState(STEP_PERFORM + 1, channel);
        replyCalibJob(action, ": calib job reply: ", channel);
        return;
    }
    case STEP_PERFORM + 2:
        finishAction(action.takeHandOverValue(), channel);
        return;
    default:
        PANIC("DeviceRobotCalibration: calibration job in an unknown step");
    }
}

void DeviceRobotCalibration::replyCalibJob(RobotCalibrationAct_ProcessCalibJob& action, const char* text,
                                           uint32_t channel)
{
    // The action must still own its job, as it is used without a test. A second call for the same
    // action would find none.
    std::unique_ptr<CalibJob> job = action.takeCalibJob();
    CalibScope* nearest = engine->findByKeys({job->command.KB, job->command.KD});
    if (nearest == nullptr)
        nearest = engine->findByKeys({job->command.KB});
    if (nearest == nullptr)
        nearest = engine;
    // The levels are read at this moment, so after a calibration the manager learns what was
    // really reached, even if that is less than required.
    job->reached = nearest->cds.cql;
    TRACE_STREAM(traceScope(), 1, text << job->toString());
    executeSubAction(new BedConfigMgrAct_ProcessCalibJobReply(std::move(job)), channel);
}

void DeviceRobotCalibration::forwardToAutoCalib(RobotCalibrationAct_ProcessCalibJob& action)
{
    std::unique_ptr<CalibJob> job = action.takeCalibJob();
    // The receiver is to carry the job out, so a request becomes an order to execute. Other
    // commands, such as the removal of a domain, go on unchanged.
    if (job->command.command == CalibCmd::REQUEST_CALIB_DOMAIN)
        job->command.command = CalibCmd::EXECUTE_CALIB_DOMAIN;
    const int32_t host = DeviceAutoCalib::getInstance()->getHostPid();
    // Without a receiver the job is traced and then destroyed with the unique_ptr; nobody is told
    // about it.
    if (host < 0)
    {
        TRACE_STREAM(traceScope(), 1, ": no scheduled calibration takes the job: " << job->toString());
        return;
    }
    OSUtil::Send(new CalibJobAutoCalibNotification(std::move(job)), host);
}

void DeviceRobotCalibration::configureDomain(RobotCalibrationAct_ProcessCalibJob& action, CalibScope* base,
                                             CalibScope* domain)
{
    const CalibJob& job = *action.getCalibJob();
    const int32_t KB = job.command.KB;
    const int32_t KD = job.command.KD;
    // A base is made when the first domain below it arrives. A bed payload gives a drawer and each
    // other type a static base.
    if (base == nullptr)
    {
        auto made = job.DT == DT_BED_PAYLOAD
                        ? std::make_unique<CalibScope>(KB, "Drawer" + std::to_string(KB), CalibScope::BaseKind::DRAWER)
                        : std::make_unique<CalibScope>(KB, "StaticBase" + std::to_string(KB),
                                                       CalibScope::BaseKind::STATIC);
        TRACE_STREAM(traceScope(), 1, ": configure base   '" << made->name << "'");
        // The plain pointer is kept before the move, because the unique_ptr is empty afterwards
        // and the engine owns the base.
        base = made.get();
        engine->addChild(std::move(made));
    }
    // A domain configured a second time is replaced as a whole instead of being updated. Its name
    // is traced first, and the pointer is not valid once the child is removed.
    if (domain != nullptr)
    {
        TRACE_STREAM(traceScope(), 1, ": remove domain '" << domain->name << "'");
        base->removeChild(KD);
    }
    std::unique_ptr<CalibScope> made;
    if (job.DT == DT_WASH_PORT)
        made = std::make_unique<CalibScope>(KD, "WashPort[" + job.HWN + "]", CalibScope::DomainKind::STATIC);
    else if (job.DT == DT_BED_PAYLOAD)
        made = std::make_unique<CalibScope>(KD, "Container[" + job.HWN + "]", CalibScope::DomainKind::PHYS_RACK);
    else
        made = std::make_unique<CalibScope>(KD, "VirtualPosition[" + job.HWN + "]", CalibScope::DomainKind::STATIC);
    made->Physical.assign(job.points);
    made->setRange(job.range);
    TRACE_STREAM(traceScope(), 1, ": configure domain '" << made->name << "'");
    CalibScope* added = made.get();
    base->addChild(std::move(made));
    // Comes after addChild, when the domain has its parent and its keys include the base key. The
    // computation follows last, since it has to find the finished domain by those keys.
    added->Physical.setScope(added->level, added->keys());
    updateEngineComputation(DomainCommand(job));
}

void DeviceRobotCalibration::removeDomain(RobotCalibrationAct_ProcessCalibJob& action, CalibScope* base,
                                          CalibScope* domain)
{
    // Copied out first, because forwardToAutoCalib takes the job from the action while the keys
    // are still needed for the store.
    const CalibCmd command = DomainCommand(*action.getCalibJob());
    if (base != nullptr)
    {
        if (domain != nullptr)
        {
            TRACE_STREAM(traceScope(), 1, ": remove domain '" << domain->name << "'");
            base->removeChild(command.KD);
        }
        // A base goes together with its last domain. This is also tested when the domain itself
        // was unknown, and the base pointer is not used after the removal.
        if (base->childKeys().empty())
        {
            TRACE_STREAM(traceScope(), 1, ": remove base   '" << base->name << "'");
            engine->removeChild(command.KB);
        }
    }
    forwardToAutoCalib(action);
    // The empty record goes to the store even when the tree held neither base nor domain.
    updateRCSDDBToCalibStore(command, RCSDDB());
}
