#include "InjectionValve.h"

#include "CARegEntry.h"
#include "CARegUpdateJob.h"
#include "DiagBuffer.h"
#include "DiagKinds.h"
#include "InjectionValveAction.h"
#include "InjectionValveBuiltInPods.h"
#include "ODFObject_InjectionValvePod.h"
#include "ODF_LocalObjectContainer.h"
#include "ODF_Signal_ObjectDefinition.h"
#include "ODF_Signal_TypeRegistration.h"
#include "ObjectDefinitionFactory.h"
#include "OpSeqActionLocked.h"
#include "RegistryEntries.h"
#include "SignalType.h"
#include "SyncSignal.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <algorithm>
#include <array>

TYPED_OBJECT_DEFINE(InjectionValve, OpSeqDeviceGeneric, SignalType::KIND_OTHER, "InjectionValve")

namespace
{
TraceScope valveTrace("InjectionValve");
TraceScope valveDiagTrace("InjectionValveDiag");

constexpr const char* NAME = "InjectionValve";
constexpr double angleLimit = 180.0;
constexpr const char* MOVES_BUFFER = "InjValveMoves";
constexpr const char* MOVES_COLUMNS = "Txt,ANo,ANs,ANc,STo,STc,STDe,STDc,Flag,Time,Deg/s";
constexpr int32_t MOVES_LINES = 40;
constexpr int32_t MOVES_ENTRY_SIZE = 4;

enum Token : int32_t
{
    DRIVEPRM = 19500,
    DRIVEPRM_Q = 19501,
    ADJUST = 19502,
    ADJUST_Q = 19503,
    DRIVETYPE = 19504,
    DRIVETYPE_Q = 19505,
    DIAG_Q = 19508,
    TYPE = 19565,
    TYPE_Q = 19566,
    DEPRESSPRM = 19576,
    DEPRESSPRM_Q = 19577,
};

InjectionValve* theValve = nullptr;

bool isValveToken(int32_t token)
{
    return (token >= 19500 && token <= 19510) || (token >= 19565 && token <= 19577);
}

std::array<int32_t, 7> fields(const InjectionValveDriveParams& record)
{
    return {record.currentinit, record.current,   record.speedinit,       record.speedstart,
            record.speedfull,   record.speedstep, record.speedsteptimediv};
}

void answerDriveParams(TotabSignal& signal, const InjectionValveDriveParams& record)
{
    const auto values = fields(record);
    for (uint32_t index = 0; index < values.size(); ++index)
        signal.setInt(values[index], index, 0);
}

void reply(TotabSignal& signal, int32_t code)
{
    signal.setReplyCode(code);
    signal.setAck(code == 0 ? 1 : 0);
}
}  // namespace

InjectionValve::InjectionValve(int32_t driveId)
    : OpSeqDeviceGeneric(false, 1, NAME, true, true), driveId(driveId),
      podContainer(std::make_unique<ODF_LocalObjectContainer>(NAME, ODFObject_InjectionValvePod::classId(),
                                                              &RegistryEntries::Sampler_InjectionValvePod, false))
{
    theValve = this;
}

InjectionValve::~InjectionValve()
{
    if (theValve == this)
        theValve = nullptr;
}

InjectionValve* InjectionValve::instance()
{
    return theValve;
}

const ODFObject_InjectionValvePod* InjectionValve::pod() const
{
    return dynamic_cast<const ODFObject_InjectionValvePod*>(podContainer->GetLocalObject());
}

void InjectionValve::registerBuiltInPods()
{
    ObjectDefinitionFactory::SendToHostingDevice(new ODF_Signal_TypeRegistration(&ODFObject_InjectionValvePod::typeDescriptor));
    for (const InjectionValveBuiltInPod& each : InjectionValveBuiltInPods::all())
        ObjectDefinitionFactory::SendToHostingDevice(new ODF_Signal_ObjectDefinition(
            InjectionValveBuiltInPods::VOLUME, each.nameKey, ODFObject_InjectionValvePod::typeDescriptor.typeName().c_str(),
            each.json, false));
}

