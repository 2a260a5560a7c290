/*
 * Dispatches the process's signals by type and builds up its working parts over the INIT phases:
 * pids and parameters in phase 1, commands, records and the wait process in phase 2, the condition
 * handle in phase 4, the timer in phase 5. Events and ticks then write to the records and steer
 * the wait and the program selectors. What other threads may reach is held under two locks, the
 * instance map's and the controller sets'. Parts that do not exist yet, or not on this kind of
 * core, are null, and the handlers check for that.
 */
#include "DynamicMiscMain.h"

#include "AbortSignal.h"
#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "BoardTemperature.h"
#include "CommandHandler.h"
#include "Cosy.h"
#include "CuEventSignal.h"
#include "DeInitSignal.h"
#include "DiagBuffer.h"
#include "DiagCounter.h"
#include "EventController.h"
#include "EventSignal.h"
#include "FileSystem.h"
#include "GPInfoSignal.h"
#include "InitSignal.h"
#include "MiscMainCommandTable.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilHunt.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "ParameterRegistrationSignals.h"
#include "Parser.h"
#include "ParserSignal.h"
#include "TavokEventRegSig.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceForced.h"
#include "USBDriveService.h"
#include "UserConds.h"
#include "WaitFProcess.h"

#include <cmath>
#include <cstring>
#include <mutex>

namespace
{
TraceScope miscMainScope("EventControllerGeneric");

constexpr const char* TEST_SERIAL_PREFIX = "ZZZZ";
constexpr const char* NOT_READY_CONDITIONS = "NrdyConds";
constexpr uint32_t TICK_MS = 1000;
// Cookie 0 marks the tick. sigHandler() takes every other value for a filter query's time-out, so
// a query must not carry 0.
constexpr uint32_t TICK_COOKIE = 0;
// With a tick each 1000 ms, 300 ticks put one entry into "BTML" every five minutes, against one a
// second in "BTMS".
constexpr uint16_t TICKS_PER_LONG_ENTRY = 300;
constexpr int32_t OPERATING_TIME_HISTORY = 10;

// The wait for controllers: pending trigger, done trigger, time-out error, time-outs in ticks.
constexpr int32_t TRIGGER_WAIT_PENDING = 247;
constexpr int32_t TRIGGER_WAIT_DONE = 246;
constexpr int32_t ERROR_WAIT_TIMEOUT = 72;

constexpr int32_t TRIGGER_ABORT_DONE = 92;

// Internal events of the system state machines.
constexpr int32_t EVENT_RESET_PROGRAMS = 2;
constexpr int32_t EVENT_START_WAIT = 6;
constexpr int32_t EVENT_SNAPSHOT_NOT_READY = 23;
constexpr int32_t EVENT_ABORT_REQUEST = 40;
constexpr int32_t EVENT_ABORT_TIMEOUT = 52;

// Abort codes of "ABRT".
constexpr int32_t ABORT_CODE_REQUEST = 120;
constexpr int32_t ABORT_CODE_REQUEST_SENT = 121;
constexpr int32_t ABORT_CODE_DONE = 122;
constexpr int32_t ABORT_CODE_TIMEOUT = 123;

// A null firstEntry leaves the new record empty.
struct RecordDefinition
{
    const char* name;
    const char* format;
    const char* firstEntry;
};

// By the order of DynamicMiscMain::Record.
const RecordDefinition recordDefinitions[] = {
    {"ABRT", "%d", nullptr},
    {"MTNC", "%s", nullptr},
    {"COM0", "%s", "Tavok Controllers"},
    {"COM1", "%s", "Tavok Modules"},
    {"COM2", "%s", "Tavok Sockets"},
    {"COM3", "%s", "Tavok Config Changes"},
    {"COM4", "%s", "Tavok Errors"},
    {"BTMS", "%d", nullptr},
    {"BTML", "%d", nullptr},
};

// Both tables are indexed by DynamicMiscMain::ProgramKind and must keep its order.
const char* const programSelectors[] = {"-600", "-610", "-620"};
const int32_t programDefaults[] = {-600, -610, -620};

// The instances by block. The log hook and the wait condition reach them from other threads; an
// instance is in the map from its thread's start to its end, and its records are made and deleted under
// the same lock.
struct Instances
{
    // Where both locks are needed, this one is taken before the instance's setsMutex; the reverse
    // order could deadlock with isWaitingForController(). It stays held for as long as a pointer
    // from the map is in use.
    Mutex mutex;
    BlockMap<DynamicMiscMain*> byBlock GUARDED_BY(mutex);
};

Instances& instances()
{
    static Instances all;
    return all;
}
}  // namespace

