#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AppProcess.h"
#include "Mutex.h"

class ChildFinalized;
class CosyEndSignal;
class DiagBuffer;
class IntervalTimer;
class RunChildSignal;
class TimeOverSignal;
class CosyListSignal;
class EndElmt;
class ListElement;
class StartInternalSignal;

// One sequencer list: an array of elements (ERROR first, END last) that the list runs one after the
// other in its own process, the process named after the list. The manager makes the list, adds its
// elements and reads its texts from its own thread; the list's lock keeps those apart from the run,
// which lets go of it while it pauses.
class CosyList : public AppProcess
{
public:
    enum State : int32_t
    {
        READY = 0,
        STARTED = 1,
        DELETING = 2,
        DEAD = 3,
    };
    static constexpr uint8_t PRIORITY = 19;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr int32_t REPLY_RUNNING = 904;
    static constexpr int32_t REPLY_NOT_ADDED = 910;
    static constexpr int32_t REPLY_NOT_STARTABLE = 999;
    // An IF, IFN or REPT block is still open at the start.
    static constexpr int32_t REPLY_BLOCK_OPEN = 914;
    // An ELSE, FI, ERPT or POP without its opening element.
    static constexpr int32_t REPLY_NO_IF_FOR_ELSE = 915;
    static constexpr int32_t REPLY_NO_IF_FOR_FI = 916;
    static constexpr int32_t REPLY_NO_REPT = 917;
    static constexpr int32_t REPLY_NO_PUSH = 918;
    // The code of the innermost open block, in the high byte of an element's nesting word.
    static constexpr int32_t BLOCK_IF = 0x01000000;
    static constexpr int32_t BLOCK_IFN = 0x02000000;
    static constexpr int32_t BLOCK_REPT = 0x03000000;
    // The time-out of the whole list: its timer's user value and the error event it raises.
    static constexpr uint32_t TIMEOUT_COOKIE = 0x88800888u;
    static constexpr int32_t ERROR_TIMEOUT = 308;
    // A time-out below 100 ms runs as one tick.
    static constexpr uint32_t SHORTEST_TIMEOUT_MS = 107;

    // syncManager: the block's sync manager, which the list's waits for syncs go to (0: none);
    // sequenceDiag: the manager's sequence buffer (may be null), not owned.
    CosyList(const std::string& name, const std::string& description, int32_t slot, int32_t syncManager,
             DiagBuffer* sequenceDiag);
    ~CosyList() override;

    void sigHandler(SigBase* signal) override;

    // Manager side. addElement takes the element on 0 (910 while the list is started).
    int32_t addElement(std::unique_ptr<ListElement>& element);
    // The elements without ERROR and END.
    int32_t elementCount() const;
    bool isUserDefined() const { return name.empty() || name[0] != '-'; }
    bool isStarted() const;
    bool runsUnderAnalysis() const;
    int32_t getSlot() const { return slot; }
    const std::string& getName() const { return name; }
    const std::string& getDescription() const { return description; }
    std::string statusText() const;
    // The names of the child lists running for the list, "none" without.
    std::string childText() const;
    std::string dumpText() const;
    // The text of the current element.
    std::string currentElementText() const;
    // The element lines between ERROR and END.
    std::vector<std::string> elementLines() const;
    // Asks the block's clock manager for the time of the list's clock; the answer goes to the caller.
    void requestClockTime() const;

    // Element side (the list's own thread, which holds the list's lock while its elements run).
    void halt(int32_t newState, CosyListSignal* carried);
    bool runsElements() const { return state == STARTED; }
    int32_t getAnalysisStamp() const { return analysisStamp; }
    bool hasRunningChildren() const { return !childLists.empty(); }
    void setFailedIndex(int32_t index) { failedIndex = index; }
    // The element that aborted the list; none when no element did.
    const ListElement* failedElement() const;
    // Sends the sync with the list's analysis stamp.
    void sendEndSync(int32_t sync) const;
    // Parks a wait for one of the syncs at the sync manager (consuming it unless consumeMode is 0);
    // the answer goes to the current element.
    void awaitSyncs(const std::vector<int32_t>& syncs, uint8_t consumeMode = 1);
    // Asks the sync manager whether one of the syncs is there; its answer goes to the current element.
    void checkSyncs(const std::vector<int32_t>& syncs) const;
    // The next run id, as a start gives it.
    void advanceRunId() { runId = (runId + 1) % 100; }
    // The value stack of the PUSH and POP elements; pop answers an empty text on an empty stack.
    void push(const std::string& value);
    std::string pop();
    // Enters the text into the manager's sequence buffer.
    void logSequence(const std::string& text) const;
    // Sleeps ms milliseconds without the list's lock, so that the manager's reads of the list do not
    // wait for the pause. A point where the list may be ended.
    void pause(uint32_t ms);
    // A sync number of this run of this list.
    int32_t privateSync() const { return 70000 + runId * 100 + slot; }
    // Arms the list's time-out (hundredths of a second; 0 disarms it); false, and nothing armed, for a
    // time the timer cannot hold.
    bool setTimeout(int64_t hundredths);
    // Whether the list's time-out timer can hold the time (hundredths of a second).
    static bool timeoutFits(int64_t hundredths);
    // The list's own clock: its process id + 0x30000, started with every run.
    int32_t getClockId() const { return clockId; }
    // Asks the block's clock manager to answer the list when the clock reaches the time (hundredths;
    // relative to the clock's time unless absolute) and then to send the sync (0: none); the answer goes
    // to the current element.
    void clockRequest(int32_t time, int32_t clock, bool absolute, int32_t sync) const;

private:
    int32_t putIntoOperation(int32_t endSync, int32_t stamp, CosyEndSignal* finishSignal);
    int32_t start();
    // The run loop: executes elements until one waits or the list halts.
    void runElements();
    void onStartInternal(StartInternalSignal* signal);
    void onRunChild(RunChildSignal* signal);
    void onChildFinalized(ChildFinalized* signal);
    // Links a block element to its partner; 0 or the code of the refusal.
    int32_t linkBlock(ListElement& element, int32_t n);
    // The unlinked element below index n with the token and nesting; 0 when none.
    int32_t findUnlinked(int32_t n, int32_t token, int32_t nesting) const;
    // Leaves the innermost open block opened at index opening.
    void closeBlock(int32_t opening);
    ListElement& current() const { return *elements[static_cast<size_t>(currentIndex)]; }
    void onTimeOver(TimeOverSignal* signal);
    void killTimeout();
    EndElmt& endElement() const;
    std::string statusTextLocked() const;
    std::string childTextLocked() const;

    mutable Mutex lock;
    // The run's hold of lock while the list handles a signal.
    MutexLock<Mutex>* runLock = nullptr;
    int32_t state = READY;
    const std::string name;
    const std::string description;
    const int32_t slot;
    // The CRC-16 of the name, shown in the status. Names can share it ("405" and "800"), so the list's
    // waits for syncs are its process's: their consumer is the list's pid.
    const uint16_t consumerId;
    const int32_t syncManager;
    int32_t runId = 0;
    int32_t analysisStamp = 0;
    int32_t previousIndex = 1;
    int32_t currentIndex = 1;
    int32_t failedIndex = 0;
    int32_t clockId = 0;
    std::vector<std::unique_ptr<ListElement>> elements;
    std::set<std::string> childLists;
    int32_t blockDepth = 0;
    int32_t blockCode = 0;
    std::vector<std::string> valueStack;
    IntervalTimer* timeoutTimer = nullptr;
    DiagBuffer* const sequenceDiag;
};
