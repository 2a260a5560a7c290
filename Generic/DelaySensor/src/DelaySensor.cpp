/*
 * Turns each intensity sample into raw-data points and answers the value query. The constructor
 * picks the sample source by core type, configure supplies the source numbers, and INIT phase 2
 * looks up the partners and announces the sources before phase 6 starts the sampling. A slave's
 * message passes through handleMessage to the source object, comes back from the raw-data timer as
 * a DelaySensorSig, and handleSample then feeds it to the chain. A local sample enters through
 * sampleLocal and takes the same way back. The chain's state is shared by the samples and the
 * query, both handled in sigHandler.
 */
#include "DelaySensor.h"

#include "Assertion.h"
#include "CanSlaveAppSig.h"
#include "CoreConfiguration.h"
#include "DeInitSignal.h"
#include "DelaySensorChain.h"
#include "DelaySensorLocal.h"
#include "DelaySensorSig.h"
#include "DelaySensorSlave.h"
#include "DiagBuffer.h"
#include "InitSignal.h"
#include "OSUtilClock.h"
#include "Parser.h"
#include "RawDataPointInfoSignal.h"
#include "RawDataPointSignal.h"
#include "RawDataTimeStamp.h"
#include "RawDataUnitInfo.h"
#include "SignalHandle.h"
#include "SyntaxTableEntry.h"
#include "TotabSignal.h"

#include <atomic>

namespace
{
constexpr const char* NAME = "DelaySensor";
constexpr int32_t DYNAMIC_CORE = 4;
constexpr int32_t SLAVE_CORE = 6;
constexpr uint32_t STREAM_PERIOD_MS = 20;
constexpr uint32_t JITTER_PERIOD = 3000;
constexpr int32_t JITTER_LINES = 50;
constexpr int32_t JITTER_ENTRY_SIZE = 4;
constexpr uint16_t UNIT_INFO_KIND = 3;
constexpr uint16_t DATA_TYPE_INT32 = 6;
constexpr int32_t REPLY_UNKNOWN = 503;

const SyntaxTableEntry COMMAND_ROWS[] = {
    {"ACT:FDS? <out:Int_0_2147483647>", DelaySensor::TOKEN_VALUE, NAME, nullptr, 0x1},
};

// The first pointer claims the single local slot, the second is what sampleLocal reads. Neither
// owns its object.
std::atomic<DelaySensor*> localInstance{nullptr};
std::atomic<DelaySensorLocal*> localSource{nullptr};

int32_t coreType()
{
    // Without a configuration the type is 0, which the constructor refuses like any other
    // unsupported core.
    return CoreConfiguration::Exists() ? CoreConfiguration::Current()->GetType() : 0;
}
}  // namespace

DelaySensor::DelaySensor(uint8_t groupOrChannel, uint32_t samples, uint8_t priority)
    : AppProcess(NAME, priority, STACK_SIZE, 1), samplesPerValue(samples),
      chain(std::make_unique<DelaySensorChain>(samples))
{
    switch (coreType())
    {
    case DYNAMIC_CORE:
    {
        DelaySensor* none = nullptr;
        // Only the first local instance gets past this exchange. A second one leaves
        // implementation null, which is why later uses test it.
        if (!localInstance.compare_exchange_strong(none, this))
        {
            PANIC("DelaySensor, only one local instance allowed!");
            break;
        }
        auto made = std::make_unique<DelaySensorLocal>(groupOrChannel, samples);
        // The plain pointer keeps the concrete type for calls outside the base interface;
        // implementation owns the object.
        local = made.get();
        localSource = local;
        implementation = std::move(made);
        break;
    }
    case SLAVE_CORE:
    {
        auto made = std::make_unique<DelaySensorSlave>(groupOrChannel, samples);
        slave = made.get();
        implementation = std::move(made);
        break;
    }
    default:
        PANIC("DelaySensor, not allowed for this core type!");
        break;
    }
}

DelaySensor::~DelaySensor()
{
    DelaySensor* self = this;
    // The exchange succeeds only for the instance that holds the slot, so destroying another one
    // leaves the registered source alone. The source pointer is cleared here, before the members
    // and with them the source object are destroyed.
    if (localInstance.compare_exchange_strong(self, nullptr))
        localSource = nullptr;
}

// Has to be called before INIT phase 2, which panics otherwise, because the announcements there
// use both source numbers and the base.
void DelaySensor::configure(uint16_t filtered, uint16_t unfiltered, const Rational& sourceBase, bool stamp)
{
    filteredSource = filtered;
    unfilteredSource = unfiltered;
    base = sourceBase;
    if (implementation)
        implementation->setStamp(stamp);
    configured = true;
}

void DelaySensor::sampleLocal()
{
    DelaySensorLocal* source = localSource.load();
    if (source == nullptr)
    {
        PANIC("DelaySensor, no local instance!");
        return;
    }
    source->sample();
}

// Each branch settles the signal's ownership: samples and slave messages are held by a handle for
// the length of the call, a connection signal is freed at once, a command goes back to its sender,
// and the rest is passed to the base class.
void DelaySensor::sigHandler(SigBase* signal)
{
    if (auto* sample = signalCast<DelaySensorSig>(signal))
    {
        SignalHandle<DelaySensorSig> held(sample);
        handleSample(*sample);
    }
    else if (auto* message = signalCast<CanSlaveAppDataSig>(signal))
    {
        SignalHandle<CanSlaveAppDataSig> held(message);
        handleMessage(*message);
    }
    else if (signalCast<CanSlaveAppConSig>(signal) != nullptr)
        signal->free();
    else if (auto* command = signalCast<TotabSignal>(signal))
        handleCommand(*command);
    else
        handleSystemSignal(signal);
}

