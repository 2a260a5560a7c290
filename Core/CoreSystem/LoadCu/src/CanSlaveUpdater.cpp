#include "CanSlaveUpdater.h"

#include "CanSlaveAppSig.h"
#include "FwImageHeader.h"
#include "FwUpdateDataSig.h"
#include "FwUpdateResetSig.h"
#include "FwUpdateSig.h"
#include "FwUpdateSuperuserSig.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "Trace.h"
#include "TraceForced.h"
#include "TraceScope.h"
#include "VersionInfo.h"
#include "VersionInfoExtended.h"

#include <algorithm>
#include <cstring>

namespace
{
TraceScope updaterScope("CanSlaveUpdater");

#define UPDATER_TRACE(text) TRACE_STREAM(updaterScope, 1, "CanSlaveUpdater: " << text)

constexpr int STATE_IDLE = 0;
constexpr int STATE_ERASING = 1;
constexpr int STATE_WRITING = 2;
constexpr int STATE_ERROR = 4;

constexpr int ERROR_HEADER = 1;
constexpr int ERROR_ERASE = 3;
constexpr int ERROR_WRITE = 4;
constexpr int ERROR_RUNNING = 5;
constexpr int ERROR_MISMATCH = 7;
constexpr int ERROR_NOT_ACTIVE = 10;

void putBigEndian(uint8_t* bytes, uint32_t value)
{
    bytes[0] = static_cast<uint8_t>(value >> 24);
    bytes[1] = static_cast<uint8_t>(value >> 16);
    bytes[2] = static_cast<uint8_t>(value >> 8);
    bytes[3] = static_cast<uint8_t>(value);
}
}  // namespace

CanSlaveUpdater::CanSlaveUpdater(int32_t reportPid, uint32_t answerWaitMs)
    : AppProcess("CanSlaveUpdater", PRIORITY, STACK_SIZE, 1), reportPid(reportPid), answerWaitMs(answerWaitMs)
{
    if (reportPid != -1)
        OSUtil::Send(new FwUpdateSig(currentState, currentError), reportPid);
}

CanSlaveUpdater::~CanSlaveUpdater()
{
    // The thread ends before the object it runs goes.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
}

void CanSlaveUpdater::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        proxyPid = signal->getPid("CanSlaveProxy");
        break;
    case 2:
        OSUtil::Send(new CanSlaveAppRegSig(GetPid(), GROUP), proxyPid);
        break;
    case 5:
        active = true;
        break;
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

void CanSlaveUpdater::sigHandler(SigBase* signal)
{
    if (auto* data = signalCast<FwUpdateDataSig>(signal))
    {
        parse(data->GetData(), data->GetLength());
        signal->ReturnToSender();
    }
    else if (signalCast<FwUpdateResetSig>(signal) != nullptr)
    {
        signal->free();
        reset();
    }
    else if (auto* superuser = signalCast<FwUpdateSuperuserSig>(signal))
    {
        superuserLevel = superuser->GetLevel();
        signal->free();
    }
    else if (signalCast<CanSlaveAppConSig>(signal) != nullptr)
        signal->free();
    else if (auto* late = signalCast<CanSlaveAppDataSig>(signal))
    {
        // A late answer. An unknown command is traced and dropped: it must not end the program.
        if (late->getCommand() > COMMAND_WRITE)
            TRACE_FORCE_STREAM("unexpected command");
        signal->free();
    }
    else
        handleSystemSignal(signal);
}

void CanSlaveUpdater::reset()
{
    headerReader.Reset();
    parserState = PARSER_IDLE;
    pendingCount = 0;
    setState(STATE_IDLE, 0);
}

void CanSlaveUpdater::setState(int state, int error)
{
    currentState = state;
    currentError = error;
    UPDATER_TRACE("new state " << state << ", error " << error);
    if (reportPid != -1)
        OSUtil::Send(new FwUpdateSig(state, error), reportPid);
}

void CanSlaveUpdater::refuse(int error, const char* text)
{
    UPDATER_TRACE(text);
    parserState = PARSER_ERROR;
    setState(STATE_ERROR, error);
}

