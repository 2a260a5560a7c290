#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "AppProcess.h"
#include "TokenSenderQueue.h"

class AnaChannelSignal;
class DiagBuffer;
class EventSignal;
class GPFunctionSignal;
class TotabSignal;
class VeltoGenericNetSig;

// The analysis handshake between the modules on the bus: driven by the internal events of the system
// state machines and by the Mocca messages of the other modules (through the analysis-channel router),
// it goes through the phases of an analysis (start requests, ready, main list completed, module done,
// abort and its decision) and ends each phase only when every module has sent its message for it. It
// talks to the run timer about stamps and the analysis, to the parameter handler about the parameter
// context and reports progress as triggers. One per block; its handlers run on its own thread.
class MoccaMessageHandler : public AppProcess
{
public:
    enum State : int32_t
    {
        IDLE = 0,
        PSTR = 1,
        PEND = 2,
        ANA = 3,
        RANA = 4,
        ABRT = 5,
        WRDY = 6,
    };

    // The module-like flag would choose flash storage for the analysis history; the diagnosis keeps
    // every buffer in memory.
    explicit MoccaMessageHandler(bool moduleLike);
    ~MoccaMessageHandler() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;

    static const char* stateName(int32_t state);

    // The analysis counter, for reading from any thread.
    uint32_t getAnalysisCounter() const { return analysisCounter; }

private:
    void handleEvent(EventSignal* signal);
    void handleMessage(const AnaChannelSignal& message);
    void handleNetwork(VeltoGenericNetSig* signal);
    void handleCommand(TotabSignal* signal);
    void handleRemoteStart();
    void handleFunction(GPFunctionSignal* signal);

    void start(bool single);
    void analysisBegin();
    void startMainList();
    void mainListEnded(int32_t result);
    void mainListEnd();
    void analysisDone();
    void abort();
    void abortDone();
    void receivedStartRequest(uint16_t type, int32_t time, uint16_t stamp);
    void receivedRemoteStart(int32_t time, uint16_t stamp);
    void receivedAbort();
    void deviceGone(const char* info);
    void refuseRemoteStart();

    void enter(State next);
    void countMessage();
    void incrementMessageCounter();
    void phaseComplete();

    void send(uint16_t type, int32_t value = 0, uint16_t extra = 0);
    void stateEntry(const char* source, const char* info);
    void historyEntry(int32_t type, int32_t value);
    void trigger(int32_t number);
    void toMoccaProcess(int32_t event);
    void toRunTimer(SigBase* signal);
    void clock(bool startIt, int32_t kind);
    void abortFlag(bool aborting);

    // Asks the run timer for a new stamp; answers it and sets the master time.
    uint16_t createStamp();
    void adoptStamp(uint16_t stamp, int32_t time, bool quiet);
    void clearStamp(uint16_t reason, bool logged);
    void push(const char* source, uint16_t stamp);
    void pop();

    int32_t routerPid = -1;
    int32_t runTimerPid = -1;
    int32_t miscBasePid = -1;
    int32_t parameterHandlerPid = -1;
    int32_t moccaProcessPid = -1;
    int32_t eventControllerPid = -1;

    int32_t mainList = -2;
    TokenSenderQueue tokenSenders;
    State state = IDLE;
    int32_t modules = 1;
    int32_t counter = 0;
    bool single = false;
    int32_t earlyReady = 0;
    // Abort decisions of other modules that came before this module entered its abort.
    int32_t earlyAbortDecisions = 0;
    int32_t masterTime = 0;
    int64_t lastClearTime = 0;
    bool aborting = false;
    std::atomic<uint32_t> analysisCounter{0};
    std::unique_ptr<DiagBuffer> history;
    std::unique_ptr<DiagBuffer> stateLog;
    std::unique_ptr<DiagBuffer> networkLog;
};
