// The commands of the dynamic misc main.
#include "DynamicMiscMain.h"

#include "Assertion.h"
#include "CoreConfiguration.h"
#include "DiagBuffer.h"
#include "EventController.h"
#include "EventSignal.h"
#include "FileSystem.h"
#include "FixedPoint.h"
#include "GPInfoSignal.h"
#include "MiscMainCommandTable.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "StatusSummary.h"
#include "TotabSignal.h"
#include "TraceForced.h"
#include "UserConds.h"
#include "VersionInfo.h"
#include "WaitFProcess.h"

#include <algorithm>

using namespace MiscMainCommandTable;

namespace
{
constexpr int32_t REPLY_REFUSED = 502;
constexpr int32_t REPLY_NOT_ON_THIS_CORE = 506;

constexpr int32_t ERROR_TEST = 95;
constexpr int32_t TRIGGER_TEST_ERROR_ON = 87;
constexpr int32_t TRIGGER_TEST_ERROR_OFF = 88;

// The machine of the start filters, whose state names are "Filter" followed by the filter's name.
constexpr const char* FILTER_MACHINE = "Filter";
constexpr size_t FILTER_PREFIX_LENGTH = 6;
constexpr const char* READY_TEXT = "ready";

void refuse(TotabSignal* signal, int32_t code)
{
    signal->setReplyCode(code);
    signal->setAck(0);
}

// The filter names of the event controller's answer: its items, each without its first six characters.
std::string filterNames(const std::string& items)
{
    std::string names;
    size_t start = 0;
    for (;;)
    {
        const size_t end = std::min(items.find(',', start), items.size());
        if (start > 0)
            names += ',';
        if (end - start > FILTER_PREFIX_LENGTH)
            names.append(items, start + FILTER_PREFIX_LENGTH, end - start - FILTER_PREFIX_LENGTH);
        if (end == items.size())
            return names;
        start = end + 1;
    }
}
}  // namespace

void DynamicMiscMain::handleCommand(TotabSignal* signal)
{
    if (signal->getToken() == TOKEN_ACT_STAT_QUERY)
        answerStatus(signal);
    else if (runCommand(signal))
        signal->ReturnToSender();
}