void CanSlaveUpdater::parse(const uint8_t* data, uint32_t length)
{
    uint32_t at = 0;
    while (at < length)
    {
        switch (parserState)
        {
        case PARSER_IDLE:
        case PARSER_HEADER:
        {
            const bool opening = !headerReader.InHeader() && data[at] == '#';
            const FwHeaderReader::Result result = headerReader.Consume(data[at++]);
            if (opening)
                UPDATER_TRACE("header/trailer");
            parserState = headerReader.InHeader() ? PARSER_HEADER : PARSER_IDLE;
            if (result == FwHeaderReader::HEADER)
            {
                const FwImageHeader header(headerReader.Header());
                if (header.IsTrailer())
                    UPDATER_TRACE("was trailer");
                else
                {
                    UPDATER_TRACE("#" << header.Text() << "#");
                    beginSection(header.Text());
                }
            }
            else if (result == FwHeaderReader::TOO_LONG)
                refuse(ERROR_HEADER, "invalid header !");
            break;
        }
        case PARSER_DATA:
        {
            const uint32_t count = std::min(length - at, sectionLength - bytesDone);
            const int32_t taken = write(data + at, currentAddress, count);
            if (taken < 0)
            {
                refuse(ERROR_WRITE, "write error !");
                return;
            }
            at += static_cast<uint32_t>(taken);
            bytesDone += static_cast<uint32_t>(taken);
            currentAddress += static_cast<uint32_t>(taken);
            if (bytesDone == sectionLength)
                finishSection();
            break;
        }
        default:
            return;
        }
    }
}

void CanSlaveUpdater::beginSection(const std::string& text)
{
    parserState = PARSER_DATA;
    endReport = false;
    signedWrite = false;
    if (!active)
    {
        refuse(ERROR_NOT_ACTIVE, "Slave not active yet !");
        return;
    }
    FwImageHeader header(text);
    header.ToUpper();
    if (header.HasWord("RESIDENT"))
    {
        target = TARGET_RESIDENT;
        UPDATER_TRACE("is resident");
    }
    else if (header.HasWord("MAIN"))
    {
        target = TARGET_MAIN;
        UPDATER_TRACE("is main");
    }
    else
    {
        target = TARGET_BOOT;
        endReport = true;
        UPDATER_TRACE("is bootloader");
    }
    const bool residentRuns = VersionInfo::IsResident();
    if (residentRuns ? target == TARGET_RESIDENT : target != TARGET_RESIDENT)
    {
        refuse(ERROR_RUNNING, "update of running system not allowed !");
        return;
    }
    if (superuserLevel == 1 || header.HasWord("SUPER"))
        UPDATER_TRACE("all checks disabled");
    else if (!checkTarget(header))
        return;
    if (!readAddresses(header))
        return;
    const bool signature = header.HasWord("SIGNATURE");
    const bool erasing = header.HasWord("ERASE");
    const bool writing = header.HasWord("WRITE");
    if (signature)
        UPDATER_TRACE("signature access");
    if (erasing)
        UPDATER_TRACE("found ERASE");
    if (writing)
        UPDATER_TRACE("found WRITE");
    if (!erasing && !writing)
    {
        refuse(ERROR_HEADER, "invalid header !");
        return;
    }
    bytesDone = 0;
    currentAddress = startAddress;
    if (erasing)
    {
        setState(STATE_ERASING, 0);
        if (!erase(startAddress, sectionLength))
        {
            refuse(ERROR_ERASE, "erase failed !");
            return;
        }
        if (signature && target == TARGET_MAIN)
            VersionInfoExtended::SetMainAvailable(false);
        else if (signature)
            VersionInfoExtended::SetResidentAvailable(false);
    }
    if (!writing)
    {
        parserState = PARSER_IDLE;
        return;
    }
    setState(STATE_WRITING, 0);
    if (signature)
    {
        // The firmware counts as present only once its last group is written.
        signedWrite = true;
        endReport = true;
    }
    if (sectionLength == 0)
        finishSection();
}

bool CanSlaveUpdater::checkTarget(const FwImageHeader& header)
{
    std::string value;
    if (header.Value("TARGET=", value))
    {
        const std::string ownTarget = VersionInfo::GetTarget().empty() ? "UNKNOWN" : VersionInfo::GetTarget();
        UPDATER_TRACE("fw target: " << value);
        UPDATER_TRACE("hw target: " << ownTarget);
        if (value.find(ownTarget) == std::string::npos)
        {
            refuse(ERROR_MISMATCH, "target mismatch !");
            return false;
        }
        UPDATER_TRACE("target match");
    }
    else if (target == TARGET_MAIN)
        UPDATER_TRACE("no target info, ok");
    else
    {
        refuse(ERROR_HEADER, "no target info !");
        return false;
    }
    if (header.Value("TYPE=", value))
    {
        const std::string ownType = VersionInfo::GetPlainType();
        UPDATER_TRACE("fw type " << value);
        UPDATER_TRACE("hw type " << ownType);
        if (value.find(ownType) == std::string::npos)
        {
            refuse(ERROR_MISMATCH, "type mismatch !");
            return false;
        }
        UPDATER_TRACE("type match");
    }
    else if (target == TARGET_MAIN)
    {
        refuse(ERROR_HEADER, "no type info !");
        return false;
    }
    else
        UPDATER_TRACE("no type info, ok");
    return true;
}

