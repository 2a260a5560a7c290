/*
 * Turns valve commands from the host into jobs for the injection valve and brings its motor, pod
 * selection and settings up at start. A command enters through handleTotabSignal(), where
 * startJob() takes what needs the rotor or must wait its turn and answerAtOnce() serves the
 * remaining settings and queries. Jobs go through runJob(), which wraps them in an action that
 * locks the valve and its motor. The init phases must run in order, since the pod definitions are
 * sent out before the selected pod is loaded and its drive parameters applied. A command is either
 * answered here or handed to its job, and after that it is no longer touched.
 */
#include "InjectionValve.h"

#include "AcquisitionController.h"
#include "CARegEntry.h"
#include "CARegUpdateJob.h"
#include "CyclicInt.h"
#include "DiagBuffer.h"
#include "DiagKinds.h"
#include "FPGADriver.h"
#include "InjectionValveAction.h"
#include "InjectionValveBuiltInPods.h"
#include "InjectionValveConversions.h"
#include "InjectionValvePositions.h"
#include "ODFObject_InjectionValvePod.h"
#include "ODF_LocalObjectContainer.h"
#include "ODF_Signal_ObjectDefinition.h"
#include "ODF_Signal_TypeRegistration.h"
#include "OLStepperEncMoveControl.h"
#include "OLStepperMotorOpSeqDev.h"
#include "ObjectDefinitionFactory.h"
#include "OpSeqActionLocked.h"
#include "RawDataPointSignal.h"
#include "RegistryEntries.h"
#include "SignalType.h"
#include "SyncSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TracePointFPGABase.h"
#include "TraceSignalProbe.h"

#include <algorithm>
#include <array>

TYPED_OBJECT_DEFINE(InjectionValve, OpSeqDeviceGeneric, SignalType::KIND_OTHER, "InjectionValve")

