#include "ResidentProc.h"

#include "CanSlaveAppSig.h"
#include "CommandRegistrar.h"
#include "DynamicCoreParts.h"
#include "FileSystem.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "Parser.h"
#include "ResidentCu.h"
#include "SignalHandle.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceScope.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
TraceScope& residentScope = ResidentProc::traceScope();

constexpr int32_t RESIDENT_MODULE_CORE = 3;
constexpr int32_t RESIDENT_SLAVE_CORE = 5;
constexpr uint32_t BLINK_TICK_MS = 100;
constexpr uint8_t BLINK_CYCLE = 4;
constexpr uint32_t INSTRUMENT_ID = 0x2000;
// The slave's panic text: group 2, command 2, from address 0, at most 128 bytes.
constexpr uint8_t PANIC_GROUP = 2;
constexpr uint8_t PANIC_COMMAND = 2;

const SyntaxTableEntry COMMANDS[] = {
    {"~PANIC? <out:str>", ResidentProc::TOKEN_PANIC, "Resident", nullptr, CommandRegistrar::NON_OFFICIALS},
    {"~USB:WR <inout:str><inout:str>", ResidentProc::TOKEN_USB_WRITE, "Resident", nullptr,
     CommandRegistrar::NON_OFFICIALS},
    {"~USB:RD <inout:str><out:str>", ResidentProc::TOKEN_USB_READ, "Resident", nullptr,
     CommandRegistrar::NON_OFFICIALS},
    {"~USB:DEL <inout:str>", ResidentProc::TOKEN_USB_DELETE, "Resident", nullptr, CommandRegistrar::NON_OFFICIALS},
    {"IDN", ResidentProc::TOKEN_IDENTIFY, "Resident", nullptr, INSTRUMENT_ID},
};

class ResidentMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup& setup) override { return new ResidentProc(setup.coreType); }
};

ResidentMaker maker;
const DynamicCoreParts::ProcessRegistrar registrar("Resident", maker);

bool UsbMounted()
{
    return FileSystem::GetDriveState(FileSystem::USB) == FileSystem::MOUNTED;
}

// The name a written file gets at the top of the drive: the base name cut to 8 characters, ".", the
// extension.
std::string ShortName(const std::string& given)
{
    const std::string base = given.substr(given.rfind('/') + 1);
    const size_t dot = base.rfind('.');
    const std::string stem = dot == std::string::npos ? base : base.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : base.substr(dot + 1);
    return stem.substr(0, 8) + "." + extension;
}
}  // namespace

TraceScope& ResidentProc::traceScope()
{
    static TraceScope scope("ResidentTrace");
    return scope;
}

ResidentProc::ResidentProc(int32_t coreType)
    : CuProcess({"Resident", "EV", 0, 0, 10, 1024, 2, 1}), coreType(coreType)
{
}

ResidentProc::~ResidentProc()
{
    // The units belong to the thread: it ends first.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
}

bool ResidentProc::acceptBufferSizes(uint16_t, uint16_t inSize)
{
    return inSize > 32;
}

CuBase* ResidentProc::createCu(int32_t controllerId, uint32_t socketId, uint16_t outSize, uint16_t inSize)
{
    return new ResidentCu(controllerId, socketId, getTavokPid(), outSize, inSize, *this);
}

void ResidentProc::greet(CuBase& unit) const
{
    auto& connection = static_cast<ResidentCu&>(unit);
    connection.sendText("EC 00004");
    if (ready)
        connection.sendText("EC 00010");
}

void ResidentProc::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 2)
    {
        Parser::registerSyntaxList(static_cast<uint32_t>(std::size(COMMANDS)), COMMANDS);
        if (coreType == RESIDENT_MODULE_CORE)
        {
            timer = OSUtil::SetTimer(BLINK_TICK_MS, 0, -1, nullptr);
        }
        else if (coreType == RESIDENT_SLAVE_CORE)
        {
            proxyPid = signal->getPid("CanSlaveProxy");
            OSUtil::Send(new CanSlaveAppRegSig(GetPid(), PANIC_GROUP), proxyPid);
        }
    }
    else if (signal->getPhase() == 6)
    {
        std::vector<CuBase*> units;
        collectCus(units);
        for (CuBase* unit : units)
            static_cast<ResidentCu*>(unit)->sendText("EC 00010");
        ready = true;
    }
    CuProcess::DefaultInitHandler(signal);
}

