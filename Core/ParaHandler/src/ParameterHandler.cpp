/*
 * Runs the process that keeps a block's registered parameters: it answers queries, has new values
 * verified, distributes them, and saves and restores them by push and pop. The init phases build
 * on each other: pids, registration, sizes, memory allocation, loading, and then commands. Work
 * that waits for an answer is held in a ParameterState job, which replies finds again when the
 * command comes back. queryIndex owns the parameters; setIndex and nameIndex only point to them.
 * Other processes reach the handler through static functions that look up its pid under a mutex.
 */
#include "ParameterHandler.h"

#include "Assertion.h"
#include "BasicHomeParameter.h"
#include "BlockMap/BlockMap.h"
#include "CuEventSignal.h"
#include "DeInitSignal.h"
#include "DiagBuffer.h"
#include "EventController.h"
#include "EventSignal.h"
#include "InitSignal.h"
#include "LibraryForm.h"
#include "ListSignal.h"
#include "ModifyInfoEventAgent.h"
#include "Mutex.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilHunt.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "ParameterDescription.h"
#include "ParameterDistributionRules.h"
#include "ParameterHandlerSignals.h"
#include "ParameterRegistrationSignals.h"
#include "ParameterState.h"
#include "ParElem.h"
#include "Parser.h"
#include "ParserSignal.h"
#include "PopSignal.h"
#include "RunTimerNotificationSignal.h"
#include "RunTimerRegisterSignal.h"
#include "SignalHandle.h"
#include "TextHelper.h"
#include "TimeTableATSyntaxBuilder.h"
#include "TimeTableInstructions.h"
#include "TimeTableSignals.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceForced.h"

#include <algorithm>
#include <set>

namespace
{
TraceScope handlerScope("ParameterHandler");
TraceScope manageScope("ParameterHandlerManageDistribution");
TraceScope registerScope("ParameterHandlerRegisterParameter");

// Most of these tokens link a row of COMMANDS to its case in handleCommand. The three tokens
// TOKEN_AT_SET, TOKEN_AT_QUERY and TOKEN_AT_DELETE are registered with "TimeTable" as handler and
// have no case there.
enum Token : int32_t
{
    TOKEN_DEF = 10800,
    TOKEN_PUSH = 10801,
    TOKEN_POP = 10802,
    TOKEN_RSET = 10803,
    TOKEN_DFLT = 10804,
    TOKEN_HOME = 10805,
    TOKEN_MOD = 10806,
    TOKEN_DIST = 10807,
    TOKEN_DUMP = 10808,
    TOKEN_TT_ABLE = 10809,
    TOKEN_MOD_QUERY = 10810,
    TOKEN_AHOM = 10811,
    TOKEN_DUMY = 10812,
    TOKEN_MANDISTRI = 10813,
    TOKEN_AT = COMMAND_TOKEN_OFFSET + 11300,
    TOKEN_AT_SET = 9000,
    TOKEN_AT_QUERY = 9001,
    TOKEN_AT_DELETE = 9002,
};

constexpr uint32_t NON_OFFICIAL = 0x400;
constexpr uint32_t SETTING = 0x4;
constexpr uint32_t QUERY = 0x1;

// The rows for DEF, HOME, AHOM and DUMY make the parser accept the syntax, yet handleCommand
// answers them with REPLY_UNKNOWN.
const SyntaxTableEntry COMMANDS[] = {
    {"~PARA:DEF <inout:instr><inout:int><inout:int>", TOKEN_DEF, "ParameterHandler", nullptr, NON_OFFICIAL},
    {"~PARA:PUSH <inout:String_32><inout:String_255><inout:int>", TOKEN_PUSH, "ParameterHandler", nullptr, NON_OFFICIAL},
    {"~PARA:POP <inout:String_32><inout:String_255><inout:int>", TOKEN_POP, "ParameterHandler", nullptr, NON_OFFICIAL},
    {"PARA:RSET", TOKEN_RSET, "ParameterHandler", nullptr, SETTING},
    {"PARA:DFLT", TOKEN_DFLT, "ParameterHandler", nullptr, SETTING},
    {"PARA:HOME", TOKEN_HOME, "ParameterHandler", nullptr, SETTING},
    {"PARA:MOD <inout:Int_0_1>", TOKEN_MOD, "ParameterHandler", nullptr, SETTING},
    {"~PARA:DIST <inout:str>", TOKEN_DIST, "ParameterHandler", nullptr, NON_OFFICIAL},
    {"~PARA:DUMP <inout:str>", TOKEN_DUMP, "ParameterHandler", nullptr, NON_OFFICIAL},
    {"~TT:ABLE", TOKEN_TT_ABLE, "ParameterHandler", nullptr, NON_OFFICIAL},
    {"PARA:MOD? <out:Int_0_1>", TOKEN_MOD_QUERY, "ParameterHandler", nullptr, QUERY},
    {"PARA:AHOM", TOKEN_AHOM, "ParameterHandler", nullptr, SETTING},
    {"~PARA:DUMY", TOKEN_DUMY, "ParameterHandler", nullptr, NON_OFFICIAL},
    {"~PARA:MANDISTRI <inout:String_32>[<inout:String_32...>]", TOKEN_MANDISTRI, "ParameterHandler", nullptr,
     NON_OFFICIAL},
};

constexpr int32_t REPLY_UNKNOWN = 309;
constexpr int32_t REPLY_NOT_TIME_TABLE_ABLE = 310;
constexpr int32_t REPLY_NOT_FOUND = 313;
constexpr int32_t REPLY_NO_FLAG = 502;

// How long INIT 4 waits for each of the parser's answers to a parameter's block allocation.
constexpr int32_t NV_ALLOCATION_WAIT_MS = 5000;
// The two trigger numbers must equal the request numbers in the table of
// ParameterDistributionRules, and the two event numbers must equal the events there; a change on
// one side alone breaks the distribution.
constexpr int32_t TRIGGER_DISTRIBUTE_ALL = 47;
constexpr int32_t TRIGGER_DISTRIBUTE_HOME = 48;
constexpr int32_t EVENT_DISTRIBUTE_HOME = 0;
constexpr int32_t EVENT_DISTRIBUTE_ALL = 1;

constexpr int32_t LISTING_HOME = 1;
constexpr int32_t LISTING_TIME_TABLE = 2;
constexpr int32_t LISTING_SYSTEM = 3;

constexpr int32_t MODIFY_HOME = 202;
constexpr int32_t MODIFY_SYSTEM = 201;
constexpr int32_t STORAGE_HOME = 2;
constexpr int32_t STORAGE_NONE = 0;

// The source of the debug commands' context form.
const char* const CONTEXT_SOURCE = "CoMa";

// The handlers of the blocks, for the client operations of other processes.
struct HandlerMap
{
    Mutex mutex;
    BlockMap<int32_t> pids GUARDED_BY(mutex);
    // The largest NV size of the block's time-table-able parameters, from INIT phase 3 on.
    BlockMap<int32_t> timeTableSizes GUARDED_BY(mutex);
};

// The map is created on first use, which C++ guards against concurrent calls, so a client may call
// before any handler exists.
HandlerMap& handlers()
{
    static HandlerMap map;
    return map;
}

std::string hex(int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(value));
    return text;
}