namespace
{
TraceScope& valveTrace = InjectionValve::traceScope();

constexpr const char* NAME = "InjectionValve";
// Bounds both commanded and stored angles: isAngle() refuses a value outside ±180 degrees, while
// the registry value is clamped to it at start.
constexpr double angleLimit = 180.0;
constexpr const char* MOVES_BUFFER = "InjValveMoves";
constexpr int32_t MOVES_LINES = 40;
constexpr int32_t MOVES_ENTRY_SIZE = 4;

using DriveBlock = OLStepperMotorConfig::DriveBlock;
// The valve motor's geometry: 3200 steps and 51200 encoder counts a revolution, each on its ring.
constexpr int32_t STEPS_PER_REVOLUTION = 3200;
// Both rings include the negative half turn but not the positive one: steps run -1600..1599 and
// counts -25600..25599, so half a turn forward and half a turn back share one value.
const CyclicInt STEP_RING(-STEPS_PER_REVOLUTION / 2, STEPS_PER_REVOLUTION / 2 - 1);
const CyclicInt COUNT_RING(-InjectionValveConversions::COUNTS_PER_REVOLUTION / 2,
                           InjectionValveConversions::COUNTS_PER_REVOLUTION / 2 - 1);
// Degrees per second of the drive: its default speed, the slowest and the fastest.
constexpr int32_t DEFAULT_SPEED = 3000;
constexpr int32_t MIN_SPEED = 325;
constexpr int32_t MAX_SPEED_DEG = 2000;
// Every move of the valve gives its own current and ramp; these serve the drive's own defaults.
constexpr int32_t DEFAULT_CURRENT = 30;
constexpr int32_t HOLD_CURRENT = 0;
constexpr int32_t DEFAULT_ACCEL = 0;

// Acquisition channel 9: every 5 ms (one controller tick of the sampler), 16 values, 50 signals.
constexpr uint32_t CHANNEL_CYCLE = 1;
constexpr uint32_t CHANNEL_INT_CAPACITY = 16;
constexpr uint32_t CHANNEL_POOL = 50;

// The numbers form two blocks that isValveToken() repeats as literals. A token added outside
// 19500..19510 and 19565..19577 would be passed on as foreign until that test is widened too.
enum Token : int32_t
{
    DRIVEPRM = 19500,
    DRIVEPRM_Q = 19501,
    ADJUST = 19502,
    ADJUST_Q = 19503,
    DRIVETYPE = 19504,
    DRIVETYPE_Q = 19505,
    CHANGE = 19506,
    CHANGE_Q = 19507,
    DIAG_Q = 19508,
    ANGLE = 19509,
    INIT = 19510,
    TYPE = 19565,
    TYPE_Q = 19566,
    ANGLE_Q = 19567,
    MAINPASS = 19568,
    BYPASS = 19569,
    BLOCK = 19570,
    DEPRESS = 19571,
    POS_Q = 19572,
    POS = 19573,
    POSGROUP = 19574,
    POSGROUP_Q = 19575,
    DEPRESSPRM = 19576,
    DEPRESSPRM_Q = 19577,
};

// Set by the constructor and handed out by instance(), which is how InjectionValveAction finds its
// target when it executes. Null before the valve is built and after it is gone.
InjectionValve* theValve = nullptr;

bool isValveToken(int32_t token) { return (token >= 19500 && token <= 19510) || (token >= 19565 && token <= 19577); }

// Fixes the order in which the seven values travel in an answer. DRIVEPRM reads its values by the
// same indices straight into a record, so a change of order here must be matched there, or an
// answer sent back as a command would mix up currents and speeds.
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

// Code 0 acknowledges the command, any other code refuses it. The command still has to be returned
// to its sender afterwards.
void reply(TotabSignal& signal, int32_t code)
{
    signal.setReplyCode(code);
    signal.setAck(code == 0 ? 1 : 0);
}

// Written as two positive comparisons so that a not-a-number value fails both and is refused.
bool isAngle(double value) { return value >= -angleLimit && value <= angleLimit; }

OLStepperMotorConfig motorConfig(int32_t drive)
{
    // The drive counts in encoder units, so the speeds given in degrees per second are converted
    // and cut toward zero: 325 becomes 325 * 51200 / 360 = 46222 counts per second.
    const auto countsPerSecond = [](int32_t degreesPerSecond) {
        return InjectionValveConversions::driveSpeed(degreesPerSecond);
    };
    OLStepperMotorConfig config = OLStepperMotorConfig::inDriveBlock(
        drive, InjectionValve::MOTOR_NAME, InjectionValve::MOTOR_BLOCK, true,
        new OLStepperEncMoveControl(OLStepperEncMoveControl::Settings{COUNT_RING, STEP_RING, false, 0, 0}),
        {countsPerSecond(DEFAULT_SPEED), DEFAULT_CURRENT, HOLD_CURRENT, DEFAULT_ACCEL, countsPerSecond(MIN_SPEED),
         countsPerSecond(MAX_SPEED_DEG)});
    // 3200 / 51200 is one step for 16 encoder counts. It is kept as a fraction, so converting
    // between the two adds no rounding of its own.
    config.stepsPerCount = Rational(STEPS_PER_REVOLUTION, InjectionValveConversions::COUNTS_PER_REVOLUTION);
    config.range = STEP_RING;
    return config;
}

void addRegisterTracePoint(const std::string& name, uint32_t address)
{
    TraceSignalProbe::instance()->addTracePoint(
        new TracePointFPGA32(name, *FPGADriver::instance(), address, 0xFFFFFFFFu, 0, Rational(1)));
}
}  // namespace

// The scope is a local static, built at the first call, so the namespace-level reference above can
// bind to it whatever the order in which static objects are initialised.
TraceScope& InjectionValve::traceScope()
{
    static TraceScope scope("InjectionValve");
    return scope;
}

// The motor's configuration is made from the constructor's parameter, which hides the member of
// the same name, so it does not depend on the order in which the members are initialised.
InjectionValve::InjectionValve(int32_t driveId)
    : OpSeqDeviceGeneric(false, 1, NAME, true, true), driveId(driveId),
      motor(std::make_unique<OLStepperMotorOpSeqDev>(motorConfig(driveId))),
      podContainer(std::make_unique<ODF_LocalObjectContainer>(NAME, ODFObject_InjectionValvePod::classId(),
                                                              &RegistryEntries::Sampler_InjectionValvePod, false))
{
    theValve = this;
    addRegisterTracePoint("InjMot_Steps", MOTOR_BLOCK + DriveBlock::STEPS);
    addRegisterTracePoint("InjMot_ActPos", MOTOR_BLOCK + DriveBlock::ENCODER);
    addRegisterTracePoint("InjValveStatusReg", MOTOR_BLOCK + DriveBlock::STATUS);
}

// Clears the global pointer only while it still names this object, so deleting an older valve does
// not take away a newer one.
InjectionValve::~InjectionValve()
{
    if (theValve == this)
        theValve = nullptr;
}

InjectionValve* InjectionValve::instance() { return theValve; }

