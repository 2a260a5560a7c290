/*
 * Takes the analog input's samples from the CAN slave, finds peaks in them and records them.
 * handleMessage unpacks a bus message and sends each sample through the raw-data timer, which
 * forwards it back to this process with its time stamp. handleSample then filters it, gives the
 * result to detect and, at the slower recording rate, to sendPoints. Peak edges set inPeak, which
 * drives the output pins through the box's own GPIO service. That connection is wanted while at
 * least one output mode is not 0, and modes set without it are kept and sent once it is there.
 */
#include "YevAnalogIn.h"

#include "CanSlaveAppSig.h"
#include "ConnectSig.h"
#include "Cosy.h"
#include "DeInitSignal.h"
#include "DiagADC.h"
#include "DiagBuffer.h"
#include "DiagKinds.h"
#include "DisconnectSig.h"
#include "EventController.h"
#include "FixedPoint.h"
#include "GPIOCommandSig.h"
#include "InitSignal.h"
#include "OSUtilSignal.h"
#include "ParameterDescription.h"
#include "ParameterHandler.h"
#include "Parser.h"
#include "PeakAlgorithm.h"
#include "RawDataPointInfoSignal.h"
#include "RawDataPointSignal.h"
#include "RawDataUnitInfo.h"
#include "RegUserSig.h"
#include "RemoteAnalogOut.h"
#include "RemotePeakDetectorSignal.h"
#include "ServiceAvailableSig.h"
#include "ServiceInfoSig.h"
#include "SignalHandle.h"
#include "TotabSignal.h"
#include "TraceForced.h"
#include "VersionInfo.h"
#include "YevAnalogInSignal.h"
#include "YevAnalogInTable.h"
#include "YevAnalogScale.h"
#include "YevFilter.h"

#include <cmath>

namespace
{
using namespace YevAnalogInTable;

constexpr const char* NAME = "YevAnalogIn";
constexpr const char* LINE_SERVICE = "GPIO";
constexpr uint8_t COMMAND_STREAM = 0;
constexpr uint8_t COMMAND_SAMPLES = 1;
constexpr uint8_t SAMPLE_BYTES = 4;
// This is 2 to the power 23: a raw count of 4194304 becomes 0.5 and -8388608 becomes -1.
constexpr double FULL_SCALE = 8388608.0;
constexpr uint16_t SOURCE_SCALED = 0;
constexpr uint16_t SOURCE_VOLTAGE = 1;
constexpr uint16_t DATA_TYPE_INT32 = 6;
constexpr uint16_t UNIT_INFO_KIND = 3;
constexpr int32_t TICKS_PER_SECOND = 100;
constexpr int32_t PEAK_SIGNAL_ID = 1;
constexpr int32_t HOST_EVENT = 'V';
constexpr uint16_t GPIO_WRITE = 2;
constexpr uint16_t LEVEL_SET = 0xFFFF;
constexpr int32_t FIRST_OUTPUT_PIN = 8;
constexpr int32_t LAST_PIN = 19;
constexpr double THOUSANDTHS = 1000.0;
constexpr double TICK_SECONDS = 0.01;
constexpr int32_t TIMEOUT_MODE_END = 1;
constexpr int32_t BUFFER_LINES = 50;
constexpr int32_t BUFFER_ENTRY_SIZE = 75;

// Gives -1 where no run time exists, either without a stamp or with one whose run id is 0. The
// stamp is tested before it is read.
int64_t peakTime(const std::optional<RawDataTimeStamp>& stamp)
{
    return stamp && stamp->GetRunId() != 0 ? stamp->GetRunTicks() : -1;
}

void accept(TotabSignal& command)
{
    command.setReplyCode(0);
    command.setAck(1);
}
}  // namespace

YevAnalogIn::YevAnalogIn() : AppProcess(NAME, PRIORITY, STACK_SIZE, 1), filter(std::make_unique<YevFilter>())
{
    // Pins 8 to 19 start with mode 0, which the rest of the code takes as an output not in use.
    for (int32_t pin = FIRST_OUTPUT_PIN; pin <= LAST_PIN; ++pin)
        outputModes[pin] = 0;
}

YevAnalogIn::~YevAnalogIn() = default;