// The names of a parameter list, split at blanks, commas and "*".
std::vector<std::string> splitNames(const std::string& list)
{
    std::vector<std::string> names;
    std::string name;
    // The added blank ends the last name, so no extra step is needed after the loop. "A, B" gives
    // "A" and "B"; runs of separators give no empty names.
    for (char c : list + " ")
    {
        if (c == ' ' || c == ',' || c == '*' || c == '\t')
        {
            if (!name.empty())
                names.push_back(name);
            name.clear();
        }
        else
        {
            name += c;
        }
    }
    return names;
}

// Code 0 counts as success and sets the acknowledgement, any other code clears it. The command
// goes back to its sender here, so a caller must not use it afterwards.
void answer(TotabSignal* command, int32_t code)
{
    command->setReplyCode(code);
    command->setAck(code == 0 ? 1 : 0);
    command->ReturnToSender();
}

// A process that was not found has a pid of 0 or less; such a value must not match a sender by
// accident.
bool isSentBy(const SigBase* signal, int32_t pid)
{
    return pid > 0 && signal->getSender() == pid;
}
}  // namespace

// The pid enters the map at construction, so that registerParameter finds a destination even
// before the handler's thread runs.
ParameterHandler::ParameterHandler() : AppProcess("ParameterHandler", PRIORITY, STACK_SIZE, 1)
{
    HandlerMap& map = handlers();
    {
        MutexLock lock(map.mutex);
        const int32_t block = OSUtil::GetCurrentBlock();
        // A handler whose thread never ran left its entry: the new one takes it over.
        if (map.pids.Contains(block))
            map.pids.Set(block, GetPid());
        else
            map.pids.Insert(block, GetPid());
    }
    // Registrations sent early wait in the queue until the registration phase takes them, and commands
    // until INIT phase 6: before it the parameters have no setpoints to apply a value to or answer from.
    setSignalFilter(-2,
                    {static_cast<int>(RegisterParameterSignal::classId()), static_cast<int>(TotabSignal::classId())});
}

// The process is killed, and its end awaited, before the parameters go, because its thread works
// on them without a lock.
ParameterHandler::~ParameterHandler()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
    deleteParameters();
}

void ParameterHandler::onThreadEnd()
{
    {
        HandlerMap& map = handlers();
        MutexLock lock(map.mutex);
        const int32_t block = OSUtil::GetCurrentBlock();
        if (map.pids.Contains(block))
            map.pids.Remove(block);
        else
            PANIC("Block not found");
        if (map.timeTableSizes.Contains(block))
            map.timeTableSizes.Remove(block);
    }
    // Only the handler that created the agent destroys it; another process of the block may have
    // created it and still need it. destroyAgent panics if the block has no agent, so the flag is
    // cleared right after.
    if (ownsModifyAgent)
        ModifyInfoEventAgent::destroyAgent();
    ownsModifyAgent = false;
    AppProcess::onThreadEnd();
}

// Returns -1 until init phase 3 has stored the size, and again after the handler's thread has
// ended. A size of 0 means that no parameter can go into the time table.
int32_t ParameterHandler::getTimeTableNvSize()
{
    HandlerMap& map = handlers();
    MutexLock lock(map.mutex);
    const int32_t block = OSUtil::GetCurrentBlock();
    return map.timeTableSizes.Contains(block) ? map.timeTableSizes.Get(block) : -1;
}

int32_t ParameterHandler::getPidOfBlock()
{
    HandlerMap& map = handlers();
    MutexLock lock(map.mutex);
    const int32_t block = OSUtil::GetCurrentBlock();
    return map.pids.Contains(block) ? map.pids.Get(block) : -1;
}

// Only queues a signal: the registration takes place when the handler reaches init phase 2. A null
// owner name becomes an empty one, which stands for a parameter without an owner, and a storage of
// -1 leaves the choice to the category.
void ParameterHandler::registerParameter(const ParameterDescription* description, const char* ownerProcessName,
                                         const char* actualHandlerProcessName, bool explicitVerify, int32_t storage)
{
    OSUtil::Send(new RegisterParameterSignal(description, ownerProcessName != nullptr ? ownerProcessName : "",
                                             actualHandlerProcessName, explicitVerify,
                                             storage == -1 ? RegisterParameterSignal::STORAGE_BY_CATEGORY : storage),
                 getPidOfBlock());
}

// The description is not used; the set token alone identifies the parameter.
void ParameterHandler::unregisterParameter(const ParameterDescription*, int32_t setToken, const char* ownerProcessName)
{
    OSUtil::Send(new UnregisterParameterSignal(setToken, ownerProcessName != nullptr ? ownerProcessName : ""),
                 getPidOfBlock());
}

// The letters switch things off: "a" turns off the distribution for analysis and "r" the one for
// the run. So "a" sends the flags false and true, while a null text leaves both on. Without any
// description nothing is sent.
void ParameterHandler::manageParameters(const char* flagText,
                                        std::initializer_list<const ParameterDescription*> descriptions)
{
    std::set<std::string> names;
    for (const ParameterDescription* description : descriptions)
    {
        const std::string name = cutParameterName(description->rows[0].syntax);
        TRACE_STREAM(manageScope, 1, "PAHA try to manage parameter '" << name << "'");
        names.insert(name);
    }
    if (names.empty())
        return;
    const std::set<char> letters = flagLetters(flagText != nullptr ? flagText : "");
    OSUtil::Send(new SpreadParametersAroundSig(names, letters.count('a') == 0, letters.count('r') == 0),
                 getPidOfBlock());
}

// Sorts signals by type. Each branch has to give its signal up itself, by freeing, returning,
// finalizing or passing it on, since nothing after the chain does so. Whatever no branch knows
// goes to handleParameterSignal and, if that declines, to handleSystemSignal.
void ParameterHandler::sigHandler(SigBase* signal)
{
    if (auto* command = signalCast<TotabSignal>(signal))
        handleCommand(command);
    else if (auto* verdict = signalCast<VerifySig>(signal))
        handleVerdict(verdict);
    else if (auto* insert = signalCast<InsertPointInTimeSig>(signal))
    {
        // The time table has handled the entry.
        TotabSignal* entry = insert->takeCommand();
        // The command has been taken out of its carrier before the carrier is freed, because it is
        // still logged and returned below.
        insert->free();
        if (entry == nullptr)
            return;
        TRACE_PRINTF(handlerScope, 1, "PAHA InsertPointInTimeSig reply=%d, ack=%d",
                     static_cast<int>(entry->getReplyCode()), static_cast<int>(entry->getAck()));
        logValueChange(*entry);
        entry->ReturnToSender();
    }
    else if (auto* popRequest = signalCast<PopSignal>(signal))
        pop(popRequest);
    else if (auto* pushRequest = signalCast<PushSignal>(signal))
        push(pushRequest);
    else if (signalCast<BlockSignal>(signal) != nullptr)
        signal->free();
    else if (auto* list = signalCast<ListSignal>(signal))
        handleList(list);
    else if (auto* event = signalCast<EventSignal>(signal))
        handleEvent(event);
    else if (auto* registration = signalCast<RegisterParameterSignal>(signal))
        handleRegistration(registration);
    else if (auto* unregistration = signalCast<UnregisterParameterSignal>(signal))
        handleUnregistration(unregistration);
    else if (auto* parsed = signalCast<ParserSignal>(signal))
        handleParserAnswer(parsed);
    else if (auto* start = signalCast<RunTimerAnalysisStartSignal>(signal))
    {
        // A non-zero start time also switches on the logging in logValueChange; the stop signal
        // sets it back to 0. The empty entry separates the runs in the log.
        runStart = start->getStartTicks();
        if (changeLog)
            changeLog->enter("%s", "");
        start->Finalize();
    }
    else if (auto* stop = signalCast<RunTimerAnalysisStopSignal>(signal))
    {
        runStart = 0;
        stop->Finalize();
    }
    else if (auto* gone = signalCast<CuEventSignal>(signal))
    {
        // A controller that has gone must leave the subscription lists, or later changes would
        // still send events to it.
        if (ModifyInfoEventAgent* agent = ModifyInfoEventAgent::findAgent())
            agent->forgetController(gone->getControllerId());
        signal->free();
    }
    else if (auto* spread = signalCast<SpreadParametersAroundSig>(signal))
        handleSpread(spread);
    else if (!handleParameterSignal(signal))
        handleSystemSignal(signal);
}