bool DynamicMiscMain::runCommand(TotabSignal* signal)
{
    switch (signal->getToken())
    {
    case TOKEN_ITYP:
        if (coreType == 8)
            refuse(signal, REPLY_NOT_ON_THIS_CORE);
        else if (!VersionInfo::SetType(signal->getStr(0, 0)))
            refuse(signal, REPLY_REFUSED);
        else
            signal->setAck(1);
        return true;
    case TOKEN_INPR:
        setProgram(PRE_RUN, signal);
        return true;
    case TOKEN_RUPR:
        setProgram(RUN, signal);
        return true;
    case TOKEN_POPR:
        setProgram(POST_RUN, signal);
        return true;
    case TOKEN_INPR_QUERY:
    case TOKEN_RUPR_QUERY:
    case TOKEN_POPR_QUERY:
        signal->setInt(programs[(signal->getToken() - TOKEN_INPR_QUERY) / 2].number, 0, 0);
        break;
    case TOKEN_TYP1_QUERY:
        signal->setStr(VersionInfo::GetTrueType().c_str(), 0, 0);
        break;
    case TOKEN_ERR:
        EventController::sendError(ERROR_TEST, signal->getInt(0, 0));
        break;
    case TOKEN_ERP:
        EventController::sendTrigger(signal->getInt(0, 0) == 1 ? TRIGGER_TEST_ERROR_ON : TRIGGER_TEST_ERROR_OFF);
        break;
    case TOKEN_EV:
        EventSignal::sendEvent(static_cast<unsigned char>(signal->getStr(0, 0)[0]), signal->getInt(1, 0),
                               signal->getInt(2, 0), 0, 0, false);
        break;
    case TOKEN_LRDY_QUERY:
        queryNotReadyWords(signal);
        break;
    case TOKEN_RDY_QUERY:
    case TOKEN_LOWER_RDY_QUERY:
    case TOKEN_SRY_QUERY:
        queryNotReadyNames(signal);
        break;
    case TOKEN_NRDY_QUERY:
    case TOKEN_SRDY_WORD_QUERY:
        signal->setInt(static_cast<int32_t>(UserConds::instance().getSummaryMask(notReadyConditions)), 0, 0);
        break;
    case TOKEN_FAM_QUERY:
    {
        const CoreConfiguration* core = CoreConfiguration::Current();
        signal->setStr(core != nullptr ? core->GetFamily().c_str() : "", 0, 0);
        break;
    }
    case TOKEN_SRDY_QUERY:
        queryFilters(signal);
        return false;
    case TOKEN_CRDY:
        controllerReady(signal);
        break;
    case TOKEN_CRDY_QUERY:
    {
        MutexLock<Mutex> lock(setsMutex);
        signal->setInt(notReady.count(signal->getCuId()) == 0 ? 1 : 0, 0, 0);
        break;
    }
    case TOKEN_ACT_CRDY_QUERY:
    {
        MutexLock<Mutex> lock(setsMutex);
        signal->setInt(notReady.empty() ? 1 : 0, 0, 0);
        break;
    }
    case TOKEN_WCTR:
        waitForControllers(signal);
        break;
    case TOKEN_WCTR_QUERY:
        signal->setFixedPoint(FixedPoint((waitProcess != nullptr ? waitProcess->remainingTime() : 0) / 10.0, 1), 0, 0);
        break;
    case TOKEN_STOP_WCTR:
        if (waitProcess != nullptr)
            waitProcess->cancel();
        break;
    case TOKEN_STAT_QUERY:
        return queryStatus(signal);
    case TOKEN_ITYP_QUERY:
    {
        const std::string type = VersionInfo::GetOwnType() + (VersionInfo::IsResident() ? "-R" : "");
        signal->setStr(type.c_str(), 0, 0);
        signal->setOutStr("%s", type.c_str());
        break;
    }
    case TOKEN_TESTMODE:
        setTestMode(signal);
        return true;
    case TOKEN_TESTMODE_QUERY:
        queryTestMode(signal);
        return true;
    case TOKEN_MTNC:
        if (records[MAINTENANCE] != nullptr)
            records[MAINTENANCE]->enter(nullptr, signal->getStr(0, 0));
        break;
    case TOKEN_BTMP_QUERY:
        signal->setFixedPoint(FixedPoint(boardTemperatureTenths() / 10.0, 1), 0, 0);
        break;
    case TOKEN_TESTPAR1:
        testParameter = signal->getInt(0, 0);
        break;
    case TOKEN_ACT_TESTPAR1_QUERY:
        signal->setInt(testParameter, 0, 0);
        break;
    default:
        // Not this process's command: returned unacknowledged.
        return true;
    }
    signal->setAck(1);
    return true;
}

void DynamicMiscMain::queryNotReadyWords(TotabSignal* signal)
{
    // Word 3 first, word 0 last.
    const UserConds& conditions = UserConds::instance();
    for (uint32_t word = 0; word < 4; ++word)
        signal->setInt(static_cast<int32_t>(conditions.getActiveWord(notReadyConditions, 3 - word)), word, 0);
}

void DynamicMiscMain::queryNotReadyNames(TotabSignal* signal)
{
    const UserConds& conditions = UserConds::instance();
    bool anySet = false;
    for (uint32_t word = 0; word < 4; ++word)
        anySet = anySet || conditions.getActiveWord(notReadyConditions, word) != 0;
    signal->setStr(anySet ? conditions.getActiveNames(notReadyConditions).c_str() : READY_TEXT, 0, 0);
}

void DynamicMiscMain::setProgram(ProgramKind kind, TotabSignal* signal)
{
    const int32_t value = signal->getInt(0, 0);
    selectProgram(kind, value > 0 ? Program{value, std::to_string(value)} : defaultProgram(kind));
    signal->setAck(1);
}

void DynamicMiscMain::controllerReady(TotabSignal* signal)
{
    const int32_t controller = signal->getCuId();
    MutexLock<Mutex> lock(setsMutex);
    if (signal->getInt(0, 0) == 1)
    {
        notReady.erase(controller);
        waitedFor.erase(controller);
    }
    else
        notReady.insert(controller);
}

void DynamicMiscMain::waitForControllers(TotabSignal* signal)
{
    if (aborting || waitProcess == nullptr)
        return;
    {
        MutexLock<Mutex> lock(setsMutex);
        waitedFor = notReady;
    }
    // The time-out in tenths of a second: the value with one decimal, as an integer.
    waitProcess->start(signal->getScaled(0, 0) / 10, signal->takeSyncSignal());
}