// Null when the container holds no object or one of another class, so callers test the result
// before they use it. The object stays the container's; it is fetched anew at each use because the
// selection can change.
const ODFObject_InjectionValvePod* InjectionValve::pod() const
{
    return dynamic_cast<const ODFObject_InjectionValvePod*>(podContainer->GetLocalObject());
}

void InjectionValve::registerBuiltInPods()
{
    // The type goes out before the objects, whose definitions refer to it by name.
    ObjectDefinitionFactory::SendToHostingDevice(
        new ODF_Signal_TypeRegistration(&ODFObject_InjectionValvePod::typeDescriptor));
    for (const InjectionValveBuiltInPod& each : InjectionValveBuiltInPods::all())
        ObjectDefinitionFactory::SendToHostingDevice(new ODF_Signal_ObjectDefinition(
            InjectionValveBuiltInPods::VOLUME, each.nameKey,
            ODFObject_InjectionValvePod::typeDescriptor.typeName().c_str(), each.json, false));
}

void InjectionValve::initPhase2(InitSignal* signal)
{
    OpSeqDeviceGeneric::initPhase2(signal);
    registerBuiltInPods();
    moves =
        std::make_unique<DiagBuffer>(MOVES_BUFFER, "%s", DIAG_FLASH, MOVES_LINES, DIAG_TS_SECONDS, MOVES_ENTRY_SIZE);
    // The column names are entered first, as the heading for the move lines that follow in the
    // same buffer.
    moves->enterString(InjectionValveMoveRecord::COLUMNS);
}

void InjectionValve::initPhase3(InitSignal* signal)
{
    OpSeqDeviceGeneric::initPhase3(signal);
    // The order matters: the type selects the records, and the defaults stand in as the pod's
    // parameters until the pod is loaded. Only then can applyDriveParams() look up the pod's own
    // entry; with no pod it falls back to the defaults.
    driveParams.driveType = RegistryEntries::Sampler_InjectionValveDriveType.Get().GetInt();
    driveParams.updateDriveParamsFromType();
    driveParams.podDriveParams = driveParams.defaultDriveParams;
    // A stored angle outside the limits does not stop the start; 200 is taken as 180. The registry
    // itself is not rewritten here.
    adjustAngle =
        std::clamp(RegistryEntries::Sampler_InjectionValveAdjustAngle.Get().GetDouble(), -angleLimit, angleLimit);
    podContainer->InitHW_LoadFromRegistry();
    driveParams.applyDriveParams(pod());
}

void InjectionValve::deinitPhase5(DeInitSignal* signal)
{
    OpSeqDeviceGeneric::deinitPhase5(signal);
    moves.reset();
}

void InjectionValve::defineAcquisition(AcquisitionController& acquisition, int32_t hostPid)
{
    // The channel has to exist before the drive can be attached to it, so these two calls keep
    // their order.
    acquisition.defineChannel(ACQUISITION_CHANNEL, CHANNEL_CYCLE, 0, hostPid, 0, CHANNEL_INT_CAPACITY, CHANNEL_POOL,
                              true, 0);
    acquisition.attachToChannel(ACQUISITION_CHANNEL, &driveDevice());
}

void InjectionValve::registerRawData(AcquisitionController& acquisition)
{
    // 5/1000 is the 5 ms sampling interval in seconds. It has to agree with CHANNEL_CYCLE, or the
    // recorded points would be spread over the wrong time.
    acquisition.RegisterRawDataSignal(RAW_DATA_SOURCE, "Inj Valve Pos", "Grad", Rational(5, 1000), Rational(1, 1),
                                      true);
}

void InjectionValve::addRawDataPoint(RawDataPointSignal& points, const RawDataTimeStamp& stamp) const
{
    points.AddInt32Point(RAW_DATA_SOURCE, stamp, motor->getLastEncoder());
}

// False leaves the signal with the caller, for tokens that belong to other devices. True means it
// has been dealt with: startJob() has then returned it or given it to an action, so only the path
// through answerAtOnce() returns it here.
bool InjectionValve::handleTotabSignal(TotabSignal* signal)
{
    if (!isValveToken(signal->getToken()))
        return false;
    if (startJob(signal))
        return true;
    if (!answerAtOnce(signal))
        reply(*signal, REPLY_BAD_PARAMETER);
    signal->ReturnToSender();
    return true;
}

// 0 allows a move. A missing pod is reported ahead of a missing initialisation, because without a
// pod there are no positions to move to.
int32_t InjectionValve::moveRefusal() const
{
    if (pod() == nullptr)
        return RE_UNDEFINED;
    return initialized ? 0 : RE_INIT_MISSING;
}