// Each phase relies on the ones before it: registration needs the pids of phase 1, sizes and
// memory allocation need the registered parameters, and loading needs the allocated blocks. The
// base class gets the signal after every phase, including those with nothing to do here.
void ParameterHandler::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1: {
        runStart = 0;
        parserPid = signal->getPid("Parser", true);
        timeTablePid = signal->getPid("TimeTable", true);
        listPid = signal->getPid("ListCuProcess", true);
        runCoordinationPid = signal->getPid("MoccaMessageHandler", true);
        eventControllerPid = signal->getPid("EventController", true);
        pushLog = std::make_unique<DiagBuffer>("PUSH", "%s, %i, %s");
        popLog = std::make_unique<DiagBuffer>("POP", "%s, %i, %s");
        changeLog = std::make_unique<DiagBuffer>("ACHG", "%llu,%s");
        changeLog->enter("%s", "[sec],instr");
        changeLog->enter("%s", "");
        const int32_t runTimer = signal->getPid("RunTimer", true);
        if (runTimer > 0)
            OSUtil::Send(new RunTimerRegisterSignal(RunTimerRegisterSignal::KIND_ANALYSIS, true, true), runTimer);
        // The block's modify-info agent, unless another process of the block made it already.
        if (ModifyInfoEventAgent::findAgent() == nullptr)
        {
            // The flag records who created the agent, so that onThreadEnd knows whether to destroy
            // it.
            ModifyInfoEventAgent::createAgent();
            ownsModifyAgent = true;
        }
        break;
    }
    case 2: {
        Parser::registerSyntaxList(sizeof COMMANDS / sizeof COMMANDS[0], COMMANDS);
        if (eventControllerPid > 0)
            ParameterDistributionRules::registerWith(eventControllerPid);
        // The window is open only for this loop; handleRegistration panics outside it.
        registrationOpen = true;
        const int filter[] = {1, static_cast<int>(RegisterParameterSignal::classId())};
        // The wait of 0 takes only what is already queued, so the loop ends with the first empty
        // look. A registration has to be sent before this phase is handled.
        while (SigBase* taken = OSUtil::Receive(filter, 0))
        {
            parametersPresent = true;
            handleRegistration(static_cast<RegisterParameterSignal*>(taken));
        }
        registrationOpen = false;
        break;
    }
    case 3: {
        // The largest size decides what getTimeTableNvSize reports: with time-table-able
        // parameters of 40 and 64 bytes it is 64, however large the others are.
        int32_t largest = 0;
        for (auto& [key, parameter] : setIndex)
            if (parameter->isTimeTableable())
                largest = std::max(largest, parameter->getNvSize());
        TRACE_PRINTF(handlerScope, 1, "PAHA get max length = %d", static_cast<int>(largest));
        HandlerMap& map = handlers();
        MutexLock lock(map.mutex);
        const int32_t block = OSUtil::GetCurrentBlock();
        if (map.timeTableSizes.Contains(block))
            map.timeTableSizes.Set(block, largest);
        else
            map.timeTableSizes.Insert(block, largest);
        break;
    }
    case 4: {
        // The parser answers each request with the block to allocate; the phase ends only once the blocks
        // are allocated, since the non-volatile memory takes no allocation from the next phase on, which
        // another core may reach while an answer would still be on its way.
        int32_t pending = 0;
        // Only parameters for which allocateNv returns true are waited for below.
        for (auto& [key, parameter] : setIndex)
            pending += parameter->allocateNv(parserPid) ? 1 : 0;
        const int filter[] = {1, static_cast<int>(AllocParamNVSignal::classId())};
        for (; pending > 0; --pending)
        {
            SigBase* answer = OSUtil::Receive(filter, NV_ALLOCATION_WAIT_MS);
            // The first answer that fails to come ends the waiting altogether, so a silent parser
            // costs one waiting time and not one for each parameter.
            if (answer == nullptr)
                break;
            (void)handleParameterSignal(answer);
        }
        break;
    }
    case 5:
        for (auto& [key, parameter] : setIndex)
        {
            // A parameter without a factory default is reported and gets no starting value. It
            // then stays out of nameIndex too, so push, pop and dump do not reach it.
            if (!parameter->hasFactoryDefault())
                TRACE_FORCE_STREAM("PAHA parameter '" << parameter->getRegisteredName() << "', tok=" << key.first
                                                      << " has no factory default");
            // Without a stored value the parameter starts from its factory default.
            else if (!parameter->loadFromNv(parserPid))
                startFrom(*parameter, *parameter->factoryDefault());
        }
        break;
    case 6:
        // Lifting the filter lets the waiting commands through, now that the parameters have their
        // starting values or their load is under way. The trigger then asks the event controller
        // for the first distribution, which comes back as event 1 to handleEvent.
        setSignalFilter(0, {});
        EventController::sendTrigger(TRIGGER_DISTRIBUTE_ALL);
        break;
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

void ParameterHandler::DefaultDeInitHandler(DeInitSignal* signal)
{
    // Clearing parametersPresent makes a later unregistration panic instead of searching empty
    // maps. Code that writes to the logs tests them for null, because they end here while signals
    // may still arrive.
    if (signal->getPhase() == 6)
    {
        deleteParameters();
        parametersPresent = false;
        pushLog.reset();
        popLog.reset();
        changeLog.reset();
    }
    AppProcess::DefaultDeInitHandler(signal);
}

// queryIndex holds the owning pointers and is cleared last, so the other two maps never point to
// deleted parameters. A second call finds the maps empty and does nothing.
void ParameterHandler::deleteParameters()
{
    setIndex.clear();
    nameIndex.clear();
    queryIndex.clear();
}

