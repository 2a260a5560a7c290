#include "StaticMiscMain.h"

#include "Assertion.h"
#include "DeInitSignal.h"
#include "DiagBuffer.h"
#include "DynamicCoreParts.h"
#include "FileSystem.h"
#include "GPInfoSignal.h"
#include "InitSignal.h"
#include "OSUtilClock.h"
#include "PanicBuffer.h"
#include "ParsedCommand.h"
#include "ServiceSlot.h"
#include "SlaveTextFilter.h"
#include "StaticMiscHardware.h"
#include "Trace.h"
#include "VeltoPowerSig.h"
#include "VersionInfo.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
const char* const ASSERTION_FILE = "System/_forDiagAssertion.tmp";
const char* const RAMLOG_FILE = "System/Ramlog.txt";
const char* const RESET_REASON_FILE = "System/_forDiagRstReason.tmp";
const char* const STACK_HEADER = "FrameAddress ReturnAddress FrameSize";
constexpr int LINE_BUFFER = 1000;
// "~WEBS:ENABLE", registered for this process by the dynamic misc main: there is no web server on the
// PC, so the command is only acknowledged.
constexpr int32_t TOKEN_WEBS_ENABLE = 14100;

TraceScope staticMiscMainScope("StaticMiscMain");

// Name, entry format, storage kind, entries and the two further size numbers of each record, in the
// order they are created.
struct RecordForm
{
    const char* name;
    const char* format;
    int32_t kind;
    int32_t lines;
    int32_t timeMode;
    int32_t entrySize;
};
const RecordForm RECORD_FORMS[] = {
    {"PANIC", "%s", DIAG_FLASH, 100, 1, 4},
    {"PANICSTACK", "%s", DIAG_RAM, 50, 1, 4},
    {"REVS", "%s [%04d]", DIAG_FLASH, 10, 0, 4},
    {"TON", "%u,%u,%u", DIAG_NVRAM, 10, 1, 18},
    {"SLAVE", "%s", DIAG_FLASH, 25, 0, 4},
    {"SLAVEPROT", "%s", DIAG_RAM, 100, 0, 4},
    {"TCHG", "%s", DIAG_FLASH, 50, 0, 4},
};

std::atomic<StaticMiscMain*> instance{nullptr};

// Program-wide: a new instance goes on with the arrivals its predecessor saw.
SlaveTextFilter& slaveTextFilter()
{
    static SlaveTextFilter filter;
    return filter;
}

// The PC's hardware services know no reset-reason words and report no watchdog reset: every reason
// has code 0.
uint32_t reasonCode(const char*)
{
    return 0;
}

void removeLineFeed(char* line)
{
    const size_t length = std::strlen(line);
    if (length > 0 && line[length - 1] == '\n')
        line[length - 1] = '\0';
}

uint32_t nowSeconds()
{
    return static_cast<uint32_t>(OSUtil::GetTime());
}

class StaticMiscMainMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup&) override { return new StaticMiscMain(); }
};

StaticMiscMainMaker maker;
const DynamicCoreParts::ProcessRegistrar registrar("StaticMiscMain", maker);
}  // namespace

StaticMiscMain::StaticMiscMain() : AppProcess("StaticMiscMain", PRIORITY, STACK_SIZE, 1)
{
    if (instance.exchange(this) != nullptr)
        PANIC("second instance");
}

StaticMiscMain::~StaticMiscMain()
{
    StaticMiscMain* self = this;
    instance.compare_exchange_strong(self, nullptr);
}

StaticMiscMain* StaticMiscMain::getInstance()
{
    StaticMiscMain* current = instance.load();
    if (current == nullptr)
        PANIC("no such instance");
    return current;
}

void StaticMiscMain::sigHandler(SigBase* signal)
{
    if (auto* command = dynamic_cast<ParsedCommand*>(signal))
    {
        answerCommand(*command);
        signal->ReturnToSender();
        return;
    }
    if (auto* power = signalCast<VeltoPowerSig>(signal))
    {
        busPower.store(power->IsOn(), std::memory_order_release);
        if (StaticMiscHardware* hardware = ServiceSlot<StaticMiscHardware>::Get())
            hardware->setBusPower(power->IsOn());
        power->free();
        return;
    }
    auto* info = signalCast<GPInfoSignal>(signal);
    if (info == nullptr)
    {
        handleSystemSignal(signal);
        return;
    }
    enterSlaveText(info->getValue() != 0, info->getText());
    info->free();
}

void StaticMiscMain::answerCommand(ParsedCommand& command)
{
    if (command.getToken() != TOKEN_WEBS_ENABLE)
        return;
    TRACE_PRINTF(staticMiscMainScope, 1, "StaticMiscMain: ~WEBS:ENABLE %d acknowledged, no web server on the PC",
                 static_cast<int>(command.getInt(0, 0)));
    command.setAck(1);
}

void StaticMiscMain::enterSlaveText(bool protocol, const std::string& text)
{
    // Texts outside the records' life are dropped without advancing the filter.
    if (protocol)
    {
        if (buffers[SLAVE_PROTOCOL] != nullptr && slaveTextFilter().admit(text, nowSeconds()))
            buffers[SLAVE_PROTOCOL]->enter(nullptr, text.c_str());
    }
    else if (buffers[SLAVE] != nullptr)
        buffers[SLAVE]->enter(nullptr, text.c_str());
}