void YevAnalogIn::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        canSlaveProxyPid = signal->getPid("CanSlaveProxy");
        rawDataManagerPid = signal->getPid("RawDataManagerProcess");
        rawDataTimerPid = signal->getPid("RawDataTimerProcess");
        remotePid = signal->getPid("Remote");
        peakDetectorPid = signal->getPid("RemotePeakDetectorProcess");
        ownAddress = VersionInfo::GetType(-1) + ":" + VersionInfo::GetSerialNumber(-1);
        for (const ParameterDescription* parameter : parameters())
            ParameterHandler::registerParameter(parameter, NAME, nullptr, false, -1);
        break;
    case 2:
        initPhase2(*signal);
        break;
    case 6:
    {
        auto* user = new RegUserSig();
        user->addService(LINE_SERVICE);
        OSUtil::Send(user, remotePid);
        break;
    }
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

void YevAnalogIn::initPhase2(InitSignal&)
{
    Parser::registerSyntaxList(static_cast<uint32_t>(eventRows().size()), eventRows().data());
    Parser::registerSyntaxList(static_cast<uint32_t>(valueRows().size()), valueRows().data());
    OSUtil::Send(new CanSlaveAppRegSig(GetPid(), GROUP), canSlaveProxyPid);
    // Both sources are described during start-up, ahead of their first points, and this is where
    // they get their names. Later descriptions leave the name out.
    describe(SOURCE_SCALED, true);
    describe(SOURCE_VOLTAGE, true);
    buffer = std::make_unique<DiagBuffer>("PDLO", "%s,%s,%d,%d,%g,%g,%g", DIAG_RAM, BUFFER_LINES, DIAG_TS_SECONDS,
                                          BUFFER_ENTRY_SIZE);
    buffer->enterString("PD/PE/RunTicks/PDMode/THRS/d0_old/d0_new");
    // The detector gets a plain pointer to the buffer, so the buffer must be made first and must
    // live as long as the detector uses it.
    detector = std::make_unique<PeakAlgorithm>("LocalPD", buffer.get());
    RemoteAnalogOut::registerChannel(0, "Analog In", "V", 2, FixedPoint(-1), FixedPoint(1),
                                     FixedPoint(YevAnalogScale::FULL_COUNTS));
}

void YevAnalogIn::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 5)
        for (const ParameterDescription* parameter : parameters())
            ParameterHandler::unregisterParameter(parameter, parameter->rows[0].token, NAME);
    AppProcess::DefaultDeInitHandler(signal);
}

void YevAnalogIn::sigHandler(SigBase* signal)
{
    if (auto* sample = signalCast<YevAnalogInSignal>(signal))
    {
        SignalHandle<YevAnalogInSignal> held(sample);
        handleSample(*sample);
    }
    else if (auto* message = signalCast<CanSlaveAppDataSig>(signal))
    {
        SignalHandle<CanSlaveAppDataSig> held(message);
        handleMessage(*message);
    }
    else if (signalCast<CanSlaveAppConSig>(signal) != nullptr)
    {
        signal->free();
        // Asks the slave to start the stream. The count sent here must be the one handleMessage
        // expects, since it drops messages of another size.
        OSUtil::Send(new CanSlaveAppDataSig(GROUP, COMMAND_STREAM, new uint8_t[1]{SAMPLES_PER_MESSAGE}, 1),
                     canSlaveProxyPid);
    }
    else if (auto* command = signalCast<TotabSignal>(signal))
    {
        handleCommand(*command);
        command->ReturnToSender();
    }
    else if (auto* answer = signalCast<ConnectSig>(signal))
    {
        SignalHandle<ConnectSig> held(answer);
        handleConnect(*answer);
    }
    else if (auto* disconnect = signalCast<DisconnectSig>(signal))
    {
        SignalHandle<DisconnectSig> held(disconnect);
        // The test for 0 keeps a DisconnectSig with id 0 from counting as the loss of a connection
        // that does not exist.
        if (lineConnection != 0 && disconnect->rsid == lineConnection)
        {
            lineConnection = 0;
            // The loss matters to the user only while an output needs the lines. The modes stay
            // stored, and the next ServiceAvailableSig of this box connects again.
            if (outputsInUse)
                EventController::sendTrigger(TRIGGER_NOT_SERVED);
        }
    }
    else if (auto* available = signalCast<ServiceAvailableSig>(signal))
    {
        SignalHandle<ServiceAvailableSig> held(available);
        // Other modules may offer the same service; the outputs belong to this box, so just its
        // own address counts. An existing connection is not opened twice.
        if (available->moduleId == ownAddress && outputsInUse && lineConnection == 0)
            connectLines();
    }
    else if (signalCast<ServiceInfoSig>(signal) != nullptr)
        signal->free();
    else
        handleSystemSignal(signal);
}