// The name becomes known only together with the first setpoint. Whatever goes through nameIndex
// can therefore count on a parameter that has a value.
void ParameterHandler::startFrom(BasicHomeParameter& parameter, const TotabSignal& value)
{
    parameter.initSetpoint(value);
    nameIndex[ToUpper(parameter.name())] = &parameter;
}

// Set commands are accepted from any sender, so the second part of their key is fixed at 0.
// Queries are stored under the parser's pid instead.
BasicHomeParameter* ParameterHandler::findBySetToken(int32_t token) const
{
    auto found = setIndex.find(CommandKey(token, 0));
    return found != setIndex.end() ? found->second : nullptr;
}

// The caller has to convert the name to upper case, as startFrom does for the key.
BasicHomeParameter* ParameterHandler::findByName(const std::string& upperName) const
{
    auto found = nameIndex.find(upperName);
    return found != nameIndex.end() ? found->second : nullptr;
}

void ParameterHandler::handleCommand(TotabSignal* command)
{
    ParameterReplies::Route route;
    // This test has to come first: a command coming back from its receiver has the same token as a
    // new one and would otherwise be verified and distributed again.
    if (replies.take(command, command->getSender(), route))
    {
        handleReturned(command, route);
        return;
    }
    switch (command->getToken())
    {
    case TOKEN_PUSH:
        pushCommand(command);
        return;
    case TOKEN_POP:
        popCommand(command);
        return;
    case TOKEN_RSET:
        // The system parameters are reset without the command. It travels only with the second
        // job, started after the fall through, and so is answered once.
        resetCategory(ParameterDescription::CATEGORY_SYSTEM, nullptr, command->getCuId());
        [[fallthrough]];
    case TOKEN_DFLT:
    {
        // The answer is filled in beforehand, because the job gives the command back when it ends.
        // For the same reason the controller id is read before resetCategory, after which the
        // command may be gone.
        command->setReplyCode(0);
        command->setAck(1);
        const int32_t cuId = command->getCuId();
        resetCategory(ParameterDescription::CATEGORY_HOME, command, cuId);
        if (timeTablePid > 0)
            OSUtil::Send(new KillTimeTable(cuId), timeTablePid);
        return;
    }
    case TOKEN_MOD:
        // The command succeeds even when the block has no agent; there is then nothing to mark.
        if (ModifyInfoEventAgent* agent = ModifyInfoEventAgent::findAgent())
            agent->setModified(command->getInt(0, 0) != 0);
        answer(command, 0);
        return;
    case TOKEN_DIST:
        // Every text other than "ALL", in any letter case, asks for the home parameters.
        EventController::sendTrigger(ToUpper(command->getStr(0, 0)) == "ALL" ? TRIGGER_DISTRIBUTE_ALL
                                                                            : TRIGGER_DISTRIBUTE_HOME);
        answer(command, 0);
        return;
    case TOKEN_DUMP:
        dumpParameter(command);
        return;
    case TOKEN_TT_ABLE:
        listTimeTableable();
        answer(command, 0);
        return;
    case TOKEN_MOD_QUERY: {
        ModifyInfoEventAgent* agent = ModifyInfoEventAgent::findAgent();
        const int32_t value = agent != nullptr && agent->isModified() ? 1 : 0;
        command->setInt(value, 0, 0);
        TRACE_PRINTF(handlerScope, 1, "@ PAHA : para mod counter = %d", static_cast<int>(value));
        answer(command, 0);
        return;
    }
    case TOKEN_MANDISTRI:
        manageDistribution(command);
        return;
    case TOKEN_AT:
        timeTableEntry(command);
        return;
    case TOKEN_DEF:
    case TOKEN_HOME:
    case TOKEN_AHOM:
    case TOKEN_DUMY:
        break;
    default:
        // True means that dispatchParameter has taken the command over, so it must not be answered
        // again below.
        if (dispatchParameter(command))
            return;
        break;
    }
    answer(command, REPLY_UNKNOWN);
}

// Passes a returned command to the job that waits for it. The change is logged first, since
// onReply may give the command away. One job can wait for the replies of several parameters, so it
// is deleted only when isDone says that none is outstanding.
void ParameterHandler::handleReturned(TotabSignal* command, const ParameterReplies::Route& route)
{
    TRACE_PRINTF(handlerScope, 1, "....... reply for a %s", route.job->describe().c_str());
    if (route.job->isKind(ParameterState::KIND_VERIFY) && command->getReplyCode() == 0)
        logValueChange(*command);
    route.job->onReply(*route.parameter, command);
    if (route.job->isDone())
        delete route.job;
}

// Tries the command as a query first, then as a set command. A query matches only if it comes from
// the process under whose pid it was registered, the parser. False leaves the command with the
// caller.
bool ParameterHandler::dispatchParameter(TotabSignal* command)
{
    auto query = queryIndex.find(CommandKey(command->getToken(), command->getSender()));
    if (query != queryIndex.end())
    {
        TRACE_PRINTF(handlerScope, 1, "....... handle the query for : %s", query->second->dump().c_str());
        query->second->answerQuery(command);
        command->ReturnToSender();
        return true;
    }
    BasicHomeParameter* parameter = findBySetToken(command->getToken());
    // A set command without arguments has no value to verify and is left to be answered as
    // unknown.
    if (parameter == nullptr || command->argCount() == 0)
        return false;
    auto* job = new VerifyState(command);
    TRACE_PRINTF(handlerScope, 1, "....... let verify the values {%s}", job->describe().c_str());
    // With code 0 the verification is under way, and job and command stay alive until
    // handleVerdict or handleReturned picks them up. With any other code nobody else holds them,
    // so the job is deleted and the command answered here.
    const int32_t code = parameter->letVerify(command, job);
    if (code != 0)
    {
        delete job;
        answer(command, code);
    }
    return true;
}

// Sorts "AT" entries three ways. An instruction of a time-table-able parameter is verified first;
// one that belongs to no parameter goes straight to the time table; a parameter that cannot be
// time-tabled is refused with 310.
void ParameterHandler::timeTableEntry(TotabSignal* entry)
{
    TotabSignal* nested = entry->hasArg(1) && entry->argType(1) == ParElem::TYPE_INSTR ? entry->getInstr(1, 0) : nullptr;
    BasicHomeParameter* parameter = nested != nullptr ? findBySetToken(nested->getToken()) : nullptr;
    if (parameter != nullptr && parameter->isTimeTableable())
    {
        TRACE_PRINTF(handlerScope, 1, ".... : do verify only now!");
        // A result other than 0 means that no verdict will follow, so the entry goes back to its
        // sender now.
        if (parameter->letVerifyNested(entry, nested) != 0)
            entry->ReturnToSender();
        return;
    }
    // The same refusal covers an entry without an instruction in its second argument and a block
    // without a time table process.
    if (parameter != nullptr || nested == nullptr || timeTablePid <= 0)
    {
        TRACE_PRINTF(handlerScope, 1, ".... : unknown parameter!");
        answer(entry, REPLY_NOT_TIME_TABLE_ABLE);
        return;
    }
    TRACE_PRINTF(handlerScope, 1, ".... : command to TT ...");
    OSUtil::Send(new InsertPointInTimeSig(entry), timeTablePid);
}