// 24.71 gives floor(247.1 + 0.5) = 247. Halves go up for negative values too: -0.25 gives
// floor(-2.5 + 0.5) = -2.
int32_t DynamicMiscMain::boardTemperatureTenths()
{
    return static_cast<int32_t>(std::floor(BoardTemperature::getTemperature() * 10.0 + 0.5));
}

void DynamicMiscMain::registerModuleBoardTemperature()
{
    static std::once_flag registered;
    std::call_once(registered, [] { BoardTemperature::registerSource([] { return ROBOT_BOARD_TEMPERATURE; }); });
}

// Types 4 and 7 count as module-like: they read test mode from the flash file and get the
// maintenance record and its command. The records and the wait process are made only in INIT phase
// 2.
DynamicMiscMain::DynamicMiscMain(int32_t coreType, const std::string& serial)
    : AppProcess("DynamicMiscMain", PRIORITY, STACK_SIZE, 1),
      coreType(coreType),
      moduleLike(coreType == 4 || coreType == 7),
      serial(serial)
{
}

// The thread is killed and waited for before anything is released, so no handler works on members
// that are going away. This cannot be left to the base destructor, which runs after the members
// are destroyed. The wait process goes next, because its condition reads waitedFor.
DynamicMiscMain::~DynamicMiscMain()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
    waitProcess.reset();
    {
        MutexLock<Mutex> lock(instances().mutex);
        for (auto& record : records)
            record.reset();
    }
    operatingTime.reset();
    {
        MutexLock<Mutex> lock(setsMutex);
        notReady.clear();
        waitedFor.clear();
    }
    // Commands still held for an answer are owned by these queues, so they are freed here.
    for (TotabSignal* pending : pendingStatus)
        pending->free();
    pendingStatus.clear();
    for (const FilterQuery& query : pendingFilters)
        query.command->free();
    pendingFilters.clear();
}

void DynamicMiscMain::logLine(const char* tag, const std::string& line)
{
    // The length test comes before tag[3] is read and also rejects longer tags such as "COM10".
    // The digit then serves as an offset, "COM3" giving COM0 + 3, so COM0 to COM4 must stay
    // consecutive in Record.
    if (tag == nullptr || std::strlen(tag) != 4 || std::strncmp(tag, "COM", 3) != 0 || tag[3] < '0' || tag[3] > '4')
        return;
    Instances& all = instances();
    MutexLock<Mutex> lock(all.mutex);
    const int32_t block = OSUtil::GetCurrentBlock();
    if (!all.byBlock.Contains(block))
        return;
    const std::unique_ptr<DiagBuffer>& buffer = all.byBlock.Get(block)->records[COM0 + (tag[3] - '0')];
    // The instance is in the map from thread start, but its buffers are made only in INIT phase 2;
    // lines logged in between are dropped.
    if (buffer != nullptr)
        buffer->enter(nullptr, line.c_str());
}

// 1 means the wait is over. A block without an instance answers 0, so it does not pass for one
// whose controllers are all ready.
int32_t DynamicMiscMain::isWaitingForController()
{
    Instances& all = instances();
    MutexLock<Mutex> lock(all.mutex);
    const int32_t block = OSUtil::GetCurrentBlock();
    if (!all.byBlock.Contains(block))
        return 0;
    DynamicMiscMain* instance = all.byBlock.Get(block);
    MutexLock<Mutex> setsLock(instance->setsMutex);
    return instance->waitedFor.empty() ? 1 : 0;
}

const DiagBuffer* DynamicMiscMain::getBuffer(const std::string& name) const
{
    for (int record = 0; record < RECORD_COUNT; ++record)
    {
        // A known name can still give null, such as "MTNC" on a core that is not module-like.
        if (name == recordDefinitions[record].name)
            return records[record].get();
    }
    return nullptr;
}

