/*
 * Moves one signal object around a ring of processes, once per phase. runPhase sends it out
 * through sendStart and blocks until it returns; in between, each process of the distribution list
 * hands it on with sendNext, and the last one returns it to the process stored in initialiser.
 * Ownership travels with the object, so a sender finishes its reads and writes before the send.
 * Two maps are kept: pidMap answers name lookups, while distributionList alone decides who takes
 * part in a phase.
 */
#include "InitBaseSignal.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <iomanip>

#include "Assertion.h"
#include "Console.h"
#include "OSUtilHost.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "SignalType.h"
#include "Trace.h"

TYPED_OBJECT_DEFINE(InitBaseSignal, SigBase, SignalType::KIND_SIGNAL, "InitBaseSignal")

namespace {

TraceScope sendStartScope("InitSigSendStart");
TraceScope sendNextScope("InitSigSendNext");

std::atomic<uint32_t> phaseTimeoutMs{InitBaseSignal::DEFAULT_PHASE_TIMEOUT_MS};

// A pid or block id in hexadecimal without leading zeros, as its 32 bits.
std::string hex(int32_t value)
{
    char text[16];
    // The cast shows a negative value by its bit pattern: -1 becomes ffffffff and 31 becomes 1f.
    std::snprintf(text, sizeof text, "%" PRIx32, static_cast<uint32_t>(value));
    return text;
}

}  // namespace

// An initialiser of 0 means that no round through the distribution list is under way; sendNext
// relies on this.
InitBaseSignal::InitBaseSignal(int32_t block, int32_t phase, bool init)
    : lastReceiver(-1), initialiser(0), phase(phase), init(init), block(block)
{
}

const char* InitBaseSignal::prefix() const
{
    return init ? "INIT: " : "DINI: ";
}

const char* InitBaseSignal::kindName() const
{
    return init ? "InitSignal" : "DeInitSignal";
}

void InitBaseSignal::setPhase(int32_t newPhase)
{
    phase = newPhase;
}

void InitBaseSignal::copyPids(const InitBaseSignal* other)
{
    if (other == nullptr || other == this) {
        return;
    }
    pidMap = other->pidMap;
    distributionList = other->distributionList;
}

void InitBaseSignal::registerProcess(const std::string& name, int32_t pid)
{
    setPid(name, pid);
    distributionList[name] = pid;
}

// A name entered only here can be looked up but gets no turn in a phase, since the sending methods
// walk distributionList.
void InitBaseSignal::setPid(const std::string& name, int32_t pid)
{
    pidMap[name] = pid;
}

void InitBaseSignal::removeProcess(int32_t pid)
{
    for (auto entry = distributionList.begin(); entry != distributionList.end(); ++entry) {
        if (entry->second == pid) {
            // The erase invalidates the iterator, so the loop must end here. Another name with the
            // same pid stays in the list.
            distributionList.erase(entry);
            return;
        }
    }
}

void InitBaseSignal::mergePids(const PidMap& names)
{
    pidMap.insert(names.begin(), names.end());
}

int32_t InitBaseSignal::getPid(const std::string& name, bool quiet) const
{
    const auto found = pidMap.find(name);
    if (found != pidMap.end()) {
        return found->second;
    }
    if (quiet) {
        return -1;
    }
    const std::string text = "InitSignal::getPid(\"" + name + "\") FAILED. No such process name in InitSignal.";
    PANIC(text.c_str());
    return 0;
}

int32_t InitBaseSignal::lookupPid(const std::string& name) const
{
    const auto found = pidMap.find(name);
    return found != pidMap.end() ? found->second : 0;
}

void InitBaseSignal::insertSubPhase(int32_t subPhase)
{
    insertedSubPhases.push_back(subPhase);
}

void InitBaseSignal::sendStart(int32_t newPhase)
{
    TRACE_FLOW(sendStartScope);
    if (newPhase <= LAST_MAIN_PHASE) {
        TRACE_STREAM(sendStartScope, 1, prefix() << "strt PHASE: --- " << newPhase << " --- ");
    } else {
        TRACE_STREAM(sendStartScope, 1, prefix() << "strt      SUB-PHASE: --- " << newPhase << " --- ");
    }
    setPhase(newPhase);
    const int32_t self = OSUtil::GetCurrentPid();
    const std::string ownBlock = hex(OSUtil::GetCurrentBlock());
    int32_t receiver = self;
    if (!distributionList.empty()) {
        // Set only when the signal really goes round; with an empty list it stays as it was and
        // the signal goes straight into the caller's own queue.
        initialiser = self;
        const auto& first = *distributionList.begin();
        receiver = first.second;
        TRACE_STREAM(sendStartScope, 1,
                     prefix() << "send " << kindName() << " to " << first.first << " 0x" << hex(receiver)
                              << " (block=0x" << ownBlock << ")");
    } else {
        TRACE_STREAM(sendStartScope, 1,
                     prefix() << "send " << kindName() << " back to initialiser 0x" << hex(self) << " (block=0x"
                              << ownBlock << ")");
    }
    // Stored before the send, since afterwards the receiver may already be passing the signal on
    // and writing this field itself.
    lastReceiver = receiver;
    OSUtil::Send(this, receiver);
}