// Second half of timeTableEntry, run when the nested instruction has been judged. A refusal is
// copied from the nested instruction to the entry, because the sender gets back only the entry.
void ParameterHandler::handleNestedVerdict(TotabSignal* entry, TotabSignal* nested)
{
    if (entry == nullptr || nested == nullptr)
        return;
    if (nested->getReplyCode() != 0)
    {
        TRACE_PRINTF(handlerScope, 1, "....... verify failed %d", static_cast<int>(nested->getReplyCode()));
        answer(entry, nested->getReplyCode());
        return;
    }
    TRACE_PRINTF(handlerScope, 1, "....... instruction '%s', tok=%d", nested->getInstruction().c_str(),
                 static_cast<int>(nested->getToken()));
    if (entry->getToken() != TOKEN_AT)
    {
        TRACE_PRINTF(handlerScope, 1, "....... 'verify only' not supported for '%s' !!", entry->getInstruction().c_str());
        answer(entry, REPLY_UNKNOWN);
        return;
    }
    BasicHomeParameter* parameter = findBySetToken(nested->getToken());
    TotabSignal* home = parameter != nullptr ? parameter->homeCopy() : nullptr;
    // homeCopy gives a copy that belongs to this method, so it has to be freed when the entry
    // cannot be sent on.
    if (home == nullptr || timeTablePid <= 0)
    {
        if (home != nullptr)
            home->free();
        answer(entry, REPLY_NOT_TIME_TABLE_ABLE);
        return;
    }
    TRACE_PRINTF(handlerScope, 1, "....... home = '%s', tok=%d", home->getInstruction().c_str(),
                 static_cast<int>(home->getToken()));
    // Success is entered before the entry leaves for the time table. When it comes back in an
    // InsertPointInTimeSig, sigHandler logs it and returns it with the code it then has.
    entry->setReplyCode(0);
    entry->setAck(1);
    OSUtil::Send(new InsertPointInTimeSig(entry, home, parameter->getDistributeInRun()), timeTablePid);
}

// Receives the result of a verification, whether the parameter's owner or the handler itself was
// the verifier. The commands are read out of the verdict before it is freed.
void ParameterHandler::handleVerdict(VerifySig* verdict)
{
    TRACE_PRINTF(handlerScope, 1, "PAHA reply of VerifySig");
    if (verdict->isNested())
    {
        // The entry stays with the handler while the verifier judges its instruction.
        TotabSignal* entry = verdict->getOuter();
        TotabSignal* nested = verdict->getExamined();
        verdict->free();
        handleNestedVerdict(entry, nested);
        return;
    }
    TotabSignal* command = verdict->getExamined();
    verdict->free();
    // The examined command stays with the handler while the verifier judges it.
    ParameterReplies::Route route;
    // A command under examination is filed under the handler's own pid, whereas handleCommand
    // looks up the pid of the sender. If no job waits for it, the verdict has no further effect.
    if (command == nullptr || !replies.take(command, GetPid(), route))
        return;
    if (command->getReplyCode() == 0)
    {
        TRACE_PRINTF(handlerScope, 1, "....... instruction '%s', tok=%d", command->getInstruction().c_str(),
                     static_cast<int>(command->getToken()));
        TRACE_PRINTF(handlerScope, 1, "....... handle action for parameter, and ...");
        TRACE_PRINTF(handlerScope, 1, "....... notify owner about value change '%s', tok=%d",
                     command->getInstruction().c_str(), static_cast<int>(command->getToken()));
    }
    else
    {
        TRACE_PRINTF(handlerScope, 1, "....... verify failed %d", static_cast<int>(command->getReplyCode()));
        // The verifier sets only the code: a refused command is not acknowledged.
        command->setAck(0);
    }
    handleReturned(command, route);
}

// Starts a distribution: event 0 covers the home parameters, event 1 all of them. The first event
// after the start gets a DistributeFirstState, whichever of the two numbers it carries.
void ParameterHandler::handleEvent(EventSignal* event)
{
    const int32_t number = event->getEventId();
    event->free();
    TRACE_PRINTF(handlerScope, 1, "PAHA EventSignal event=%d", static_cast<int>(number));
    if (number != EVENT_DISTRIBUTE_HOME && number != EVENT_DISTRIBUTE_ALL)
    {
        TRACE_PRINTF(handlerScope, 1, "....... UNKNOWN internal event : %d", static_cast<int>(number));
        return;
    }
    ParameterState* job = nullptr;
    if (!firstDistributionDone)
    {
        job = new DistributeFirstState(nullptr);
        firstDistributionDone = true;
    }
    else
    {
        job = new DistributeState(nullptr);
    }
    const bool all = number == EVENT_DISTRIBUTE_ALL;
    // All parameters share one job. It is checked for completion only after the loop, so that it
    // cannot be deleted while parameters are still being added to it.
    for (auto& [key, parameter] : setIndex)
        if (all || parameter->getCategory() == ParameterDescription::CATEGORY_HOME)
            parameter->distribute(job, all);
    TRACE_PRINTF(handlerScope, 1, "....... %s, %s", all ? "IEV_DISTRIB_ALL_PARAS" : "IEV_PARA_DISTRIB",
                 job->describe().c_str());
    finishOrKeep(job);
}

// A job that waits for nobody is deleted here; otherwise handleReturned deletes it after the last
// reply. Either way the caller must not use the job again.
void ParameterHandler::finishOrKeep(ParameterState* job)
{
    if (job->finishIfDone())
        delete job;
}

// Sets the parameters of one category back to their factory defaults. The command may be null, as
// for the system part of "PARA:RSET"; parameters without a setpoint or without a default are
// passed over.
void ParameterHandler::resetCategory(int32_t category, TotabSignal* command, int32_t cuId)
{
    auto* job = new DefaultState(command, cuId,
                                 category == ParameterDescription::CATEGORY_HOME ? MODIFY_HOME : MODIFY_SYSTEM);
    for (auto& [key, parameter] : queryIndex)
    {
        if (parameter->getCategory() != category || !parameter->hasSetpoint())
            continue;
        TotabSignal* fd = parameter->factoryDefault();
        if (fd == nullptr)
            continue;
        // The default becomes the current value first, since both storing and distributing follow
        // from it.
        parameter->applyValue(fd);
        // Stored here, for every parameter reset: one whose distribution is skipped keeps its default too.
        parameter->requestStoreNv();
        parameter->distribute(job, false);
    }
    finishOrKeep(job);
}

// Needs at least one flag letter, otherwise the answer is 502. As in manageParameters the letters
// switch off: "r" alone leaves analysis on and turns the run distribution off.
void ParameterHandler::manageDistribution(TotabSignal* command)
{
    const std::string flags = command->getStr(0, 0);
    const std::set<char> letters = flagLetters(flags);
    if (letters.empty())
    {
        answer(command, REPLY_NO_FLAG);
        return;
    }
    std::set<std::string> names;
    for (int32_t rep = 0; rep < command->repeatCount(1); ++rep)
    {
        const std::string name = ToUpper(command->getStr(1, static_cast<uint32_t>(rep)));
        TRACE_STREAM(manageScope, 1, "PAHA lets try manage distribution of parameter[" << name << "]");
        names.insert(name);
    }
    // The request goes through the handler's own queue and so takes the same path as one from
    // manageParameters. The command is answered before the change is made, which means a success
    // code does not say that the names are known.
    if (!names.empty())
        OSUtil::Send(new SpreadParametersAroundSig(names, letters.count('a') == 0, letters.count('r') == 0), GetPid());
    answer(command, 0);
}