void YevAnalogIn::handleMessage(const CanSlaveAppDataSig& message)
{
    // The extra byte keeps an overlong message from coming back with exactly the expected length.
    uint8_t bytes[SAMPLES_PER_MESSAGE * SAMPLE_BYTES + 1] = {};
    const uint8_t length = message.copyData(bytes, sizeof bytes);
    // The message comes over the bus: another command or length is reported and the message dropped.
    if (message.getCommand() != COMMAND_SAMPLES || length != SAMPLES_PER_MESSAGE * SAMPLE_BYTES)
    {
        TRACE_FORCE_STREAM("YevAnalogIn, unexpected message " << int(message.getCommand()) << " of length "
                                                              << int(length));
        return;
    }
    for (uint8_t i = 0; i < SAMPLES_PER_MESSAGE; ++i)
    {
        const uint8_t* at = bytes + SAMPLE_BYTES * i;
        // Each byte that is shifted is widened to unsigned first, as shifting a high byte into the
        // sign bit of an int would be unsound. The cast then restores the sign: FF, 80, 0, 0 is
        // -8388608.
        const auto raw = static_cast<int32_t>((uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) |
                                              (uint32_t{at[2]} << 8) | at[3]);
        auto* sample = new YevAnalogInSignal(raw / FULL_SCALE);
        sample->SetFlagWord(1);
        // The timer process is just a stop on the way: the forward pid brings the sample back
        // here, where sigHandler gives it to handleSample.
        sample->SetForwardPid(GetPid());
        sample->Send(rawDataTimerPid);
    }
    DiagADC::trigger();
}

void YevAnalogIn::handleSample(YevAnalogInSignal& sample)
{
    Stamp stamp;
    if (const std::unique_ptr<RawDataTimeStamp> taken = sample.TakeTimeStamp())
        stamp = *taken;
    const double x = sample.getValue();
    // value and valueStamp start as the sample itself, which is what the bypass uses. The filter's
    // outputs replace them otherwise.
    double value = x;
    Stamp valueStamp = stamp;
    bool detected = false;
    bool recorded = false;
    // The filter is fed in bypass too, so its state stays current when the bypass is switched off.
    filter->feed(x, stamp);
    // The bypass works only with peak width -1 and then detects and records each sample. Otherwise
    // a raw output is both detected and recorded, while a plain filter output is detected only, so
    // detection can run faster than recording.
    if (bypass && filter->peakWidth() == -1)
        detected = recorded = true;
    else if (filter->rawOutput(value, valueStamp))
        detected = recorded = true;
    else
        detected = filter->output(value, valueStamp);
    if (detected)
        detect(value, valueStamp);
    // Without a filter output the queries still follow the input, since the unfiltered sample is
    // used. With a range of 0 to 10, an input of 0.5 is scaled to 5.
    inputValue = detected ? value : x;
    scaledValue = (rangeHigh - rangeLow) * inputValue + rangeLow;
    // Must follow the two assignments above, because sendPoints reads inputValue and scaledValue
    // from the members.
    if (recorded)
        sendPoints(valueStamp);
}

// Passes one value to three receivers: the remote analog output, the remote peak detector and the
// local detector. Only the local result changes the peak state here.
void YevAnalogIn::detect(double value, const Stamp& stamp)
{
    RemoteAnalogOut::sendValue(0, value, 1, 1);
    auto* samples = new RemotePeakDetectorSignal(stamp ? *stamp : RawDataTimeStamp());
    samples->setValue(PEAK_SIGNAL_ID, value);
    OSUtil::Send(samples, peakDetectorPid);
    const PeakOutcome outcome = detector->process(value, peakTime(stamp));
    int32_t sync = 0;
    if (outcome.event == PE_BOP)
    {
        // inPeak has to be set before the loop at the end, since sendOutput derives the pin's
        // level from it.
        inPeak = true;
        if (peakEvents)
            EventController::sendEvent(HOST_EVENT, EVENT_PEAK, 1);
        // The sync does not depend on peakEvents, which switches just the host event.
        sync = beginSync;
    }
    else if (outcome.event == PE_EOP || outcome.event == PE_CANCEL)
    {
        inPeak = false;
        if (peakEvents)
            EventController::sendEvent(HOST_EVENT, EVENT_PEAK, 0);
        sync = endSync;
    }
    else
        return;
    // A sync value of 0 means that none is sent for this edge.
    if (sync != 0)
        Cosy::sendSync(sync, Cosy::currentAnalysisStamp());
    // Reached at peak edges only: other outcomes have returned above, so the pins are not written
    // again with each sample.
    for (const auto& [pin, mode] : outputModes)
        if (mode != 0)
            sendOutput(pin, mode);
}