bool InjectionValve::startJob(TotabSignal* signal)
{
    using A = InjectionValveAction;
    namespace P = InjectionValvePositions;
    const int32_t token = signal->getToken();
    // The queries are answered when their job ends, behind the jobs before them.
    const auto query = [&](int32_t job) {
        // The integer 0 picks the constructor that fills parI, which serves as a filler here.
        auto* action = new A(job, 0);
        action->keepQuery(signal);
        // No signal is passed, so runJob() neither replies nor takes the sync signal. From here on
        // the command is the action's, which may already have answered it when this call comes
        // back.
        runJob(action, nullptr);
        return true;
    };
    // For jobs whose command is answered on acceptance: the reply says only that the job was
    // started, and the events of the locked action tell how it ended.
    const auto run = [&](A* action) {
        runJob(action, signal);
        signal->ReturnToSender();
        return true;
    };
    const auto refuse = [&](int32_t code) {
        reply(*signal, code);
        signal->ReturnToSender();
        return true;
    };
    const auto logicalMove = [&](int32_t logPos, bool needsPosition) {
        if (const int32_t refusal = moveRefusal(); refusal != 0)
            return refuse(refusal);
        // The position is looked up in the group set for the next move, not in the one the valve
        // stands in. For example, POS with 101 means auxiliary position 1 and is refused as a bad
        // parameter when that group has none, while a missing block or depressurising position has
        // a code of its own.
        if (needsPosition && P::positionIndexOf(setGroup, logPos) < 0)
            return refuse(logPos == P::BLOCK || logPos == P::DEPRESS ? RE_POS_NOT_YET_ALLOWED : REPLY_BAD_PARAMETER);
        return run(new A(A::MOVE_TO_LOGPOS, logPos, ODFObject_InjectionValvePod::GROUP_SET));
    };
    switch (token)
    {
    case TYPE:
    {
        // A std::string must not be built from a null pointer, so a missing text becomes an empty
        // key.
        const char* nameKey = signal->getStr(0, 0);
        auto* action = new A(A::SET_PODTYPE, std::string(nameKey != nullptr ? nameKey : ""));
        // Answered once the job has stored the selection, which a full flash refuses.
        action->keepQuery(signal);
        // Unlike the queries, this command also gives its sync signal to the locked action. It
        // must not be returned or read afterwards, since the action holds it.
        runJob(action, signal);
        return true;
    }
    case TYPE_Q:
        return query(A::QUERY_PODTYPE);
    case INIT:
        return run(new A(A::INIT, 0));
    case CHANGE:
    {
        const bool flag = signal->getInt(0, 0) != 0;
        // Asking for the mode that is already on is refused, not silently accepted, and starts no
        // job.
        if (flag == changeMode)
            return refuse(RE_CHANGE_MODE);
        return run(new A(A::SET_CHANGE_MODE, flag ? 1 : 0));
    }
    case CHANGE_Q:
        return query(A::QUERY_CHANGE_MODE);
    case ANGLE:
    {
        const double value = signal->getFloat(0, 0);
        if (const int32_t refusal = moveRefusal(); refusal != 0)
            return refuse(refusal);
        if (!isAngle(value))
            return refuse(REPLY_BAD_PARAMETER);
        return run(new A(A::MOVE_TO_ANGLE, value));
    }
    case ANGLE_Q:
        return query(A::QUERY_ANGLE);
    case MAINPASS:
        return logicalMove(P::MAINPASS, false);
    case BYPASS:
        return logicalMove(P::BYPASS, false);
    case BLOCK:
        return logicalMove(P::BLOCK, true);
    case DEPRESS:
        return logicalMove(P::DEPRESS, true);
    case POS:
        return logicalMove(signal->getInt(0, 0), true);
    case POS_Q:
        return query(A::QUERY_POS);
    case POSGROUP:
    {
        const int32_t type = signal->getInt(0, 0);
        if (pod() == nullptr)
            return refuse(RE_UNDEFINED);
        // The type is checked against the pod before the job starts, so a group the pod lacks is
        // refused at once and the set group stays as it is.
        if (P::findGroupOfType(*pod(), type) == nullptr)
            return refuse(REPLY_BAD_PARAMETER);
        return run(new A(A::SET_POSGROUP, InjectionValvePositions::UNKNOWN, type));
    }
    case POSGROUP_Q:
        return query(A::QUERY_POSGROUP);
    case ADJUST:
    {
        const double value = signal->getFloat(0, 0);
        if (!isAngle(value))
            return refuse(REPLY_BAD_PARAMETER);
        // Stored first, so a failed write leaves the valve where it is, with its old angle.
        if (!storeAdjustAngle(value))
            return refuse(REPLY_WRITE_FAILED);
        if (pod() == nullptr || !initialized)
        {
            // The angle takes effect at the next move.
            reply(*signal, 0);
            signal->ReturnToSender();
            return true;
        }
        // With no logical position to repeat, the valve is sent to its last target angle again, so
        // that the new adjustment reaches the rotor.
        if (logicalPosition == P::UNKNOWN)
            return run(new A(A::MOVE_TO_ANGLE, targetPodAngle));
        // The repeat has to be forced: the valve already is at this position index, and an
        // unforced change to it would have no steps.
        return run(new A(A::MOVE_TO_LOGPOS_FORCED, P::REDO_LAST, ODFObject_InjectionValvePod::GROUP_CURRENT));
    }
    default:
        return false;
    }
}