void ResidentProc::sigHandler(SigBase* signal)
{
    if (auto* command = signalCast<TotabSignal>(signal))
        handleCommand(command);
    else if (signalCast<TimeOverSignal>(signal) != nullptr)
    {
        signal->free();
        blink();
    }
    else if (signalCast<CanSlaveAppConSig>(signal) != nullptr)
    {
        signal->free();
        auto* request = new uint8_t[3]{0x00, 0x00, 0x80};
        OSUtil::Send(new CanSlaveAppDataSig(PANIC_GROUP, PANIC_COMMAND, request, 3), proxyPid);
    }
    else if (auto* answer = signalCast<CanSlaveAppDataSig>(signal))
        takePanicText(answer);
    else
        handleSystemSignal(signal);
}

void ResidentProc::handleCommand(TotabSignal* command)
{
    bool success = true;
    switch (command->getToken())
    {
    case TOKEN_PANIC:
        command->setStr(panicText.c_str(), 0, 0);
        break;
    case TOKEN_USB_WRITE:
        success = writeUsbFile(*command);
        break;
    case TOKEN_USB_READ:
        success = readUsbFile(*command);
        break;
    case TOKEN_USB_DELETE:
        success = deleteUsbFile(*command);
        break;
    case TOKEN_IDENTIFY:
        identifyCount = IDENTIFY_TICKS;
        break;
    default:
        TRACE_STREAM(residentScope, 1, "Resident: unknown command");
        success = false;
        break;
    }
    // Every failed file command answers 250.
    if (!success && command->getToken() >= TOKEN_USB_WRITE && command->getToken() <= TOKEN_USB_DELETE)
        command->setReplyCode(ERROR_FILE);
    command->setAck(success ? 1 : 0);
    command->ReturnToSender();
}

bool ResidentProc::writeUsbFile(TotabSignal& command)
{
    if (!UsbMounted())
        return false;
    const std::string name = ShortName(command.getStr(0, 0));
    FILE* file = FileSystem::fopenShared(FileSystem::USB, name, "w");
    if (file == nullptr)
        return false;
    const bool written = std::fprintf(file, "%s", command.getStr(1, 0)) >= 0;
    return FileSystem::fclose(file) && written;
}

bool ResidentProc::readUsbFile(TotabSignal& command)
{
    const std::string path = command.getStr(0, 0);
    // The empty path names the drive itself.
    if (!UsbMounted() || path.empty())
        return false;
    FILE* file = FileSystem::fopenShared(FileSystem::USB, path, "r");
    if (file == nullptr)
        return false;
    char text[READ_LIMIT + 1] = {};
    const size_t count = std::fread(text, 1, READ_LIMIT, file);
    const bool failed = std::ferror(file) != 0;
    const bool closed = FileSystem::fclose(file);
    if (failed || !closed)
        return false;
    text[count] = '\0';
    command.setStr(text, 1, 0);
    return true;
}

bool ResidentProc::deleteUsbFile(TotabSignal& command)
{
    const std::string path = command.getStr(0, 0);
    return UsbMounted() && !path.empty() && FileSystem::removeShared(FileSystem::USB, path);
}

void ResidentProc::blink()
{
    // The status indicator has no light on the PC: only the cycle runs.
    if (identifyCount != 0)
    {
        --identifyCount;
        return;
    }
    blinkCounter = blinkCounter == BLINK_CYCLE ? 0 : static_cast<uint8_t>(blinkCounter + 1);
}

void ResidentProc::takePanicText(CanSlaveAppDataSig* answer)
{
    SignalHandle<CanSlaveAppDataSig> held(answer);
    const uint8_t length = answer->getDataLength();
    const std::unique_ptr<uint8_t[]> data(answer->takeData());
    if (answer->getGroup() != PANIC_GROUP || answer->getCommand() != PANIC_COMMAND || length < 3 || data[2] == 0)
        return;
    // The length byte counts the terminating byte; the text ends at its first zero byte, within the data
    // received.
    const size_t count = std::min<size_t>(data[2] - 1u, length - 3u);
    const char* text = reinterpret_cast<const char*>(data.get() + 3);
    panicText.assign(text, strnlen(text, count));
}