void YevAnalogIn::sendPoints(const Stamp& stamp) const
{
    const RawDataTimeStamp at = stamp ? *stamp : RawDataTimeStamp();
    SignalHandle<RawDataPointSignal> points(new RawDataPointSignal());
    // The factors here must match those that describe last sent, or the receiver would scale the
    // points wrongly.
    points->AddInt32Point(SOURCE_SCALED, at, YevAnalogScale::point(countsPerUnit.ToDouble(), scaledValue));
    points->AddInt32Point(SOURCE_VOLTAGE, at, YevAnalogScale::point(YevAnalogScale::FULL_COUNTS, inputValue));
    // release hands the signal over to the send, so the handle does not free it a second time.
    points.release()->Send(rawDataManagerPid);
}

// Tells the raw data manager how to read a source's points. It has to be called again whenever
// unit, range or decimation changes.
void YevAnalogIn::describe(uint16_t source, bool named) const
{
    const bool scaled = source == SOURCE_SCALED;
    auto description = std::make_unique<RawDataUnitInfo>(scaled ? countsPerUnit : Rational(YevAnalogScale::FULL_COUNTS),
                                                         scaled ? unit : "V", Rational(1, TICKS_PER_SECOND),
                                                         UNIT_INFO_KIND);
    description->SetSourceNumber(source);
    description->SetDataType(DATA_TYPE_INT32);
    // The interval is given in seconds: a raw decimation of 10 is 10/100, one point each 0.1 s.
    description->SetInterval(Rational(filter->rawDecimation(), TICKS_PER_SECOND));
    description->SetEquidistant(true);
    if (named)
        description->SetName(scaled ? "Analog In" : "Analog In Voltage");
    SignalHandle<RawDataPointInfoSignal> signal(new RawDataPointInfoSignal());
    signal->SetInfo(std::move(description));
    signal.release()->Send(rawDataManagerPid);
}

void YevAnalogIn::handleCommand(TotabSignal& command)
{
    const int32_t token = command.getToken();
    // The output pins have tokens of their own, which outputPin maps to a pin number; a negative
    // result leaves the token to the switch.
    if (const int32_t pin = outputPin(token); pin >= 0)
    {
        setOutputMode(pin, command.getInt(0, 0));
        accept(command);
        return;
    }
    switch (token)
    {
    case TOKEN_MODE:
        accept(command);
        setMode(command);
        break;
    case TOKEN_EVENTS:
        peakEvents = command.getInt(0, 0) != 0;
        accept(command);
        break;
    case TOKEN_EVENTS_QUERY:
        (void)command.setInt(peakEvents ? 1 : 0, 0, 0);
        accept(command);
        break;
    case TOKEN_SYNC:
        beginSync = command.getInt(0, 0);
        endSync = command.getInt(1, 0);
        accept(command);
        break;
    case TOKEN_SYNC_QUERY:
        (void)command.setInt(beginSync, 0, 0);
        (void)command.setInt(endSync, 1, 0);
        accept(command);
        break;
    case TOKEN_PEAK_WIDTH:
    {
        accept(command);
        const auto width = static_cast<int8_t>(command.getInt(0, 0));
        if (width != filter->peakWidth())
        {
            // The width must be set before the descriptions go out, because describe reads the
            // decimation from the filter. An unchanged width leaves the filter as it is.
            filter->setPeakWidth(width);
            describe(SOURCE_SCALED, false);
            describe(SOURCE_VOLTAGE, false);
        }
        break;
    }
    case TOKEN_BYPASS:
        bypass = command.getInt(0, 0) != 0;
        accept(command);
        break;
    case TOKEN_BYPASS_QUERY:
        (void)command.setInt(bypass ? 1 : 0, 0, 0);
        accept(command);
        break;
    case TOKEN_INPUT_QUERY:
        (void)command.setFixedPoint(FixedPoint(scaledValue, 6), 0, 0);
        accept(command);
        break;
    // The answer is in thousandths of a volt: an input of 0.5 is returned as 500.
    case TOKEN_VOLTAGE_QUERY:
        (void)command.setFixedPoint(FixedPoint(inputValue * THOUSANDTHS, 3), 0, 0);
        accept(command);
        break;
    case TOKEN_UNIT:
        unit = command.getStr(0, 0);
        accept(command);
        describe(SOURCE_SCALED, false);
        break;
    case TOKEN_RANGE:
    {
        const double low = command.getFixedPoint(0, 0).toDouble();
        const double high = command.getFixedPoint(1, 0).toDouble();
        if (low != rangeLow || high != rangeHigh)
        {
            rangeLow = low;
            rangeHigh = high;
            // The factor follows the range, so it is renewed before the scaled source is described
            // again. The voltage source does not depend on the range and needs no new description.
            countsPerUnit = YevAnalogScale::countsPerUnit(low, high);
            describe(SOURCE_SCALED, false);
        }
        accept(command);
        break;
    }
    case TOKEN_STORE:
        accept(command);
        break;
    default:
        break;
    }
}