void DynamicMiscMain::onThreadStart()
{
    AppProcess::onThreadStart();
    {
        Instances& all = instances();
        MutexLock<Mutex> lock(all.mutex);
        all.byBlock.Insert(OSUtil::GetCurrentBlock(), this);
    }
    // For the module-like cores only the file's presence counts, its content is not read. For a
    // type-6 core, compare() stops at the serial's end, so an empty or shorter serial simply does
    // not match. The result must stand before INIT phase 1, where registerParameters() reads it.
    if (moduleLike)
    {
        FILE* file = FileSystem::fopenShared(FileSystem::FLASH, TEST_MODE_FILE, "r");
        testMode = file != nullptr;
        if (file != nullptr)
            (void)FileSystem::fclose(file);
    }
    else
        testMode = coreType == 6 && serial.compare(0, 4, TEST_SERIAL_PREFIX) == 0;
    // Only the members are set here; unlike resetPrograms(), this leaves the sequencer's selectors
    // alone.
    for (int kind = 0; kind < PROGRAM_COUNT; ++kind)
        programs[kind] = defaultProgram(static_cast<ProgramKind>(kind));
}

void DynamicMiscMain::onThreadEnd()
{
    {
        Instances& all = instances();
        MutexLock<Mutex> lock(all.mutex);
        all.byBlock.Remove(OSUtil::GetBlockOfPid(GetPid()));
    }
    if (parsedStatusQuery != nullptr)
        parsedStatusQuery->free();
    parsedStatusQuery = nullptr;
    AppProcess::onThreadEnd();
}

// Ownership differs by branch: commands, GPInfoSignal answers and system signals are handed on
// unfreed, while the other branches free the signal here once they have read it.
void DynamicMiscMain::sigHandler(SigBase* signal)
{
    if (auto* command = signalCast<TotabSignal>(signal))
        handleCommand(command);
    else if (auto* event = signalCast<EventSignal>(signal))
    {
        handleEvent(event);
        signal->free();
    }
    else if (auto* closed = signalCast<CuEventSignal>(signal))
    {
        removeController(closed->getControllerId());
        signal->free();
    }
    else if (auto* parsed = signalCast<ParserSignal>(signal))
    {
        // Picks up the parsed form of the "ACT:STAT?" sent in INIT phase 5. The command is taken
        // out before the parser signal is freed and is kept until onThreadEnd(); further parser
        // signals are just freed.
        if (parsedStatusQuery == nullptr)
            parsedStatusQuery = parsed->takeTotab(0);
        signal->free();
    }
    else if (auto* expiry = signalCast<TimeOverSignal>(signal))
    {
        const uint32_t cookie = expiry->getCookie();
        signal->free();
        // An expiry that was on its way when the timer was killed ticks no more.
        if (cookie != TICK_COOKIE)
            filterQueryTimedOut(cookie);
        else if (timer != nullptr)
            tick();
    }
    else if (auto* answer = signalCast<GPInfoSignal>(signal))
        answerFilters(answer);
    else
        handleSystemSignal(signal);
}

void DynamicMiscMain::DefaultAbortHandler(AbortSignal* signal)
{
    if (signalCast<AbortBegin>(signal) != nullptr)
    {
        aborting = true;
        // Ends a running wait for controllers; the wait process is null before INIT phase 2.
        if (waitProcess != nullptr)
            waitProcess->cancel();
    }
    else if (signalCast<AbortEnd>(signal) != nullptr)
        aborting = false;
    else if (signalCast<AbortDone>(signal) != nullptr)
    {
        enterRecord(ABORT_CODES, ABORT_CODE_DONE);
        EventController::sendTrigger(TRIGGER_ABORT_DONE);
    }
    // The base handler gets the signal in every case and comes last, so the branches above must
    // not free it.
    AppProcess::DefaultAbortHandler(signal);
}