void InjectionValve::initPhase2(InitSignal* signal)
{
    OpSeqDeviceGeneric::initPhase2(signal);
    registerBuiltInPods();
    moves = std::make_unique<DiagBuffer>(MOVES_BUFFER, "%s", DIAG_FLASH, MOVES_LINES, DIAG_TS_SECONDS, MOVES_ENTRY_SIZE);
    moves->enterString(MOVES_COLUMNS);
}

void InjectionValve::initPhase3(InitSignal* signal)
{
    OpSeqDeviceGeneric::initPhase3(signal);
    driveParams.driveType = RegistryEntries::Sampler_InjectionValveDriveType.Get().GetInt();
    driveParams.updateDriveParamsFromType();
    driveParams.podDriveParams = driveParams.defaultDriveParams;
    adjustAngle = std::clamp(RegistryEntries::Sampler_InjectionValveAdjustAngle.Get().GetDouble(), -angleLimit, angleLimit);
    podContainer->InitHW_LoadFromRegistry();
    driveParams.applyDriveParams(pod());
}

void InjectionValve::deinitPhase5(DeInitSignal* signal)
{
    OpSeqDeviceGeneric::deinitPhase5(signal);
    moves.reset();
}

bool InjectionValve::handleTotabSignal(TotabSignal* signal)
{
    const int32_t token = signal->getToken();
    if (!isValveToken(token))
        return false;
    if (token == TYPE)
    {
        const char* nameKey = signal->getStr(0, 0);
        runJob(new InjectionValveAction(InjectionValveAction::SET_PODTYPE, nameKey != nullptr ? nameKey : ""), signal);
    }
    else if (token == TYPE_Q)
    {
        auto* action = new InjectionValveAction(InjectionValveAction::QUERY_PODTYPE, "");
        action->keepQuery(signal);
        runJob(action, nullptr);
        return true;
    }
    else if (!answerAtOnce(signal))
    {
        TRACE_STREAM(valveTrace, 1, getName() << ": valve not driven, '" << signal->getInstruction() << "' refused");
        reply(*signal, REPLY_NOT_AVAILABLE);
    }
    signal->ReturnToSender();
    return true;
}

bool InjectionValve::answerAtOnce(TotabSignal* signal)
{
    switch (signal->getToken())
    {
    case DRIVEPRM: {
        const int32_t first = signal->getInt(0, 0);
        if (first == 0)
            driveParams.activeDriveParams = driveParams.podDriveParams;
        else if (first < 0)
            driveParams.activeDriveParams = driveParams.defaultDriveParams;
        else
        {
            std::array<int32_t, 7> values{};
            for (uint32_t index = 0; index < values.size(); ++index)
                values[index] = signal->getInt(index, 0);
            driveParams.activeDriveParams = ODFObject_InjectionValvePod::clampDriveParams(
                {values[0], values[1], values[2], values[3], values[4], values[5], values[6]}, driveParams.driveParamFloor,
                driveParams.driveParamCeiling);
        }
        answerDriveParams(*signal, driveParams.activeDriveParams);
        break;
    }
    case DRIVEPRM_Q:
        answerDriveParams(*signal, driveParams.activeDriveParams);
        break;
    case ADJUST: {
        const double value = signal->getFloat(0, 0);
        if (!(value >= -angleLimit && value <= angleLimit))
        {
            reply(*signal, REPLY_NOT_AVAILABLE);
            return true;
        }
        // Without an initialised valve the angle takes effect at the next move; the valve is never
        // initialised while its switching is not built.
        storeAdjustAngle(value);
        break;
    }
    case ADJUST_Q:
        signal->setFloat(static_cast<float>(adjustAngle), 0, 0);
        break;
    case DRIVETYPE: {
        driveParams.driveType = signal->getInt(0, 0);
        driveParams.updateDriveParamsFromType();
        driveParams.applyDriveParams(pod());
        CARegUpdateJob update;
        update.Set(RegistryEntries::Sampler_InjectionValveDriveType, CAVariant(driveParams.driveType));
        signal->setInt(driveParams.driveType, 0, 0);
        break;
    }
    case DRIVETYPE_Q:
        signal->setInt(driveParams.driveType, 0, 0);
        break;
    case DIAG_Q:
        // No move has been made: the valve does not switch yet.
        signal->setStr("", 0, 0);
        break;
    case DEPRESSPRM:
        depressPressure = signal->getFloat(0, 0);
        depressVolume = signal->getFloat(1, 0);
        break;
    case DEPRESSPRM_Q:
        signal->setFloat(static_cast<float>(depressPressure), 0, 0);
        signal->setFloat(static_cast<float>(depressVolume), 1, 0);
        break;
    default:
        return false;
    }
    reply(*signal, 0);
    return true;
}

