#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>

#include "AppProcess.h"
#include "Mutex.h"

class DiagBuffer;
class DiagCounter;
class EventSignal;
class GPInfoSignal;
class IntervalTimer;
class TimeOverSignal;
class TotabSignal;
class WaitFProcess;

// The housekeeping process "DynamicMiscMain" of every dynamic core with a core main. It answers the
// core's general commands (readiness of the module and of its controllers, the status summary, the
// pre-run, run and post-run program selectors, test mode, test errors and events, product type queries,
// the maintenance log, the board temperature), waits for controllers to become ready, keeps the core's
// general diagnostic records (abort codes, board temperature, operating time, maintenance log and the
// five logs of the command protocol) and reacts to internal events of the event controller and to the
// abort phases. One per block, found through a per-block map.
//
// Its handlers run on its own thread. The command protocol's log hook and the wait condition run on
// other threads: they find the block's instance in the locked map and only enter a log line or read the
// waited-for set, which is locked with the not-ready set.
class DynamicMiscMain : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    // The file on the FLASH drive, outside the core's folder, whose presence puts a module-like core into
    // test mode at its next start.
    static constexpr const char* TEST_MODE_FILE = "Testmode.txt";
    // The longest "~srdy?" waits for the event controller's answer.
    static constexpr uint32_t FILTER_QUERY_TIMEOUT_MS = 1000;

    // serial: the core's own serial number (a type-6 core whose serial begins with "ZZZZ" runs in test
    // mode).
    DynamicMiscMain(int32_t coreType, const std::string& serial);
    ~DynamicMiscMain() override;

    void onThreadStart() override;
    void onThreadEnd() override;
    void sigHandler(SigBase* signal) override;
    void DefaultAbortHandler(AbortSignal* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

    // The command protocol's log hook: enters line into the calling block's buffer named tag ("COM0" to
    // "COM4"); other tags and blocks without an instance are ignored.
    static void logLine(const char* tag, const std::string& line);
    // The wait condition: 1 when the calling block's waited-for set is empty.
    static int32_t isWaitingForController();
    // The board temperature of the module's cores, one source for the whole program and a second
    // registration fatal: registered once, by the robot module's INIT phase 1 or, where no robot runs
    // (or before it), by the first module core; every later call, a restarted core's included, keeps it.
    static void registerModuleBoardTemperature();
    static constexpr double ROBOT_BOARD_TEMPERATURE = 24.71;

    bool isTestMode() const { return testMode; }
    // The record of that name ("ABRT", "MTNC", "COM0" to "COM4", "BTMS", "BTML"); null while it does not
    // exist.
    const DiagBuffer* getBuffer(const std::string& name) const;
    const DiagCounter* getOperatingTime() const { return operatingTime.get(); }
    WaitFProcess* getWaitProcess() const { return waitProcess.get(); }

private:
    // The records, in the order of their handles.
    enum Record
    {
        ABORT_CODES,
        MAINTENANCE,
        COM0,
        COM1,
        COM2,
        COM3,
        COM4,
        TEMPERATURE_SHORT,
        TEMPERATURE_LONG,
        RECORD_COUNT
    };

    // A sequencer program chosen for one selector ("-600", "-610", "-620").
    struct Program
    {
        int32_t number;
        std::string text;
    };
    enum ProgramKind
    {
        PRE_RUN,
        RUN,
        POST_RUN,
        PROGRAM_COUNT
    };

    // A "~srdy?" waiting for the event controller's answer; its time-out timer carries the cookie.
    struct FilterQuery
    {
        TotabSignal* command;
        uint32_t cookie;
    };

    // ---- DynamicMiscMain.cpp: lifecycle, events, ticks ----
    // INIT phase 1: "REMC", and "~TESTPAR1" in test mode, go to the block's parameter handler.
    void registerParameters(const InitSignal& signal);
    void registerCommands();
    void createRecords();
    void handleEvent(EventSignal* signal);
    void tick();
    static Program defaultProgram(ProgramKind kind);
    // Every program back to its default, each selector to its own name.
    void resetPrograms();
    // Stores the program and points the sequencer's selector of its kind at the program's list.
    void selectProgram(ProgramKind kind, const Program& program);
    // round(temperature x 10), round(x) being floor(x + 0.5).
    static int32_t boardTemperatureTenths();
    void enterRecord(Record record, int32_t value);

    // ---- DynamicMiscMainCommands.cpp: the commands ----
    void handleCommand(TotabSignal* signal);
    // Answers false for a token this process does not take.
    bool runCommand(TotabSignal* signal);
    void setProgram(ProgramKind kind, TotabSignal* signal);
    void controllerReady(TotabSignal* signal);
    void waitForControllers(TotabSignal* signal);
    // Answers false when the command is held until the event controller's answer.
    bool queryStatus(TotabSignal* signal);
    void answerStatus(TotabSignal* answer);
    void queryFilters(TotabSignal* signal);
    void answerFilters(GPInfoSignal* answer);
    void filterQueryTimedOut(uint32_t cookie);
    void setTestMode(TotabSignal* signal);
    void queryTestMode(TotabSignal* signal);
    void queryNotReadyWords(TotabSignal* signal);
    void queryNotReadyNames(TotabSignal* signal);
    void removeController(int32_t controller);

    const int32_t coreType;
    const bool moduleLike;
    const std::string serial;

    // Guards the two controller sets against the wait condition's reads.
    mutable Mutex setsMutex;
    std::set<int32_t> notReady GUARDED_BY(setsMutex);
    std::set<int32_t> waitedFor GUARDED_BY(setsMutex);

    bool aborting = false;
    std::unique_ptr<WaitFProcess> waitProcess;
    std::unique_ptr<DiagBuffer> records[RECORD_COUNT];
    std::unique_ptr<DiagCounter> operatingTime;
    IntervalTimer* timer = nullptr;
    TotabSignal* parsedStatusQuery = nullptr;
    int32_t eventControllerPid = -1;
    int32_t parserPid = -1;
    std::deque<TotabSignal*> pendingStatus;
    std::deque<FilterQuery> pendingFilters;
    uint32_t lastFilterCookie = 0;
    // The handle of the event controller's condition set "NrdyConds"; 0 until INIT phase 4.
    int32_t notReadyConditions = 0;
    bool testMode = false;
    int32_t testParameter = 42;
    uint16_t tickCount = 0;
    // Whether the core has a board temperature, asked in INIT phase 2.
    bool boardTemperature = false;
    Program programs[PROGRAM_COUNT];
};
