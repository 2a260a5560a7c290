/*
 * Connects local signal sources with remote clients, all by signals. The static functions look up
 * the block's process in a map guarded by a mutex and send to it; the handlers then work on the
 * channels on the process's own thread, which is why channels and clients have no lock. A
 * connection first gets the channel list, then a command starts or stops it on a channel, and from
 * then on each value fed to that channel may send codes to the remote handler. A channel must be
 * registered before its first value arrives.
 */
#include "RemoteAnalogOut.h"

#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "DisconnectSig.h"
#include "InitSignal.h"
#include "Mutex.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "RegServiceSig.h"
#include "RemoteAnalogChannel.h"
#include "RemoteAnalogOutCommandSig.h"
#include "RemoteAnalogOutDataSignal.h"
#include "RemoteAnalogOutListSig.h"
#include "RemoteAnalogOutRegistrationSignal.h"
#include "RequestConnectSig.h"
#include "TraceForced.h"

#include <vector>

namespace
{
// The pid of each block's RemoteAnalogOut, for the sources of the block; any thread reads it.
struct ProcessMap
{
    Mutex mutex;
    BlockMap<int32_t> pids GUARDED_BY(mutex);
};

ProcessMap& processes()
{
    // Built on first use, which C++ makes safe between threads, so it is ready whatever the order
    // of static initialization.
    static ProcessMap map;
    return map;
}

// The calling block's RemoteAnalogOut; 0 (after the panic "Block not found") when it has none.
int32_t ownProcess()
{
    ProcessMap& map = processes();
    MutexLock lock(map.mutex);
    return map.pids.Get(OSUtil::GetCurrentBlock());
}
}  // namespace

// Enters itself under the block of the calling thread, so it must be constructed by a process of
// the block it is to serve.
RemoteAnalogOut::RemoteAnalogOut(const Rational& timeBase)
    : AppProcess("RemoteAnalogOut", PRIORITY, STACK_SIZE, 1), timeBase(timeBase)
{
    ProcessMap& map = processes();
    MutexLock lock(map.mutex);
    map.pids.Insert(OSUtil::GetCurrentBlock(), GetPid());
}

RemoteAnalogOut::~RemoteAnalogOut()
{
    // The handlers touch the channels: the thread ends before they go.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
    // The clients go with their channels; codes still pending for an unfilled block are not sent.
    channels.clear();
    ProcessMap& map = processes();
    MutexLock lock(map.mutex);
    // Searches by pid and not by the current block, since the destructor may run on a thread of
    // another block.
    for (int index = 0; index < BlockMap<int32_t>::SLOT_COUNT; ++index)
    {
        if (map.pids.SlotAt(index).block != BlockMap<int32_t>::FREE_BLOCK && map.pids.SlotAt(index).value == GetPid())
        {
            map.pids.Remove(map.pids.SlotAt(index).block);
            return;
        }
    }
    PANIC("Block not found");
}

// Runs on the source's thread. The texts and limits travel in the signal, and a duplicate number
// shows only later, when the service handles it.
void RemoteAnalogOut::registerChannel(uint8_t channel, const std::string& name, const std::string& unit,
                                      int32_t historyLength, const FixedPoint& lowerLimit,
                                      const FixedPoint& upperLimit, const FixedPoint& countsPerUnit)
{
    // The mutex is already released here; ownProcess holds it just for the lookup.
    if (const int32_t pid = ownProcess(); pid > 0)
        OSUtil::Send(new RemoteAnalogOutRegistrationSignal(channel, name, unit, historyLength, lowerLimit, upperLimit,
                                                           countsPerUnit),
                     pid);
}

void RemoteAnalogOut::sendValue(uint8_t channel, double value, uint32_t tickIncrement, uint32_t timeOffset)
{
    if (const int32_t pid = ownProcess(); pid > 0)
        OSUtil::Send(new RemoteAnalogOutDataSignal(channel, value, tickIncrement, timeOffset), pid);
}

// Each handler disposes of the signal it is given, by reply or by free, so nothing may touch the
// signal after the call.
void RemoteAnalogOut::sigHandler(SigBase* signal)
{
    if (signalCast<RequestConnectSig>(signal) != nullptr)
        handleConnect(signal);
    else if (signalCast<DisconnectSig>(signal) != nullptr)
        handleDisconnect(signal);
    else if (auto* command = signalCast<RemoteAnalogOutCommandSig>(signal))
        handleCommand(command);
    else if (auto* registration = signalCast<RemoteAnalogOutRegistrationSignal>(signal))
        handleRegistration(registration);
    else if (auto* value = signalCast<RemoteAnalogOutDataSignal>(signal))
        handleValue(value);
    else
        handleSystemSignal(signal);
}

// Phase 1 finds the remote handler and phase 2 registers the service with it, so the pid is known
// before it is used. The base class gets the signal last, after the phase has been read.
void RemoteAnalogOut::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 1)
        remoteHandler = signal->getPid("Remote", true);
    else if (signal->getPhase() == 2)
        OSUtil::Send(new RegServiceSig("AnalogOut"), remoteHandler);
    AppProcess::DefaultInitHandler(signal);
}