// Unknown names are only traced, and the remaining names are still handled.
void ParameterHandler::handleSpread(SpreadParametersAroundSig* spread)
{
    for (const std::string& name : spread->getNames())
    {
        BasicHomeParameter* parameter = findByName(ToUpper(name));
        std::string text;
        if (parameter != nullptr)
        {
            parameter->setDistribution(spread->getAnalysisFlag(), spread->getRunFlag());
            text = parameter->dump();
        }
        else
        {
            text = "unknown parameter";
        }
        TRACE_STREAM(manageScope, 1,
                     "PAHA " << (spread->getAnalysisFlag() ? "DO" : "don't") << " analysis, "
                             << (spread->getRunFlag() ? "DO" : "don't") << " run distribute [" << name << "]='"
                             << text << "'");
    }
    spread->free();
}

void ParameterHandler::dumpParameter(TotabSignal* command)
{
    BasicHomeParameter* parameter = findByName(ToUpper(command->getStr(0, 0)));
    if (parameter == nullptr)
    {
        answer(command, REPLY_NOT_FOUND);
        return;
    }
    // The dump text replaces the name in the command's first argument and returns to the sender
    // that way.
    command->setStr(parameter->dump().c_str(), 0, 0);
    answer(command, 0);
}

void ParameterHandler::listTimeTableable()
{
    TRACE_FORCE_STREAM("TT-Able parameters:");
    for (const auto& [key, parameter] : setIndex)
        if (parameter->isTimeTableable())
            TRACE_FORCE_STREAM(parameter->getRegisteredName());
    TRACE_FORCE_STREAM("TT-Able instructions:");
    for (const TimeTableInstruction& row : timeTableInstructions())
        TRACE_FORCE_STREAM(row.syntax);
}

// Logs only between the start and the stop of a run analysis. The time is in whole seconds since
// the start: 2500 ms after it gives 2.
void ParameterHandler::logValueChange(TotabSignal& command)
{
    if (runStart == 0 || !changeLog)
        return;
    const unsigned long long seconds = (OSUtil::GetMsTicks64() - runStart) / 1000;
    std::string text;
    command.appendReplyText(text);
    changeLog->enter(nullptr, seconds, text.c_str());
    TRACE_PRINTF(handlerScope, 1, "PAHA MethodChanged @ %llu sec, '%s'", seconds, text.c_str());
}

// Fills in the handler's part of a listing and passes the list on to the list process. Home and
// system listings also subscribe the requesting controller, so that it hears about the next change
// of what it has just read.
void ParameterHandler::handleList(ListSignal* list)
{
    const int32_t id = list->getListingId();
    if (id == LISTING_TIME_TABLE)
    {
        // The time table's own job: passed to it, and on to the next job when it comes back.
        const bool fromTimeTable = isSentBy(list, timeTablePid);
        // The list passes here twice: on the first visit it goes to the time table, and on its
        // return from there to the list process. Without a time table process it goes on directly.
        list->Send(fromTimeTable || timeTablePid <= 0 ? listPid : timeTablePid);
        return;
    }
    ModifyInfoEventAgent* agent = ModifyInfoEventAgent::findAgent();
    if (id == LISTING_HOME || id == LISTING_SYSTEM)
    {
        const int32_t category = id == LISTING_HOME ? ParameterDescription::CATEGORY_HOME
                                                    : ParameterDescription::CATEGORY_SYSTEM;
        list->addLine(id == LISTING_HOME ? "HOME" : "SYS");
        // A parameter must be marked as listed, belong to the category and have a setpoint,
        // because the line is built from its home value.
        for (const auto& [key, parameter] : queryIndex)
            if (parameter->isListed() && parameter->getCategory() == category && parameter->hasSetpoint())
                list->addLine(parameter->homeText());
        const int32_t event = id == LISTING_HOME ? MODIFY_HOME : MODIFY_SYSTEM;
        TRACE_PRINTF(handlerScope, 1, "PAHA enableModifyEvent controller= %d", static_cast<int>(list->getCuId()));
        TRACE_PRINTF(handlerScope, 1, "....... evnt= %d", static_cast<int>(event));
        if (agent != nullptr)
            agent->subscribe(id == LISTING_HOME ? ModifyInfoEventAgent::HOME_PARAMETERS
                                                : ModifyInfoEventAgent::SYSTEM_PARAMETERS,
                             list->getCuId());
    }
    else
    {
        // An unknown listing still gets a line and is sent on, so that the list process is not
        // left waiting.
        list->addLine("UNKNOWN");
    }
    list->Send(listPid);
}

// Receives the answers to the default texts that handleRegistration sends to the parser. Only a
// line that gave exactly one command without any error is used, and the command's token finds the
// parameter. A default that fails here is reported again in init phase 5, if the parameter still
// has none.
void ParameterHandler::handleParserAnswer(ParserSignal* parsed)
{
    TRACE_PRINTF(handlerScope, 1, "PAHA parsed command : '%s' from parser:%s", parsed->getErrorText().c_str(),
                 hex(parsed->getSender()).c_str());
    TotabSignal* fd = parsed->count() == 1 && !parsed->hasFailed() && parsed->getErrorText().empty()
                          ? parsed->getTotab(0)
                          : nullptr;
    if (fd != nullptr)
    {
        if (BasicHomeParameter* parameter = findBySetToken(fd->getToken()))
        {
            parameter->setFactoryDefault(*fd);
            TRACE_PRINTF(handlerScope, 1, "....... set factory default : '%s'", fd->getInstruction().c_str());
        }
    }
    else
    {
        TRACE_FORCE_STREAM("PAHA factory default '" << parsed->getLine() << "' does not parse: "
                                                    << parsed->getErrorText());
    }
    parsed->free();
}

// Returns true once it has handled and freed the signal; with false the caller still owns it. Init
// phase 4 calls it directly for the allocation answers, outside the usual dispatch.
bool ParameterHandler::handleParameterSignal(SigBase* signal)
{
    if (auto* listing = signalCast<ListingSig>(signal))
    {
        // The more special AddToListingSig switches the listing on; any other ListingSig switches
        // it off.
        if (BasicHomeParameter* parameter = findBySetToken(listing->getToken()))
            parameter->setListed(signalCast<AddToListingSig>(signal) != nullptr);
        signal->free();
        return true;
    }
    // The tag tells a parameter's request from those of other requesters, whose setToken must not
    // be taken for a parameter token.
    auto requested = [this](const ParamNvRequester& requester) {
        return requester.tag == ParamNvRequester::PARAMETER_TAG ? findBySetToken(requester.setToken) : nullptr;
    };
    if (auto* allocated = signalCast<AllocParamNVSignal>(signal))
    {
        if (BasicHomeParameter* parameter = requested(allocated->getRequester()))
            parameter->onNvAllocated(allocated);
        signal->free();
        return true;
    }
    if (auto* stored = signalCast<StoreParamNVSignal>(signal))
    {
        if (BasicHomeParameter* parameter = requested(stored->getRequester()))
            parameter->writeNv(stored);
        signal->free();
        return true;
    }
    if (auto* loaded = signalCast<LoadParamNVSignal>(signal))
    {
        if (BasicHomeParameter* parameter = requested(loaded->getRequester()))
        {
            // A stored text that no longer rebuilds into this parameter's command gives way to the default.
            const TotabSignal* value = loaded->getTotab();
            // The default can be dereferenced because init phase 5 asks for a load only after
            // hasFactoryDefault has held.
            const TotabSignal& fd = *parameter->factoryDefault();
            startFrom(*parameter, value != nullptr && value->getToken() == fd.getToken() ? *value : fd);
        }
        signal->free();
        return true;
    }
    return false;
}

