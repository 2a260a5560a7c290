#include "StaticMiscBase.h"

#include "Assertion.h"
#include "CoreConfiguration.h"
#include "DeInitSignal.h"
#include "DiagRecorder.h"
#include "DiagRecorderMaker.h"
#include "FileReplacement.h"
#include "FileSystem.h"
#include "GPFunctionSignal.h"
#include "InitSignal.h"
#include "OSUtilClock.h"
#include "PanicBuffer.h"
#include "ServiceSlot.h"

#include <cstdio>
#include <cstdlib>
#include <deque>

namespace
{
constexpr const char* ASSERTION_LIST = "System/AssertionList.txt";
constexpr const char* RESET_REASON_FILE = "System/_forDiagRstReason.tmp";
constexpr const char* DATE_CHANGE_HEADER = "%u, %u";
constexpr const char* ASSERTION_HEADER = "%s";
constexpr int FLASH_STORAGE = 2;
// Longest line read back from the assertion list; a longer one comes back as several.
constexpr int LINE_LENGTH = 1000;
constexpr int32_t RESIDENT_CORE_TYPE = 1;

std::unique_ptr<DiagRecorder> MakeBuffer(const char* name, const char* header, int size3)
{
    DiagRecorderMaker* diagnosis = ServiceSlot<DiagRecorderMaker>::Get();
    if (diagnosis == nullptr)
        return nullptr;
    return diagnosis->create(name, header, FLASH_STORAGE, 10, 1, size3);
}

// The newest reports of the list, at most keep of them.
std::deque<std::string> ReadAssertionList(size_t keep)
{
    std::deque<std::string> lines;
    FILE* list = FileSystem::fopenShared(FileSystem::FLASH, ASSERTION_LIST, "r");
    if (list == nullptr)
        return lines;
    char line[LINE_LENGTH + 1];
    while (std::fgets(line, sizeof line, list) != nullptr)
    {
        lines.emplace_back(line);
        if (lines.size() > keep)
            lines.pop_front();
    }
    (void)FileSystem::fclose(list);  // read only: a failed close loses nothing
    return lines;
}

// Writes the list into the temporary file and puts it in place of the old list only when it is whole,
// so that a failed write never loses the history.
bool WriteAssertionList(const std::deque<std::string>& lines)
{
    FileReplacement replacement(FileSystem::FLASH, ASSERTION_LIST, FileReplacement::SHARED, "w");
    FILE* list = replacement.File();
    if (list == nullptr)
        return false;
    bool written = true;
    for (const std::string& line : lines)
        written = written && std::fputs(line.c_str(), list) >= 0;
    return written && replacement.Commit();
}
}  // namespace

StaticMiscBase::StaticMiscBase() : AppProcess("StaticMiscBase", PRIORITY, STACK_SIZE, 1) {}

StaticMiscBase::~StaticMiscBase() = default;

void StaticMiscBase::sigHandler(SigBase* signal)
{
    if (auto* function = signalCast<GPFunctionSignal>(signal))
        handleFunction(function);
    else if (auto* info = signalCast<GPInfoSignal>(signal))
        handleAssertionReport(info);
    else
        handleSystemSignal(signal);
}

void StaticMiscBase::handleFunction(GPFunctionSignal* signal)
{
    if (signal->getFunction() != FUNCTION_CLOCK_CHANGE)
    {
        PANIC("Unexpected function");
        signal->free();
        return;
    }
    const int64_t now = OSUtil::GetTime();
    const int64_t newTime = signal->getValue();
    if (std::llabs(newTime - now) > CLOCK_CHANGE_LIMIT_SECONDS && dateChangeBuffer)
    {
        char entry[64];
        std::snprintf(entry, sizeof entry, DATE_CHANGE_HEADER, static_cast<unsigned>(now), static_cast<unsigned>(newTime));
        dateChangeBuffer->enter(entry);
    }
    OSUtil::SetTime(newTime);
    signal->free();
}

void StaticMiscBase::handleAssertionReport(GPInfoSignal* signal)
{
    std::deque<std::string> lines = ReadAssertionList(ASSERTION_LIST_SIZE - 1);
    lines.push_back(signal->getText());
    FileSystem::mkdirShared(FileSystem::FLASH, FileSystem::GetDirectory(ASSERTION_LIST));
    WriteAssertionList(lines);
    if (assertionBuffer)
        assertionBuffer->enter(signal->getText());
    signal->free();
}

void StaticMiscBase::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 2:
        dateChangeBuffer = MakeBuffer("DCHG", DATE_CHANGE_HEADER, 23);
        assertionBuffer = MakeBuffer("ASRT", ASSERTION_HEADER, 120);
        break;
    case 3:
    {
        if (CoreConfiguration::Exists() && CoreConfiguration::Current()->GetType() == RESIDENT_CORE_TYPE)
        {
            if (FILE* reasons = FileSystem::fopenShared(FileSystem::FLASH, RESET_REASON_FILE, "a+"))
            {
                std::fprintf(reasons, "%lu:%s\n", static_cast<unsigned long>(static_cast<uint32_t>(OSUtil::GetTime())),
                             PanicBuffer::GetWatchdogReason());
                (void)FileSystem::fclose(reasons);  // as a failed open, a lost line is not reported
            }
        }
        break;
    }
    case 6:
        if (CoreConfiguration::Exists())
            CoreConfiguration::Current()->Validate();
        break;
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

void StaticMiscBase::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 5)
    {
        dateChangeBuffer.reset();
        assertionBuffer.reset();
    }
    AppProcess::DefaultDeInitHandler(signal);
}