void RemoteAnalogOut::handleConnect(SigBase* request)
{
    // Copied before the reply, after which the request is no longer touched.
    const uint16_t rsid = signalCast<RequestConnectSig>(request)->rsid;
    // Every connection is accepted, whatever service it names.
    OSUtil::Reply(request);
    std::vector<uint8_t> ids;
    std::vector<std::string> names;
    std::vector<std::string> units;
    std::vector<FixedPoint> lowerLimits;
    std::vector<FixedPoint> upperLimits;
    std::vector<FixedPoint> counts;
    // The six vectors run in parallel: index i describes the same channel in each. The map order
    // makes the ids ascend.
    for (const auto& [id, channel] : channels)
    {
        const RemoteAnalogChannel::Info info = channel->getInfo();
        ids.push_back(id);
        names.push_back(info.name);
        units.push_back(info.unit);
        lowerLimits.push_back(info.lowerLimit);
        upperLimits.push_back(info.upperLimit);
        counts.push_back(info.countsPerUnit);
    }
    // The list is a snapshot, and with no channels it is sent empty. A channel registered later
    // reaches this client only through a new connection.
    auto* list = new RemoteAnalogOutListSig();
    list->rsid = rsid;
    list->setChannelIds(ids);
    list->setTexts1(names);
    list->setTexts2(units);
    list->setNumbers1(lowerLimits);
    list->setNumbers2(upperLimits);
    list->setNumbers3(counts);
    OSUtil::Send(list, remoteHandler);
}

void RemoteAnalogOut::handleDisconnect(SigBase* signal)
{
    const uint16_t rsid = signalCast<DisconnectSig>(signal)->rsid;
    // The entry may be left over from a client already stopped; removing it from the channel again
    // then does nothing.
    if (const auto entry = clientChannels.find(rsid); entry != clientChannels.end())
    {
        if (const auto channel = channels.find(entry->second); channel != channels.end())
            channel->second->removeClient(rsid);
    }
    signal->free();
}

// A start or stop for an unknown channel is dropped without an answer. A stop counts only when it
// names the channel the connection was last started on; with rsid 7 on channel 2, a stop for
// channel 1 changes nothing.
void RemoteAnalogOut::handleCommand(RemoteAnalogOutCommandSig* command)
{
    const uint16_t rsid = command->rsid;
    const uint8_t target = command->getChannel();
    const auto channel = channels.find(target);
    if (channel == channels.end())
    {
        command->free();
        return;
    }
    if (command->getActive())
    {
        const Rational interval = command->getScale();
        double low = 0.0;
        double high = 0.0;
        command->getValues(low, high);
        if (!RemoteAnalogChannel::acceptsSettings(interval, low, high))
        {
            // A start that could not be served (no interval, no range) changes nothing.
            TRACE_FORCE_STREAM("RemoteAnalogOut: start of rsid " << rsid << " on channel " << static_cast<int>(target)
                                                                 << " ignored: interval " << interval.Numerator()
                                                                 << "/" << interval.Denominator() << ", range "
                                                                 << low << " to " << high);
            command->free();
            return;
        }
        // A connection is served by one channel at a time. If rsid 7 runs on channel 1 and starts
        // channel 2, it is first removed from 1; a start on the same channel skips this and only
        // changes the settings.
        const auto entry = clientChannels.find(rsid);
        if (entry != clientChannels.end() && entry->second != target)
        {
            if (const auto previous = channels.find(entry->second); previous != channels.end())
                previous->second->removeClient(rsid);
        }
        clientChannels[rsid] = target;
        // The command's mode field carries the block size, the number of codes per message.
        channel->second->addClient(rsid, command->getMode(), interval, low, high);
    }
    else if (const auto entry = clientChannels.find(rsid); entry != clientChannels.end() && entry->second == target)
        channel->second->removeClient(rsid);
    command->free();
}

// The channel copies the remote handler's pid when it is created, so phase 1 of the start-up has
// to be handled before the first registration. The first channel under a number stays; a duplicate
// never replaces it or its clients.
void RemoteAnalogOut::handleRegistration(RemoteAnalogOutRegistrationSignal* registration)
{
    if (channels.count(registration->channel) != 0)
        PANIC("duplicate channel");
    else
        channels[registration->channel] = std::make_unique<RemoteAnalogChannel>(
            timeBase, registration->name, registration->unit, registration->historyLength, registration->lowerLimit,
            registration->upperLimit, registration->countsPerUnit, remoteHandler);
    registration->free();
}

void RemoteAnalogOut::handleValue(RemoteAnalogOutDataSignal* value)
{
    // Unlike a remote command, a value for an unknown channel panics, because it comes from a
    // local source that should have registered first.
    if (const auto channel = channels.find(value->channel); channel == channels.end())
        PANIC("channel not found");
    else
        channel->second->addValue(value->value, value->tickIncrement, value->timeOffset);
    value->free();
}