// Fills in the answer without starting a job, so it does not wait for jobs still queued. The
// caller returns the signal; false means the token is not handled here.
bool InjectionValve::answerAtOnce(TotabSignal* signal)
{
    switch (signal->getToken())
    {
    case DRIVEPRM:
    {
        // The first value also selects the source: 0 takes the pod's record, a negative value the
        // defaults, and a positive one is itself the first of seven values. Only the active record
        // changes, so a later 0 brings the pod's values back.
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
                {values[0], values[1], values[2], values[3], values[4], values[5], values[6]},
                driveParams.driveParamFloor, driveParams.driveParamCeiling);
        }
        // The answer carries the record as it now applies, so the sender sees values that were
        // moved to a limit.
        answerDriveParams(*signal, driveParams.activeDriveParams);
        break;
    }
    case DRIVEPRM_Q:
        answerDriveParams(*signal, driveParams.activeDriveParams);
        break;
    case ADJUST_Q:
        signal->setFloat(static_cast<float>(adjustAngle), 0, 0);
        break;
    case DRIVETYPE:
    {
        // The type takes effect once its registry file holds the type the drive settles on.
        InjectionValveDrive changed = driveParams;
        changed.driveType = signal->getInt(0, 0);
        changed.updateDriveParamsFromType();
        changed.applyDriveParams(pod());
        if (!CARegUpdateJob::Store(RegistryEntries::Sampler_InjectionValveDriveType, CAVariant(changed.driveType)))
        {
            reply(*signal, REPLY_WRITE_FAILED);
            // Leaves before the closing reply, which would overwrite the failure with 0.
            return true;
        }
        driveParams = changed;
        signal->setInt(driveParams.driveType, 0, 0);
        break;
    }
    case DRIVETYPE_Q:
        signal->setInt(driveParams.driveType, 0, 0);
        break;
    case DIAG_Q:
        signal->setStr(lastMove.line.c_str(), 0, 0);
        break;
    case DEPRESSPRM:
        setDepressurizeParams(signal->getFloat(0, 0), signal->getFloat(1, 0));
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

void InjectionValve::setDepressurizeParams(double pressure, double volume)
{
    depressPressure = pressure;
    depressVolume = volume;
}

// The angle in use changes only after the registry has taken the value, so a refused write leaves
// the old one in force.
bool InjectionValve::storeAdjustAngle(double value)
{
    if (!CARegUpdateJob::Store(RegistryEntries::Sampler_InjectionValveAdjustAngle, CAVariant(value)))
        return false;
    adjustAngle = value;
    return true;
}

// Each job holds the valve and its motor together, so no other action that locks either of them
// can come between the steps of a move. A null signal means the action itself answers the command
// at its end.
void InjectionValve::runJob(InjectionValveAction* action, TotabSignal* signal)
{
    auto* locked = new OpSeqActionLocked(false, NAME);
    locked->addLock(this, 0);
    locked->addLock(motor.get(), 0);
    locked->forwardToDevice(action);
    locked->setDoneEvent(EVENT_SWITCHED);
    locked->setAbortEvent(EVENT_ABORTED);
    locked->setErrorEvent(EVENT_FAILED);
    if (signal != nullptr)
    {
        // The sync signal moves from the command to the locked action, so that it is tied to the
        // end of the job and not to the acceptance reply.
        locked->setReplySignal(signal->takeSyncSignal());
        // Written before execute(): once the job runs, an action that keeps this command may
        // answer it at any moment, and a later write here could spoil that answer.
        reply(*signal, 0);
    }
    locked->execute();
}