void DynamicMiscMain::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        // Has to come before phase 2, where hasTemperature() decides on the temperature command
        // and records.
        if (coreType == 4)
            registerModuleBoardTemperature();
        eventControllerPid = signal->getPid("EventController");
        parserPid = signal->getPid("Parser");
        registerParameters(*signal);
        break;
    case 2:
    {
        // Asked first, because registerCommands() and createRecords() both depend on the answer.
        // The log hook is set after the records exist, as lines arriving earlier would find no
        // buffer.
        boardTemperature = BoardTemperature::hasTemperature();
        registerCommands();
        createRecords();
        CommandHandler::setStatusCallback(&DynamicMiscMain::logLine);
        const int32_t tavokPid = signal->getPid("Tavok", true);
        if (tavokPid > 0)
        {
            auto* subscription = new TavokEventRegSig();
            subscription->setPid(GetPid());
            OSUtil::Send(subscription, tavokPid);
        }
        waitProcess = std::make_unique<WaitFProcess>(&DynamicMiscMain::isWaitingForController, TRIGGER_WAIT_PENDING,
                                                     TRIGGER_WAIT_DONE, ERROR_WAIT_TIMEOUT, true);
        break;
    }
    case 4:
        notReadyConditions = UserConds::instance().getHandle(NOT_READY_CONDITIONS);
        // 0 also stands for "not yet fetched", so a set without a handle is treated as an error at
        // once.
        if (notReadyConditions == 0)
        {
            TRACE_FORCE_STREAM("user conds handle");
            ASSERT(false);
        }
        break;
    case 5:
        if (parserPid > 0)
            OSUtil::Send(new ParserSignal("ACT:STAT?"), parserPid);
        // Started only now, when the records that tick() writes to have been made in phase 2.
        timer = OSUtil::SetTimer(TICK_MS, TICK_COOKIE, -1, nullptr);
        if (operatingTime != nullptr)
            operatingTime->presetValue(0);
        break;
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

void DynamicMiscMain::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 2 && timer != nullptr)
    {
        OSUtil::KillTimer(timer);
        // Null also tells sigHandler() to ignore an expiry that is still in the queue.
        timer = nullptr;
    }
    else if (signal->getPhase() == 6)
    {
        // The tick reads the block's board temperature until the timer is gone in phase 2.
        BoardTemperature::deregisterSource();
        for (TotabSignal* pending : pendingStatus)
            pending->free();
        // Emptied so that the destructor does not free the same commands again. Held filter
        // queries are left to the destructor.
        pendingStatus.clear();
    }
    AppProcess::DefaultDeInitHandler(signal);
}

void DynamicMiscMain::registerCommands()
{
    // Rows of owners that this program does not have (the fan handler of a core without fans) are left
    // out: the parser takes rows only for processes it finds.
    const SyntaxTableEntry* rows = MiscMainCommandTable::mainRows();
    // Rows are registered one at a time so that a single one can be left out. This process's own
    // rows are recognised by name and need no hunt; the pid found for other owners is not used.
    for (uint32_t row = 0; row < MiscMainCommandTable::mainRowCount(); ++row)
    {
        int32_t owner = 0;
        if (std::strcmp(rows[row].ownerProcessName, GetName().c_str()) == 0 ||
            OSUtil::Hunt(rows[row].ownerProcessName, 0, &owner, nullptr))
            Parser::registerSyntaxList(1, &rows[row]);
        else
            TRACE_PRINTF(miscMainScope, 1, "DynamicMiscMain: no %s, \"%s\" left out", rows[row].ownerProcessName,
                         rows[row].syntax);
    }
    if (boardTemperature)
        Parser::registerSyntaxList(1, &MiscMainCommandTable::boardTemperatureRow());
    if (moduleLike)
        Parser::registerSyntaxList(1, &MiscMainCommandTable::maintenanceRow());
    (void)USBDriveService::registerCommands();  // this process's block has its parser
}

void DynamicMiscMain::registerParameters(const InitSignal& signal)
{
    // A core without a parameter handler has neither parameter.
    const int32_t handler = signal.getPid("ParameterHandler", true);
    if (handler <= 0)
        return;
    // "REMC" is verified and taken by the event controller, whose token actions select the remote
    // configuration; it has no actual value.
    OSUtil::Send(new RegisterParameterSignal(&MiscMainCommandTable::remoteConfigParameter(), "EventController",
                                             nullptr, false, RegisterParameterSignal::STORAGE_BY_CATEGORY),
                 handler);
    // The parameter is registered only when test mode was already on at thread start.
    if (testMode)
    {
        const std::string& owner = GetName();
        OSUtil::Send(new RegisterParameterSignal(&MiscMainCommandTable::testModeParameter(), owner, owner.c_str(),
                                                 false, RegisterParameterSignal::STORAGE_BY_CATEGORY),
                     handler);
    }
}