// Creates a parameter and makes its commands known to the parser. The handle releases the signal
// on every way out. A registration is dropped without an answer if its owner process is not found
// or its set token is already taken, so the first registration stays in force.
void ParameterHandler::handleRegistration(RegisterParameterSignal* registration)
{
    SignalHandle<RegisterParameterSignal> owned(registration);
    if (!registrationOpen)
    {
        PANIC("Parameter registration not allowed now!");
        return;
    }
    const ParameterDescription& description = *registration->getDescription();
    const ParameterDescription::Row& setRow = description.rows[0];
    TRACE_STREAM(registerScope, 1, "PAHA Register '" << setRow.syntax << "' ...");
    int32_t ownerPid = -1;
    // An empty owner name is valid and leaves the pid at -1; a name that is given must belong to a
    // process that already exists, since the search does not wait.
    if (!registration->getOwner().empty())
    {
        if (!OSUtil::Hunt(registration->getOwner().c_str(), 0, &ownerPid, nullptr))
            return;
        TRACE_STREAM(registerScope, 1, "... owner='" << registration->getOwner() << "', PID=0x" << hex(ownerPid));
    }
    const int32_t setToken = setRow.token;
    const int32_t queryToken = description.rows[1].token;
    const int32_t actualToken = description.rowCount > 2 ? description.rows[2].token : 0;
    TRACE_STREAM(registerScope, 1, "....... Using embedded tokens : set=" << setToken << ", query=" << queryToken
                                                                          << ", act=" << actualToken);
    if (setIndex.count(CommandKey(setToken, 0)) != 0)
        return;
    if (description.kind != ParameterDescription::KIND_BASIC)
    {
        PANIC("ARRAY and LIST parameters not implemented yet!");
        return;
    }
    const auto category = static_cast<int32_t>(description.category);
    auto parameter = std::make_unique<BasicHomeParameter>(description.timeTableable != 0,
                                                          registration->isExplicitVerify(), category, replies);
    // Without an explicit choice, home parameters get storage 2 and the other categories 0.
    int32_t storage = registration->getStorage();
    if (storage == RegisterParameterSignal::STORAGE_BY_CATEGORY)
        storage = category == ParameterDescription::CATEGORY_HOME ? STORAGE_HOME : STORAGE_NONE;
    parameter->setStorage(storage);
    parameter->setOwnerPid(ownerPid);
    parameter->setModifyKind(category == ParameterDescription::CATEGORY_HOME     ? MODIFY_HOME
                             : category == ParameterDescription::CATEGORY_SYSTEM ? MODIFY_SYSTEM
                                                                                 : 0);
    parameter->setStoreInNv(true);
    // With explicit verification the owner judges new values; otherwise the handler is its own
    // verifier.
    parameter->setVerifierPid(registration->isExplicitVerify() ? ownerPid : GetPid());
    parameter->setRegisteredName(setRow.syntax);
    parameter->setSetToken(setToken);
    // The plain pointer has to be stored before the move in the next statement, which empties the
    // unique_ptr. The query key uses the parser's pid, and so depends on init phase 1 having run.
    setIndex[CommandKey(setToken, 0)] = parameter.get();
    queryIndex[CommandKey(queryToken, parserPid)] = std::move(parameter);
    TRACE_STREAM(registerScope, 1, "....... register for owner=0x" << hex(ownerPid) << ": ");

    SyntaxTableEntry rows[3];
    uint32_t count = 0;
    // Rows are expected in the order set, query, actual. A row whose role does not fit its
    // position is left out, as is an actual row without a handler name, so count may be smaller
    // than rowCount.
    for (uint32_t i = 0; i < description.rowCount && i < 3; ++i)
    {
        const ParameterDescription::Row& row = description.rows[i];
        const char* owner = nullptr;
        if ((i == 0 && row.role == ParameterDescription::ROLE_SET) ||
            (i == 1 && row.role == ParameterDescription::ROLE_QUERY))
            owner = "ParameterHandler";
        else if (i == 2 && row.role == ParameterDescription::ROLE_ACTUAL)
        {
            owner = registration->getActualHandler();
            if (owner == nullptr)
                TRACE_STREAM(registerScope, 1, "....... NO handler for actual given for : " << row.syntax);
        }
        if (owner == nullptr)
            continue;
        TRACE_STREAM(registerScope, 1, "....... register : '" << row.syntax << "', Handler='" << owner
                                                              << "', tok=" << row.token);
        rows[count++] = SyntaxTableEntry{row.syntax, row.token, owner, nullptr, row.occupyMask};
    }
    Parser::registerSyntaxList(count, rows);
    if (description.timeTableable != 0 && description.rowCount >= 2 && timeTablePid > 0)
    {
        // The parameter's "AT:" commands belong to the block's time table.
        const std::vector<std::string> atSyntaxes =
            TimeTableATSyntaxBuilder::atSyntaxes(setRow.syntax, description.rows[1].syntax);
        // The rows only point into atSyntaxes, which therefore has to live until the registration
        // call below.
        const SyntaxTableEntry atRows[] = {
            {atSyntaxes[0].c_str(), TOKEN_AT_SET, "TimeTable", nullptr, 0x10},
            {atSyntaxes[1].c_str(), TOKEN_AT_QUERY, "TimeTable", nullptr, 0x1},
            {atSyntaxes[2].c_str(), TOKEN_AT_DELETE, "TimeTable", nullptr, 0x10},
        };
        for (const SyntaxTableEntry& row : atRows)
            TRACE_STREAM(registerScope, 1, "....... register : '" << row.syntax << "', Handler='TimeTable', tok=" << row.token);
        Parser::registerSyntaxList(3, atRows);
    }
    for (int16_t i = 0; i < description.defaultCount; ++i)
    {
        TRACE_STREAM(registerScope, 1, "....... default value[" << i << "] '" << description.factoryDefaults[i] << "'");
        // The default texts are parsed by the parser process, and the results come back to
        // handleParserAnswer as separate signals.
        OSUtil::Send(new ParserSignal(description.factoryDefaults[i]), parserPid);
    }
}