bool CanSlaveUpdater::readAddresses(const FwImageHeader& header)
{
    std::string value;
    if (!header.HexValue("START=", startAddress))
    {
        refuse(ERROR_HEADER, "no start address !");
        return false;
    }
    (void)header.Value("START=", value);
    UPDATER_TRACE("start address " << value);
    if (!header.HexValue("LEN=", sectionLength))
    {
        refuse(ERROR_HEADER, "no length !");
        return false;
    }
    (void)header.Value("LEN=", value);
    UPDATER_TRACE("length " << value);
    if (!header.Value("REV=", revision))
    {
        refuse(ERROR_HEADER, "no revision !");
        return false;
    }
    UPDATER_TRACE("revision " << revision);
    if (!header.Value("BLDN=", buildNumber))
    {
        refuse(ERROR_HEADER, "no build number !");
        return false;
    }
    UPDATER_TRACE("build number " << buildNumber);
    return true;
}

void CanSlaveUpdater::finishSection()
{
    // A tail shorter than a group belongs to this section: it goes out padded, never merged into the
    // next section's data.
    if (pendingCount > 0)
    {
        std::fill(pending + pendingCount, pending + GROUP_SIZE, 0xFF);
        pendingCount = 0;
        if (!sendGroup(pendingAddress, pending))
        {
            refuse(ERROR_WRITE, "write error !");
            return;
        }
    }
    if (signedWrite)
    {
        if (target == TARGET_MAIN)
            VersionInfoExtended::SetMainAvailable(true);
        else
            VersionInfoExtended::SetResidentAvailable(true);
        const bool residentRuns = VersionInfo::IsResident();
        if ((target == TARGET_MAIN && residentRuns) || (target == TARGET_RESIDENT && !residentRuns))
            VersionInfo::SetOtherVersion(revision, buildNumber);
    }
    parserState = PARSER_IDLE;
    if (endReport)
        setState(STATE_IDLE, 0);
    UPDATER_TRACE("undef");
}

bool CanSlaveUpdater::erase(uint32_t start, uint32_t length)
{
    // Every sector that the section touches, from the one holding its first byte.
    const uint32_t first = start / SECTOR_SIZE;
    const uint32_t count = length == 0 ? 0 : (start + length - 1) / SECTOR_SIZE - first + 1;
    UPDATER_TRACE("erasing " << count << " sector(s)");
    for (uint32_t sector = first; sector < first + count; ++sector)
    {
        auto* address = new uint8_t[4];
        putBigEndian(address, sector * SECTOR_SIZE);
        if (!request(COMMAND_ERASE, address, 4))
            return false;
    }
    return true;
}

int32_t CanSlaveUpdater::write(const uint8_t* data, uint32_t address, uint32_t count)
{
    if (pendingCount == 0)
    {
        count = std::min(count, GROUP_SIZE);
        if (count == GROUP_SIZE)
            return sendGroup(address, data) ? static_cast<int32_t>(count) : -1;
        std::memcpy(pending, data, count);
        pendingCount = count;
        pendingAddress = address;
        UPDATER_TRACE("store and wait, " << count);
        return static_cast<int32_t>(count);
    }
    const uint32_t room = GROUP_SIZE - pendingCount;
    count = std::min(count, room);
    std::memcpy(pending + pendingCount, data, count);
    pendingCount += count;
    if (count < room)
    {
        UPDATER_TRACE("2nd store and wait, " << count);
        return static_cast<int32_t>(count);
    }
    UPDATER_TRACE("write stored");
    pendingCount = 0;
    return sendGroup(pendingAddress, pending) ? static_cast<int32_t>(count) : -1;
}

bool CanSlaveUpdater::sendGroup(uint32_t address, const uint8_t* bytes)
{
    auto* message = new uint8_t[4 + GROUP_SIZE];
    putBigEndian(message, address);
    std::memcpy(message + 4, bytes, GROUP_SIZE);
    return request(COMMAND_WRITE, message, 4 + GROUP_SIZE);
}

bool CanSlaveUpdater::request(uint8_t command, uint8_t* data, uint8_t length)
{
    CanSlaveAppDataSig* answer = CanSlaveAppDataSig::sendAndWaitReply(new CanSlaveAppDataSig(GROUP, command, data, length),
                                                                      proxyPid, static_cast<int32_t>(answerWaitMs));
    if (answer == nullptr)
        return false;
    uint8_t status = 1;
    const bool answered = answer->copyData(&status, 1) == 1;
    answer->free();
    return answered && status == 0;
}