void YevAnalogIn::setMode(TotabSignal& command)
{
    // Arguments 1 to 4 come in thousandths. Numbers 3 and 4 are also brought from one second to
    // one tick: 50 becomes 0.05 and then 0.0005.
    const auto field = [&](uint32_t index) { return command.getFixedPoint(index, 0).toDouble() / THOUSANDTHS; };
    // The sixth argument is optional and gives 0 when left out. Seconds become whole ticks, so 1.5
    // is 150; rounding keeps a quotient just below a whole number from losing a tick.
    const int64_t timeout = command.argCount() >= 6
                                ? std::llround(command.getFixedPoint(5, 0).toDouble() / TICK_SECONDS)
                                : 0;
    detector->setParameters(command.getInt(0, 0), field(1), field(2), field(3) * TICK_SECONDS,
                            field(4) * TICK_SECONDS, timeout, TIMEOUT_MODE_END);
}

void YevAnalogIn::setOutputMode(int32_t pin, int32_t mode)
{
    if (mode != outputModes[pin])
    {
        // The mode is stored even without a connection, where sendOutput does nothing;
        // handleConnect sends it later.
        outputModes[pin] = mode;
        sendOutput(pin, mode);
    }
    bool inUse = false;
    for (const auto& [each, eachMode] : outputModes)
        inUse = inUse || eachMode != 0;
    // The connection changes only when the first output comes into use or the last one goes out of
    // it. With pins 8 and 9 in use, setting pin 8 to 0 ends here.
    if (inUse == outputsInUse)
        return;
    outputsInUse = inUse;
    if (inUse)
    {
        connectLines();
        return;
    }
    if (lineConnection != 0)
    {
        // The last pin's new mode was already sent above, while the connection still existed, so
        // the order of these steps matters.
        OSUtil::Send(new DisconnectSig(lineConnection), remotePid);
        lineConnection = 0;
    }
    // With no output in use, nothing is left that could go unserved, so the trigger reports the
    // good state.
    EventController::sendTrigger(TRIGGER_SERVED);
}

void YevAnalogIn::sendOutput(int32_t pin, int32_t mode) const
{
    if (lineConnection == 0)
        return;
    auto* command = new GPIOCommandSig();
    command->rsid = lineConnection;
    command->setCommand(GPIO_WRITE);
    // The mask counts from pin 8: pin 10 gives 1 << 2, which is 4, and pin 19 gives bit 11.
    command->setArguments(static_cast<uint16_t>(1u << (pin - FIRST_OUTPUT_PIN)),
                          YevAnalogScale::outputSet(mode, inPeak) ? LEVEL_SET : 0);
    OSUtil::Send(command, remotePid);
}

void YevAnalogIn::connectLines() const
{
    OSUtil::Send(new ConnectSig(LINE_SERVICE, ownAddress), remotePid);
}

void YevAnalogIn::handleConnect(const ConnectSig& answer)
{
    if (answer.serviceName != LINE_SERVICE)
        return;
    // A refusal leaves lineConnection as it is and is reported only while outputs are in use.
    if (answer.rsid != 0 && answer.result == 0)
    {
        // An answer that comes after the outputs went out of use closes the connection again.
        if (!outputsInUse)
        {
            OSUtil::Send(new DisconnectSig(answer.rsid), remotePid);
            return;
        }
        // Stored before the loop, since sendOutput drops its command while the connection is 0.
        // The loop then catches up on modes and peak edges that came without a connection.
        lineConnection = answer.rsid;
        EventController::sendTrigger(TRIGGER_SERVED);
        for (const auto& [pin, mode] : outputModes)
            if (mode != 0)
                sendOutput(pin, mode);
    }
    else if (outputsInUse)
        EventController::sendTrigger(TRIGGER_NOT_SERVED);
}