void InitBaseSignal::sendNext()
{
    TRACE_FLOW(sendNextScope);
    // Without a started round there is no next process to find, so the signal is answered instead
    // of forwarded.
    if (initialiser == 0) {
        OSUtil::Reply(this);
        return;
    }
    const int32_t self = OSUtil::GetCurrentPid();
    auto next = distributionList.begin();
    // Finds the caller's own entry; the one behind it is next. With A=10, B=20 and C=30, pid 20
    // sends to C, while pid 30 reaches the end and returns the signal to the initialiser. A caller
    // that is not in the list reaches the end as well.
    while (next != distributionList.end() && next->second != self) {
        ++next;
    }
    if (next != distributionList.end()) {
        ++next;
    }
    int32_t receiver;
    if (next != distributionList.end()) {
        receiver = next->second;
        TRACE_STREAM(sendNextScope, 1, prefix() << "send " << kindName() << " to " << next->first << " 0x" << hex(receiver));
    } else {
        receiver = initialiser;
        TRACE_STREAM(sendNextScope, 1, prefix() << "send " << kindName() << " back to initialiser 0x" << hex(receiver));
        // Ends the round; receiver already holds the pid, so the send below still finds its
        // target.
        initialiser = 0;
    }
    consolePrintf("%s(%d) send to %s (%d)\n", prefix(), static_cast<int>(phase), OSUtil::GetProcessName(receiver).c_str(),
                  static_cast<int>(receiver));
    lastReceiver = receiver;
    OSUtil::Send(this, receiver);
}

void InitBaseSignal::dumpProcesses() const
{
    TRACE_FORCE_STREAM("===============================");
    TRACE_FORCE_STREAM(" block ID: " << OSUtil::GetCurrentBlock());
    TRACE_FORCE_STREAM(" process             PID");
    TRACE_FORCE_STREAM("-------------------------------");
    TRACE_FORCE_STREAM("===============================");
    for (const auto& [name, pid] : distributionList) {
        // Pads the name with dots to 20 characters and the pid with zeros to 8 digits: Abc with
        // pid 31 gives Abc, 17 dots, then .0x0000001f.
        TRACE_FORCE_STREAM(" " << std::left << std::setfill('.') << std::setw(20) << name << ".0x" << std::right
                               << std::setfill('0') << std::setw(8) << std::hex << static_cast<uint32_t>(pid));
    }
}

void InitBaseSignal::setPhaseTimeout(uint32_t milliseconds)
{
    phaseTimeoutMs = milliseconds;
}

uint32_t InitBaseSignal::getPhaseTimeout()
{
    return phaseTimeoutMs;
}

void InitBaseSignal::runPhase(int32_t runningPhase, InitBaseSignal*& signal)
{
    TRACE_FLOW(sendNextScope);
    // Once sent, the signal belongs to the processes of the phase; what is needed of it is taken first.
    const int filter[] = {1, static_cast<int>(signal->getType().getClassId())};
    const bool initKind = signal->isInit();
    const std::string kind = signal->kindName();
    signal->sendStart(runningPhase);
    // A process halted at a breakpoint would use up the time limit, hence the unlimited wait under
    // a debugger.
    const int32_t timeout =
        OSUtil::IsDebuggerConnected() ? OSUtil::RECEIVE_WAIT_FOREVER : static_cast<int32_t>(getPhaseTimeout());
    InitBaseSignal* received = signalCast<InitBaseSignal>(OSUtil::Receive(filter, timeout));
    if (received == nullptr) {
        // Another process may hold the signal now, so only the atomic lastReceiver is read from
        // it; the kind was copied before the send.
        const std::string text = kind + " timeout. LastReceiver: " + OSUtil::GetProcessName(signal->lastReceiver);
        PANIC(text.c_str());
        return;
    }
    signal = received;
    // 0 stands for an empty queue, which is why a queued sub-phase must not be 0.
    int32_t subPhase = 0;
    if (!signal->insertedSubPhases.empty()) {
        subPhase = signal->insertedSubPhases.front();
        signal->insertedSubPhases.pop_front();
    }
    if (subPhase == 0) {
        return;
    }
    TRACE_STREAM(sendNextScope, 1, (initKind ? "INIT" : "DEINIT") << ": ---- Sub-Phase inserted subPhase=" << subPhase);
    // The recursion drains the queue one entry per call. If phase 2 leaves 1001 and 1002 queued,
    // both run before the caller gets to phase 3, and a sub-phase queued during 1001 runs after
    // 1002.
    runPhase(subPhase, signal);
}