void DelaySensor::handleSample(DelaySensorSig& sample)
{
    const std::unique_ptr<RawDataTimeStamp> taken = sample.TakeTimeStamp();
    DelaySensorChain::Stamp stamp;
    if (taken)
        stamp = *taken;
    const DelaySensorChain::Points points = chain->sample(sample.getValue(), stamp);
    // The unfiltered point carries this sample's own stamp, while the smoothed point carries the
    // one the filter returns, which belongs to an earlier sample.
    sendPoint(unfilteredSource, taken.get(), points.unfiltered);
    if (points.hasFiltered)
        sendPoint(filteredSource, points.filteredStamp ? &*points.filteredStamp : nullptr, points.filtered);
}

void DelaySensor::sendPoint(uint16_t source, const RawDataTimeStamp* stamp, int32_t value) const
{
    SignalHandle<RawDataPointSignal> signal(new RawDataPointSignal());
    // A point without a stamp goes out with a default-constructed one.
    signal->AddInt32Point(source, stamp != nullptr ? *stamp : RawDataTimeStamp(), value);
    // The handle gives up the signal before sending, so it does not also free what the receiver
    // now gets.
    signal.release()->Send(rawDataManagerPid);
}

// Measures the lateness of the message before passing it on. Messages at 1000 ms and 1035 ms are
// 35 ms apart, which gives a jitter of 15 ms; one that comes early counts as 0.
void DelaySensor::handleMessage(CanSlaveAppDataSig& message)
{
    if (slave == nullptr)
        return;
    const uint32_t now = OSUtil::GetMsTicks();
    // Unsigned differences stay right across the wrap of the millisecond clock.
    const uint32_t since = lastMessageMs == 0 ? STREAM_PERIOD_MS : now - lastMessageMs;
    const uint32_t jitter = since > STREAM_PERIOD_MS ? since - STREAM_PERIOD_MS : 0;
    lastMessageMs = now;
    if (jitter > largestJitterMs)
        largestJitterMs = jitter;
    // 3000 messages at 20 ms make one minute, the unit named in the buffer's header. A largest
    // jitter below 20 ms is not entered, but the maximum and the count start again either way.
    if (++messageCount >= JITTER_PERIOD)
    {
        if (largestJitterMs >= STREAM_PERIOD_MS && jitterBuffer)
            jitterBuffer->enter(nullptr, static_cast<int>(largestJitterMs));
        largestJitterMs = 0;
        messageCount = 0;
    }
    slave->sample(message);
}

// Both outcomes return the command to its sender: acknowledgement 1 with the value, or 0 with the
// reply code for an unknown token.
void DelaySensor::handleCommand(TotabSignal& command)
{
    if (command.getToken() == TOKEN_VALUE)
    {
        (void)command.setInt(chain->filteredValue(), 0, 0);
        command.setAck(1);
    }
    else
    {
        command.setReplyCode(REPLY_UNKNOWN);
        command.setAck(0);
    }
    command.ReturnToSender();
}

void DelaySensor::announce(uint16_t source, const char* name) const
{
    auto description = std::make_unique<RawDataUnitInfo>(Rational(1), "AU", base, UNIT_INFO_KIND);
    description->SetSourceNumber(source);
    description->SetDataType(DATA_TYPE_INT32);
    // The interval is a fraction of a second at 2 ms per converter sample: 10 samples per value
    // give 20/1000, the 20 ms of the stream.
    description->SetInterval(Rational(static_cast<int32_t>(2 * samplesPerValue), 1000));
    description->SetEquidistant(true);
    description->SetName(name);
    SignalHandle<RawDataPointInfoSignal> signal(new RawDataPointInfoSignal());
    signal->SetInfo(std::move(description));
    signal.release()->Send(rawDataManagerPid);
}

void DelaySensor::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 2)
    {
        if (!configured)
            PANIC("Rawdata not configured!");
        if (implementation)
            implementation->prepare(*signal);
        // Only the slave form measures jitter, so a local sensor has no buffer.
        if (slave != nullptr)
        {
            jitterBuffer = std::make_unique<DiagBuffer>("DSJIT", "%d", DIAG_RAM, JITTER_LINES, DIAG_TS_SECONDS,
                                                        JITTER_ENTRY_SIZE);
            jitterBuffer->setHeader("DelaySensorJitter [ms/min]");
        }
        // The announcements are sent to this pid, so it has to be known before them.
        rawDataManagerPid = signal->getPid("RawDataManagerProcess");
        announce(filteredSource, "Delay Sensor");
        announce(unfilteredSource, "Delay Sensor Unfiltered");
        Parser::registerSyntaxList(sizeof COMMAND_ROWS / sizeof COMMAND_ROWS[0], COMMAND_ROWS);
    }
    else if (signal->getPhase() == 6 && implementation)
        implementation->start();
    // The base handler gets the signal last and in every phase, since the code above still reads
    // it.
    AppProcess::DefaultInitHandler(signal);
}

void DelaySensor::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 1 && implementation)
        implementation->stop();
    AppProcess::DefaultDeInitHandler(signal);
}
