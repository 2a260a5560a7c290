#pragma once

#include "Mutex.h"
#include "Rational.h"
#include "TraceSignalSlot.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class FPGADriver;
class ListSignal;
class RawDataItem;
class TracePointBase;

// The trace-signal probe of a block: modules publish trace points (named readers of one value); the
// probe keeps numbered TP signals, each with its own sampling time, and samples the trace point assigned
// to each into raw-data points once per tick of its owner. Assignments come from the debug shell.
//
// Any thread may call it (the owner's tick, shell commands, the raw-data listings, start code adding
// points): one lock guards the points and the signals, and points are made under it; data leaves the
// probe only in signals, sent after the lock is released.
class TraceSignalProbe
{
public:
    // A copy of what a found point is.
    struct FoundPoint
    {
        std::string name;
        int32_t index = 0;
        // The variable it reads, when it reads one.
        const void* address = nullptr;
    };

    // The calling block's probe, made (unconfigured) on first use.
    static TraceSignalProbe* instance();
    // Deletes the calling block's probe with its points, if it has one.
    static void destroyInstance();

    ~TraceSignalProbe();
    TraceSignalProbe(const TraceSignalProbe&) = delete;
    TraceSignalProbe& operator=(const TraceSignalProbe&) = delete;

    // Receivers of the descriptions (also the points' forward process) and of the points, tick in ms,
    // the FPGA window the FPGA points read in, the first TP signal number and the accumulator step.
    void configure(int32_t infoReceiver, int32_t pointReceiver, const Rational& tick, uint32_t fpgaBase,
                   uint32_t fpgaSize, int32_t firstSignalNumber, int32_t step);
    // count consecutive TP signals sampled every timeMs (rounded to ticks, at least 1); configured only.
    void defineSignals(int32_t count, int32_t timeMs);

    // Takes the point, gives it the next index and appends it.
    void addTracePoint(TracePointBase* point);
    void addInt32TracePoint(const std::string& prefix, const std::string& name, const int32_t* address,
                            const Rational& scale = Rational(1), const std::string& unit = "");
    void addDoubleTracePoint(const std::string& prefix, const std::string& name, const double* address,
                             const Rational& scale = Rational(1), const std::string& unit = "");
    // Removes (and deletes) the points that read the variable at address, its owner going away; the
    // signals they were assigned to become free.
    void removeTracePoints(const void* address);
    bool findTracePoint(const std::string& name, FoundPoint& point) const;

    // Assigns the point of that index to the signal; false (nothing changed) when either is unknown.
    bool assign(int32_t signalNumber, int32_t index);
    // Frees that signal, or every signal for 0.
    void clear(int32_t signalNumber);
    // Once per tick of the owner: at most one point signal with the points that are due.
    void sample();

    // The lines of the listings "TPINFOS" and "TPLIST".
    void listTracePoints(ListSignal& list) const;
    void listConfig(ListSignal& list) const;
    // The shell's "TPInfo" and "TPList" trace lines.
    void traceTracePoints() const;
    void traceConfig() const;

    // Makes an FPGA point of 16 or 32 bits at offset in the window, as the shell commands do: named
    // after the offset text (and the mask text unless the mask is all ones), added and assigned to the
    // signal. An offset whose register does not lie wholly in the window makes nothing (false).
    bool addFpgaTracePoint(int32_t signalNumber, uint32_t offset, const std::string& offsetText, uint32_t mask,
                           const std::string& maskText, bool wide, int32_t shift, const Rational& scale);

private:
    TraceSignalProbe() = default;

    // Sends the "RAWD:SIG:~SOURCE" switches of every signal to the block's parser.
    void sendSourceSwitches(bool on) const;
    void announceAssigned(uint16_t number, const TraceSignalSlot& slot) const;
    std::string intervalText(int32_t ticks) const REQUIRES(mutex);
    // A slot gets a point where it had none: the steps of the ticks it stood idle are added to its
    // accumulator, and the ticks sample it from now on.
    void markAssigned(uint16_t number, TraceSignalSlot& slot) REQUIRES(mutex);
    // A slot has nothing assigned any more (or is defined again): the ticks leave it.
    void markIdle(uint16_t number, TraceSignalSlot& slot) REQUIRES(mutex);

    mutable Mutex mutex;
    Rational tick GUARDED_BY(mutex) = Rational(-1);
    Rational step GUARDED_BY(mutex) = Rational(1);
    int32_t nextSignalNumber GUARDED_BY(mutex) = 0;
    int32_t tracePointCount GUARDED_BY(mutex) = 0;
    int32_t pointReceiver GUARDED_BY(mutex) = -1;
    int32_t infoReceiver GUARDED_BY(mutex) = -1;
    int32_t parserPid GUARDED_BY(mutex) = -1;
    uint32_t fpgaBase GUARDED_BY(mutex) = 0;
    uint32_t fpgaSize GUARDED_BY(mutex) = 0;
    FPGADriver* fpga GUARDED_BY(mutex) = nullptr;
    std::vector<TracePointBase*> tracePoints GUARDED_BY(mutex);
    std::map<uint16_t, TraceSignalSlot> signals GUARDED_BY(mutex);
    // The slots that have a point assigned, by number: the only ones a tick walks.
    std::vector<std::pair<uint16_t, TraceSignalSlot*>> assignedSlots GUARDED_BY(mutex);
    // The ticks sampled so far.
    uint64_t sampledTicks GUARDED_BY(mutex) = 0;
    // The points of the tick being sampled; only sample uses it.
    std::vector<RawDataItem*> duePoints GUARDED_BY(mutex);
};