// The parameter and its commands stay registered; only the owner's pid is reset. Nothing changes
// if the owner process can no longer be found or the token is unknown.
void ParameterHandler::handleUnregistration(UnregisterParameterSignal* unregistration)
{
    SignalHandle<UnregisterParameterSignal> owned(unregistration);
    if (!parametersPresent)
    {
        PANIC("Upps - there are no more parameters at all. Because they are all deletetd!");
        return;
    }
    int32_t ownerPid = -1;
    if (!OSUtil::Hunt(unregistration->getOwner().c_str(), 0, &ownerPid, nullptr))
        return;
    TRACE_STREAM(handlerScope, 1, "PAHA unregister parameter Owner='" << unregistration->getOwner() << "', TOK="
                                                                      << unregistration->getSetToken() << ", PID=0x"
                                                                      << hex(ownerPid));
    if (BasicHomeParameter* parameter = findBySetToken(unregistration->getSetToken()))
        parameter->resetOwnerPid();
}

// Pop requests are tested here as well. A context request covers the parameters as a whole, and
// the name list it carries is not looked at.
bool ParameterHandler::isContextRequest(const PushSignal& request) const
{
    return request.getMarker() != 0 || isSentBy(&request, runCoordinationPid);
}

void ParameterHandler::push(PushSignal* request)
{
    if (isContextRequest(*request))
    {
        TRACE_PRINTF(handlerScope, 1, "PAHA PUSH  all for '%s', anaID=%d", request->getSource().c_str(),
                     static_cast<int>(request->getStamp()));
        contextPush(request->getSource(), request->getStamp());
    }
    else
    {
        TRACE_PRINTF(handlerScope, 1, "PAHA PUSH '%s', anaID=%d'%s'", request->getSource().c_str(),
                     static_cast<int>(request->getStamp()), request->getList().c_str());
        namedPush(request->getSource(), request->getStamp(), request->getList());
    }
    request->ReturnToSender();
}

// The job keeps the request until the restored values have been dealt with, so finishOrKeep has to
// come last, after the final use of the request. A stamp other than 0 marks the job as part of an
// analysis.
void ParameterHandler::pop(PopSignal* request)
{
    auto* job = new PopState(request);
    job->setCuId(request->getCuId());
    job->setInAnalysis(request->getStamp() != 0);
    if (isContextRequest(*request))
    {
        TRACE_PRINTF(handlerScope, 1, "PAHA POP all for '%s', anaID=%d", request->getSource().c_str(),
                     static_cast<int>(request->getStamp()));
        contextPop(request->getSource(), request->getStamp(), job);
    }
    else
    {
        TRACE_PRINTF(handlerScope, 1, "PAHA POP '%s', anaID=%d'%s'", request->getSource().c_str(),
                     static_cast<int>(request->getStamp()), request->getList().c_str());
        namedPop(request->getSource(), request->getStamp(), request->getList(), job);
    }
    finishOrKeep(job);
}

// Command form of push. The source in the first argument, and not the sender, decides between the
// context form and the named one.
void ParameterHandler::pushCommand(TotabSignal* command)
{
    const std::string source = command->getStr(0, 0);
    const int32_t stamp = command->getInt(2, 0);
    if (source == CONTEXT_SOURCE)
        contextPush(source, stamp);
    else
        namedPush(source, stamp, command->getStr(1, 0));
    answer(command, 0);
}

void ParameterHandler::popCommand(TotabSignal* command)
{
    // The answer is entered in advance because the job returns the command. Source and stamp are
    // copied for use along the way.
    command->setReplyCode(0);
    command->setAck(1);
    const std::string source = command->getStr(0, 0);
    const int32_t stamp = command->getInt(2, 0);
    auto* job = new PopState(command);
    job->setCuId(command->getCuId());
    job->setInAnalysis(stamp != 0);
    if (source == CONTEXT_SOURCE)
        contextPop(source, stamp, job);
    else
        namedPop(source, stamp, command->getStr(1, 0), job);
    finishOrKeep(job);
}

void ParameterHandler::contextPush(const std::string& source, int32_t stamp)
{
    TRACE_PRINTF(handlerScope, 1, "PAHA pushContext(%s, %d)", source.c_str(), static_cast<int>(stamp));
    if (pushLog)
        pushLog->enter(nullptr, source.c_str(), static_cast<int>(stamp), "*");
    // Goes through nameIndex, so that only parameters with a starting value take part.
    for (auto& [name, parameter] : nameIndex)
        parameter->pushContext(source, stamp);
}

// The stamp serves the log alone here; unlike namedPop, a context pop does not pass it on to the
// parameters.
void ParameterHandler::contextPop(const std::string& source, int32_t stamp, ParameterState* job)
{
    TRACE_PRINTF(handlerScope, 1, "PAHA popContext(%s)", source.c_str());
    if (popLog)
        popLog->enter(nullptr, source.c_str(), static_cast<int>(stamp), "*");
    for (auto& [name, parameter] : nameIndex)
        parameter->popContext(source, job);
}

void ParameterHandler::namedPush(const std::string& source, int32_t stamp, const std::string& list)
{
    TRACE_PRINTF(handlerScope, 1, "PAHA pushParams(%s, %d, %s)", source.c_str(), static_cast<int>(stamp), list.c_str());
    if (pushLog)
        pushLog->enter(nullptr, source.c_str(), static_cast<int>(stamp), list.c_str());
    // "*" has to be tested before the list is split, because splitNames treats it as a separator
    // and would return no names.
    if (list == "*")
    {
        for (auto& [name, parameter] : nameIndex)
            parameter->push(source, stamp);
        return;
    }
    // Names are compared in upper case. Unknown ones are skipped without an error and show only in
    // the trace: "A,B,X" with X unknown gives 2 of 3.
    const std::vector<std::string> names = splitNames(ToUpper(list));
    int pushed = 0;
    for (const std::string& name : names)
        if (BasicHomeParameter* parameter = findByName(name))
        {
            TRACE_PRINTF(handlerScope, 1, "....... push '%s'", name.c_str());
            parameter->push(source, stamp);
            ++pushed;
        }
    TRACE_PRINTF(handlerScope, 1, "....... %d params of %d pushed", pushed, static_cast<int>(names.size()));
}

// Mirrors namedPush, including "*" and the skipping of unknown names. All parameters restored
// share the caller's job, which the caller passes to finishOrKeep afterwards.
void ParameterHandler::namedPop(const std::string& source, int32_t stamp, const std::string& list,
                                ParameterState* job)
{
    TRACE_PRINTF(handlerScope, 1, "PAHA popParams(%s, %d, %s)", source.c_str(), static_cast<int>(stamp), list.c_str());
    if (popLog)
        popLog->enter(nullptr, source.c_str(), static_cast<int>(stamp), list.c_str());
    if (list == "*")
    {
        for (auto& [name, parameter] : nameIndex)
            parameter->pop(source, stamp, job);
        return;
    }
    const std::vector<std::string> names = splitNames(ToUpper(list));
    int popped = 0;
    for (const std::string& name : names)
        if (BasicHomeParameter* parameter = findByName(name))
        {
            TRACE_PRINTF(handlerScope, 1, "....... pop '%s'", name.c_str());
            parameter->pop(source, stamp, job);
            ++popped;
        }
    TRACE_PRINTF(handlerScope, 1, "@ PAHA : %d params of %d restored", popped, static_cast<int>(names.size()));
}