bool DynamicMiscMain::queryStatus(TotabSignal* signal)
{
    if (parsedStatusQuery == nullptr || eventControllerPid <= 0)
    {
        // The core has not come far enough to ask its event controller.
        refuse(signal, REPLY_REFUSED);
        return true;
    }
    OSUtil::Send(parsedStatusQuery->clone(), eventControllerPid);
    pendingStatus.push_back(signal);
    return false;
}

void DynamicMiscMain::answerStatus(TotabSignal* answer)
{
    if (answer->getSender() != eventControllerPid)
    {
        TRACE_FORCE_STREAM("Signal not from EventController");
        ASSERT(false);
        answer->free();
        return;
    }
    if (pendingStatus.empty())
    {
        TRACE_FORCE_STREAM("StatusCmdSigList is empty");
        ASSERT(false);
        answer->free();
        return;
    }
    TotabSignal* request = pendingStatus.front();
    pendingStatus.pop_front();
    int32_t values[StatusSummary::VALUE_COUNT];
    for (int i = 0; i < StatusSummary::VALUE_COUNT; ++i)
        values[i] = answer->getInt(static_cast<uint32_t>(i), 0);
    answer->free();
    request->setStr(StatusSummary::format(values).c_str(), 0, 0);
    request->setAck(1);
    request->ReturnToSender();
}

void DynamicMiscMain::queryFilters(TotabSignal* signal)
{
    if (eventControllerPid <= 0)
    {
        refuse(signal, REPLY_REFUSED);
        signal->ReturnToSender();
        return;
    }
    OSUtil::Send(new GPInfoSignal(EventController::QUERY_REACHABLE_STATES, 0, FILTER_MACHINE), eventControllerPid);
    // Cookie 0 is the 1-second tick's.
    if (++lastFilterCookie == 0)
        ++lastFilterCookie;
    pendingFilters.push_back({signal, lastFilterCookie});
    (void)OSUtil::SetTimer(FILTER_QUERY_TIMEOUT_MS, lastFilterCookie, 1, nullptr);
}

void DynamicMiscMain::answerFilters(GPInfoSignal* answer)
{
    if (answer->getValue() != EventController::QUERY_REACHABLE_STATES)
    {
        handleSystemSignal(answer);
        return;
    }
    const std::string names = filterNames(answer->getText());
    answer->free();
    if (pendingFilters.empty())
    {
        // The answer came after its query had timed out.
        return;
    }
    TotabSignal* request = pendingFilters.front().command;
    pendingFilters.pop_front();
    request->setStr(names.empty() ? READY_TEXT : names.c_str(), 0, 0);
    request->setAck(1);
    request->ReturnToSender();
}

void DynamicMiscMain::filterQueryTimedOut(uint32_t cookie)
{
    for (auto query = pendingFilters.begin(); query != pendingFilters.end(); ++query)
    {
        if (query->cookie != cookie)
            continue;
        TotabSignal* request = query->command;
        pendingFilters.erase(query);
        refuse(request, REPLY_REFUSED);
        request->ReturnToSender();
        return;
    }
}

void DynamicMiscMain::setTestMode(TotabSignal* signal)
{
    if (!moduleLike)
    {
        refuse(signal, REPLY_NOT_ON_THIS_CORE);
        return;
    }
    if (signal->getInt(0, 0) == 1)
    {
        FILE* file = FileSystem::fopenShared(FileSystem::FLASH, TEST_MODE_FILE, "w");
        if (file != nullptr)
            (void)FileSystem::fclose(file);
    }
    else
        (void)FileSystem::removeShared(FileSystem::FLASH, TEST_MODE_FILE);
    VersionInfo::SetColdStart(true);
    signal->setAck(1);
}

void DynamicMiscMain::queryTestMode(TotabSignal* signal)
{
    if (!moduleLike && coreType != 6)
    {
        refuse(signal, REPLY_NOT_ON_THIS_CORE);
        return;
    }
    signal->setInt(testMode ? 1 : 0, 0, 0);
    const bool fileMode = moduleLike ? FileSystem::existsShared(FileSystem::FLASH, TEST_MODE_FILE) : testMode;
    signal->setInt(fileMode ? 1 : 0, 1, 0);
    signal->setAck(1);
}