void StaticMiscMain::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 2:
        createBuffers();
        break;
    case 3:
        readAssertionFile();
        readStackDump();
        readResetReasons();
        break;
    case 4:
        if (StaticMiscHardware* hardware = ServiceSlot<StaticMiscHardware>::Get())
            hardware->installInterrupts();
        break;
    case 6:
        endStartUp();
        break;
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

void StaticMiscMain::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 3)
    {
        if (StaticMiscHardware* hardware = ServiceSlot<StaticMiscHardware>::Get())
            hardware->removeInterrupts();
    }
    else if (signal->getPhase() == 5)
        for (auto& buffer : buffers)
            buffer.reset();
    AppProcess::DefaultDeInitHandler(signal);
}

void StaticMiscMain::markTimeOn()
{
    if (buffers[TIME_ON] != nullptr)
        buffers[TIME_ON]->enter(nullptr, nowSeconds(), TON_TIME_MARK, 0u);
}

const DiagBuffer* StaticMiscMain::getBuffer(const std::string& name) const
{
    for (int record = 0; record < RECORD_COUNT; ++record)
        if (name == RECORD_FORMS[record].name)
            return buffers[record].get();
    return nullptr;
}

void StaticMiscMain::createBuffers()
{
    for (int record = 0; record < RECORD_COUNT; ++record)
        if (buffers[record] == nullptr)
        {
            const RecordForm& form = RECORD_FORMS[record];
            buffers[record] = std::make_unique<DiagBuffer>(form.name, form.format, form.kind, form.lines, form.timeMode,
                                                           form.entrySize);
        }
}

void StaticMiscMain::readAssertionFile()
{
    FILE* file = FileSystem::fopenShared(FileSystem::FLASH, ASSERTION_FILE, "r");
    if (file == nullptr)
        return;
    char line[LINE_BUFFER];
    while (std::fgets(line, LINE_BUFFER, file) != nullptr)
    {
        removeLineFeed(line);
        if (buffers[PANIC_RECORD] != nullptr)
            buffers[PANIC_RECORD]->enter(nullptr, line);
    }
    (void)FileSystem::fclose(file);
    FileSystem::removeShared(FileSystem::FLASH, ASSERTION_FILE);
}

void StaticMiscMain::readStackDump()
{
    FILE* file = FileSystem::fopenShared(FileSystem::FLASH, RAMLOG_FILE, "r");
    if (file == nullptr)
        return;
    char line[LINE_BUFFER];
    bool headerSeen = false;
    std::vector<std::string> frames;
    while (std::fgets(line, LINE_BUFFER, file) != nullptr)
    {
        removeLineFeed(line);
        if (!headerSeen)
        {
            headerSeen = std::strstr(line, STACK_HEADER) != nullptr;
            continue;
        }
        const char* frame = std::strstr(line, "0x");
        if (frame != nullptr)
        {
            frames.emplace_back(frame);
            continue;
        }
        // The dump ends at the first line without a frame: newest frame first, the header last.
        if (buffers[PANIC_STACK] != nullptr)
        {
            for (auto kept = frames.rbegin(); kept != frames.rend(); ++kept)
                buffers[PANIC_STACK]->enter(nullptr, kept->c_str());
            buffers[PANIC_STACK]->enter(nullptr, STACK_HEADER);
        }
        break;
    }
    (void)FileSystem::fclose(file);
}

void StaticMiscMain::readResetReasons()
{
    FILE* file = FileSystem::fopenShared(FileSystem::FLASH, RESET_REASON_FILE, "r");
    if (file == nullptr)
        return;
    unsigned long seconds = 0;
    char reason[31];
    while (std::fscanf(file, "%lu:%30s", &seconds, reason) == 2)
    {
        removeLineFeed(reason);
        if (buffers[TIME_ON] != nullptr)
            buffers[TIME_ON]->enter(nullptr, static_cast<uint32_t>(seconds), TON_RESET_REASON, reasonCode(reason));
    }
    (void)FileSystem::fclose(file);
    FileSystem::removeShared(FileSystem::FLASH, RESET_REASON_FILE);
}

void StaticMiscMain::endStartUp()
{
    if (buffers[TIME_ON] != nullptr)
        buffers[TIME_ON]->enter(nullptr, nowSeconds(), TON_POWER_ON, reasonCode(PanicBuffer::GetWatchdogReason()));
    if (VersionInfo::IsNewRevision() && buffers[REVISIONS] != nullptr)
        buffers[REVISIONS]->enter(nullptr, VersionInfo::GetRevision().c_str(),
                                  static_cast<int>(VersionInfo::GetBuildNoValue() % 10000));
    const std::string type = VersionInfo::GetType();
    const std::string serial = VersionInfo::GetSerialNumber();
    bool changed = false;
    if (type != VersionInfo::GetLastType())
    {
        VersionInfo::SetLastType(type);
        changed = true;
    }
    if (serial != VersionInfo::GetLastSerialNumber())
    {
        VersionInfo::SetLastSerialNumber(serial);
        VersionInfo::SetTrueType(type);
        VersionInfo::SetOrigType(type);
        changed = true;
    }
    if (changed && buffers[TYPE_CHANGE] != nullptr)
        buffers[TYPE_CHANGE]->enter(nullptr, (type + ":" + serial).c_str());
}