// Runs under the map's lock because logLine() may look into the records from another thread.
// Conditional records stay null: a module-like core without a board temperature gets seven of the
// nine, another core without one gets six.
void DynamicMiscMain::createRecords()
{
    MutexLock<Mutex> lock(instances().mutex);
    for (int record = 0; record < RECORD_COUNT; ++record)
    {
        const RecordDefinition& definition = recordDefinitions[record];
        if (record == MAINTENANCE && !moduleLike)
            continue;
        if ((record == TEMPERATURE_SHORT || record == TEMPERATURE_LONG) && !boardTemperature)
            continue;
        records[record] = std::make_unique<DiagBuffer>(definition.name, definition.format);
        // Entered while the lock is still held, so it precedes any line from the log hook.
        if (definition.firstEntry != nullptr)
            records[record]->enter("%s", definition.firstEntry);
    }
    operatingTime = std::make_unique<DiagCounter>("TONT", moduleLike ? 2 : 0, OPERATING_TIME_HISTORY);
}

// Takes no lock: the records are made on this thread and deleted only after it has been killed.
// The value goes in as an int, so this suits only the records defined with "%d". A missing record
// is skipped.
void DynamicMiscMain::enterRecord(Record record, int32_t value)
{
    if (records[record] != nullptr)
        records[record]->enter(nullptr, static_cast<int>(value));
}

void DynamicMiscMain::handleEvent(EventSignal* signal)
{
    switch (signal->getEventId())
    {
    case EVENT_RESET_PROGRAMS:
        resetPrograms();
        break;
    case EVENT_START_WAIT:
        // The wait's condition looks at waitedFor, so a wait started while that set is empty finds
        // it met at once.
        if (waitProcess != nullptr)
            waitProcess->start(WaitFProcess::DEFAULT_TIMEOUT, nullptr);
        break;
    case EVENT_SNAPSHOT_NOT_READY:
    {
        MutexLock<Mutex> lock(setsMutex);
        // The copy fixes whom the wait is for: a controller that becomes not ready later is not
        // added to it, while removeController() takes a closed one out of both sets.
        waitedFor = notReady;
        break;
    }
    case EVENT_ABORT_REQUEST:
        // Both codes are entered before the request, so in "ABRT" they precede the 122 that
        // AbortDone enters or the 123 of a time-out.
        enterRecord(ABORT_CODES, ABORT_CODE_REQUEST);
        enterRecord(ABORT_CODES, ABORT_CODE_REQUEST_SENT);
        AppProcess::requestAbort(0, 0);
        break;
    case EVENT_ABORT_TIMEOUT:
        enterRecord(ABORT_CODES, ABORT_CODE_TIMEOUT);
        break;
    default:
        // Any other event id is treated as an error, so a newly delivered event needs a case of
        // its own above.
        TRACE_FORCE_STREAM("Unexpected event");
        ASSERT(false);
        break;
    }
}

// One tick a second makes the operating time count in seconds, also on cores without a board
// temperature. The temperature is read once, so on the 300th tick both records get the same value;
// the count then restarts from 0.
void DynamicMiscMain::tick()
{
    if (operatingTime != nullptr)
        operatingTime->add(1);
    if (!boardTemperature)
        return;
    const int32_t tenths = boardTemperatureTenths();
    enterRecord(TEMPERATURE_SHORT, tenths);
    if (++tickCount >= TICKS_PER_LONG_ENTRY)
    {
        tickCount = 0;
        enterRecord(TEMPERATURE_LONG, tenths);
    }
}

// The default text is the selector's own name: RUN gives number -610 with text "-610".
DynamicMiscMain::Program DynamicMiscMain::defaultProgram(ProgramKind kind)
{
    return {programDefaults[kind], programSelectors[kind]};
}

void DynamicMiscMain::resetPrograms()
{
    for (int kind = 0; kind < PROGRAM_COUNT; ++kind)
        selectProgram(static_cast<ProgramKind>(kind), defaultProgram(static_cast<ProgramKind>(kind)));
}

// Keeps the member and the sequencer's selector in step, so a change of program should go through
// here.
void DynamicMiscMain::selectProgram(ProgramKind kind, const Program& program)
{
    programs[kind] = program;
    Cosy::setListSelectorText(programSelectors[kind], program.text);
}

// Both sets are cleaned under one lock. If the controller was the last one waited for, the wait's
// condition is met from then on; an unknown controller changes nothing.
void DynamicMiscMain::removeController(int32_t controller)
{
    MutexLock<Mutex> lock(setsMutex);
    notReady.erase(controller);
    waitedFor.erase(controller);
}