void InjectionValve::storeAdjustAngle(double value)
{
    adjustAngle = value;
    CARegUpdateJob update;
    update.Set(RegistryEntries::Sampler_InjectionValveAdjustAngle, CAVariant(adjustAngle));
}

void InjectionValve::runJob(InjectionValveAction* action, TotabSignal* signal)
{
    auto* locked = new OpSeqActionLocked(false, NAME);
    locked->addLock(this, 0);
    locked->forwardToDevice(action);
    locked->setDoneEvent(EVENT_SWITCHED);
    locked->setAbortEvent(EVENT_ABORTED);
    locked->setErrorEvent(EVENT_FAILED);
    if (signal != nullptr)
    {
        locked->setReplySignal(signal->takeSyncSignal());
        reply(*signal, 0);
    }
    locked->execute();
}

void InjectionValve::doAction(uint32_t channel, bool)
{
    auto* action = signalCast<InjectionValveAction>(getCurrentAction(channel));
    if (action == nullptr)
        return;
    TRACE_STREAM(valveTrace, 1, "Start " << action->describe());
    switch (action->job)
    {
    case InjectionValveAction::SET_PODTYPE:
        setPodType(*action);
        finishJob(podContainer->GetLastLoadResult() != 0 && !action->nameKey.empty() ? RE_INIT_ERROR : 0, channel);
        return;
    case InjectionValveAction::QUERY_PODTYPE:
        action->nameKey = pod() != nullptr ? podContainer->GetObjectIdentity().GetNameKey() : "";
        finishJob(0, channel);
        return;
    default:
        // The valve's switching is not built: its jobs come back refused.
        finishJob(REPLY_NOT_AVAILABLE, channel);
        return;
    }
}

void InjectionValve::setPodType(InjectionValveAction& action)
{
    TRACE_STREAM(valveTrace, 1, "target pod: '" << action.nameKey << "'");
    if (action.nameKey.empty())
        podContainer->ClearObject();
    else
        // A part number that is not known keeps the fitted pod.
        podContainer->GetNewObject("", action.nameKey, true);
    driveParams.applyDriveParams(pod());
    TRACE_STREAM(valveTrace, 1, "current pod='" << (pod() != nullptr ? podContainer->GetObjectIdentity().GetNameKey() : "")
                                                 << "'");
}

void InjectionValve::finishJob(int32_t result, uint32_t channel)
{
    auto* action = signalCast<InjectionValveAction>(getCurrentAction(channel));
    TRACE_STREAM(valveTrace, 1, "Finished " << (action != nullptr ? action->describe() : "") << ", Reply=" << result);
    if (action != nullptr)
    {
        if (TotabSignal* query = action->takeQuery())
        {
            if (query->getToken() == TYPE_Q)
                query->setStr(action->nameKey.c_str(), 0, 0);
            reply(*query, result);
            query->ReturnToSender();
        }
    }
    if (result != 0)
        finishActionWithError(channel, result, result, "", 0);
    else
        finishAction(result, channel);
}
