#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "SigBase.h"

// The signal that carries a core's processes through the phases of its start (InitSignal) or its stop
// (DeInitSignal). The core manager sets a phase and sends the signal to the first registered process;
// every process does its work for the phase and passes the signal on with sendNext, in ascending byte
// order of the process names; the last one sends it back to the manager. The same object maps the
// registered names to pids, so that processes find each other during the start without hunting.
//
// The signal has no lock: only the process that holds it (the last one it was sent to) touches it;
// the last receiver alone is read by the waiting core manager to name the process that kept it.
// It travels by reference only; its stream holds the signal header alone.
class InitBaseSignal : public SigBase {
    TYPED_OBJECT(InitBaseSignal)

public:
    typedef std::map<std::string, int32_t> PidMap;

    // The phases that the core manager runs for the start and for the stop.
    static constexpr int32_t FIRST_PHASE = 1;
    static constexpr int32_t LAST_PHASE = 6;
    // Phase numbers above this one are sub-phases (only their start trace differs).
    static constexpr int32_t LAST_MAIN_PHASE = 1000;
    // The program-wide phase time-out at start, in milliseconds.
    static constexpr uint32_t DEFAULT_PHASE_TIMEOUT_MS = 300000;

    virtual void setPhase(int32_t phase);
    // Unless other is this signal: the pid map and the distribution list become copies of the other's.
    virtual void copyPids(const InitBaseSignal* other);

    // The name into the pid map and into the distribution list (an entry of that name gets the new pid).
    void registerProcess(const std::string& name, int32_t pid);
    // The name into the pid map only (created or overwritten).
    void setPid(const std::string& name, int32_t pid);
    // Removes the first entry of the distribution list, in name order, that holds pid; the pid map keeps it.
    void removeProcess(int32_t pid);
    // Adds every entry of names whose name is not in the pid map yet.
    void mergePids(const PidMap& names);
    // The pid of the name; an unknown name answers -1 when quiet, else panics (and answers 0 should the
    // panic return).
    int32_t getPid(const std::string& name, bool quiet = false) const;
    // The pid of the name, or 0 when it is not there.
    int32_t lookupPid(const std::string& name) const;

    int32_t getPhase() const { return phase; }
    int32_t getBlock() const { return block; }
    void setBlock(int32_t newBlock) { block = newBlock; }
    const PidMap& getPidMap() const { return pidMap; }
    int32_t getLastReceiver() const { return lastReceiver; }
    // Queues a (non-zero) phase to run right after the current one, first in first out.
    void insertSubPhase(int32_t subPhase);
    // Whether this is the start signal (InitSignal) rather than the stop signal.
    bool isInit() const { return init; }

    // Starts one phase: to the first process of the distribution list, or back to the caller when the
    // list is empty.
    void sendStart(int32_t newPhase);
    // Passes the signal on from the calling process to the next one in name order, or back to the
    // process that started the phase.
    void sendNext();
    // The distribution list as forced trace lines.
    void dumpProcesses() const;

    static void setPhaseTimeout(uint32_t milliseconds);
    static uint32_t getPhaseTimeout();

    // Runs one phase with signal and then its inserted sub-phases, in the calling process: sends the
    // signal out and waits (phase time-out; without limit under a debugger) for the signal to come back,
    // other signals staying queued. On success signal is the signal received.
    static void runPhase(int32_t phase, InitBaseSignal*& signal);
    // runPhase with the signal pointer of a derived class; on success it points to the signal received.
    template <class Signal>
    static void runPhaseOf(int32_t phase, Signal*& signal)
    {
        InitBaseSignal* running = signal;
        runPhase(phase, running);
        signal = static_cast<Signal*>(running);
    }
    // runPhaseOf for the phases FIRST_PHASE to LAST_PHASE in turn.
    template <class Signal>
    static void runPhasesOf(Signal*& signal)
    {
        for (int32_t phase = FIRST_PHASE; phase <= LAST_PHASE; ++phase) {
            runPhaseOf(phase, signal);
        }
    }

protected:
    InitBaseSignal(int32_t block, int32_t phase, bool init);

private:
    // "INIT: " or "DINI: ".
    const char* prefix() const;
    // "InitSignal" or "DeInitSignal".
    const char* kindName() const;
    // Traces the step and the console line, then sends the signal to receiver.
    void sendTo(int32_t receiver);

    // Read by the core manager when a phase times out, while another process holds the signal.
    std::atomic<int32_t> lastReceiver;
    int32_t initialiser;
    int32_t phase;
    PidMap pidMap;
    PidMap distributionList;
    std::deque<int32_t> insertedSubPhases;
    bool init;
    int32_t block;
};
