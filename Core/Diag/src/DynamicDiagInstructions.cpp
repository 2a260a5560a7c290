// The DIAG instructions of the dynamic core's diagnosis process and the listings they start.
#include "BufDesc.h"
#include "CntDesc.h"
#include "CoreConfiguration.h"
#include "DiCuControllerSignals.h"
#include "DiCuSignal.h"
#include "DiUsbProcess.h"
#include "DiagCycleTime.h"
#include "DiagConfigSignal.h"
#include "DiagTrace.h"
#include "DiagKinds.h"
#include "DiagTaskSignal.h"
#include "DynamicDiagProcess.h"
#include "FileSystem.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "SignalHandle.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceScope.h"

#include <algorithm>
#include <atomic>

namespace
{
std::atomic<uint32_t> openWaitMs{DynamicDiagProcess::OPEN_WAIT_MS};

// A file name that stays inside the drive's folder: relative, without a ".." component, a "\" or a
// control character.
bool safeFileName(const std::string& name)
{
    if (name.empty() || name.front() == '/')
        return false;
    for (const char character : name)
        if (character == '\\' || static_cast<unsigned char>(character) < 0x20 || character == 0x7F)
            return false;
    size_t start = 0;
    while (start <= name.size())
    {
        const size_t end = std::min(name.find('/', start), name.size());
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

// The drive of "DIAG:~FILE": USB, RAM and CompactFlash as given, the flash drive only on the core types
// that have it; none for every other.
FileSystem::Drive fileDrive(int32_t drive)
{
    switch (drive)
    {
    case FileSystem::USB:
    case FileSystem::RAM:
    case FileSystem::ATA:
        return static_cast<FileSystem::Drive>(drive);
    case FileSystem::FLASH:
    {
        const CoreConfiguration* core = CoreConfiguration::Current();
        const int32_t type = core != nullptr ? core->GetType() : 0;
        return type == 4 || type == 7 ? FileSystem::FLASH : FileSystem::NONE;
    }
    default:
        return FileSystem::NONE;
    }
}

void refuse(TotabSignal& command, int32_t code)
{
    command.setAck(0);
    command.setReplyCode(code);
}
}  // namespace

void DynamicDiagProcess::SetOpenWait(uint32_t milliseconds)
{
    openWaitMs = milliseconds;
}

void DynamicDiagProcess::handleInstruction(TotabSignal& command)
{
    command.setAck(1);
    const auto counterOf = [&] { return findCounter(command.getStr(0, 0)); };
    switch (command.getToken())
    {
    case TOKEN_COUNTER_QUERY:
    case TOKEN_LIMIT_QUERY:
        if (CntDesc* counter = counterOf())
        {
            int32_t value = 0;
            int32_t total = 0;
            int32_t limit = 0;
            {
                MutexLock guard(counter->lock());
                counter->get(value, total, limit);
            }
            if (command.getToken() == TOKEN_LIMIT_QUERY)
                command.setInt(limit, 1, 0);
            else
            {
                command.setInt(total, 1, 0);
                command.setInt(value, 2, 0);
                command.setInt(limit, 3, 0);
            }
        }
        else
            refuse(command, REPLY_BAD_ARGUMENT);
        break;
    case TOKEN_COUNTER_LIMIT:
    case TOKEN_COUNTER_RESET:
        if (CntDesc* counter = counterOf())
        {
            const int32_t number = command.hasArg(1) ? command.getInt(1, 0) : 0;
            bool save = false;
            {
                MutexLock guard(counter->lock());
                if (command.getToken() == TOKEN_COUNTER_LIMIT)
                    counter->setLimit(number);
                else
                {
                    counter->setValue(number);
                    save = counter->getKind() == DIAG_FLASH;
                }
            }
            if (save)
                saveFlashCounters();
        }
        else
            command.setAck(0);
        break;
    case TOKEN_LIST:
        listToUnit(command);
        break;
    case TOKEN_DUMP:
    {
        const std::string name = command.getStr(0, 0);
        if (name == "*" || findBuffer(name) != nullptr)
            OSUtil::Send(new DiagTaskSignal(DiagTaskSignal::TASK_DUMP, name), GetPid());
        else
            command.setAck(0);
        break;
    }
    case TOKEN_CYCLE_TIME:
        if (cycleTime)
        {
            const int32_t value = command.getInt(0, 0);
            if (value < 0)
                cycleTime->clear();
            cycleTime->enter("instr DIAG:~CYTI", value);
        }
        break;
    case TOKEN_FILE:
        dumpToFile(command);
        break;
    case TOKEN_USB:
        dumpToUsb(command);
        break;
    default:
        command.setAck(0);
        break;
    }
}

bool DynamicDiagProcess::awaitUnit(int32_t controllerId)
{
    SignalHandle<DiCuOpenSignal> opened = ReceiveSignal<DiCuOpenSignal>(static_cast<int32_t>(openWaitMs.load()));
    if (!opened)
        return false;
    listingBusy.try_emplace(opened->getControllerId(), 0);
    return opened->getControllerId() == controllerId;
}

void DynamicDiagProcess::listToUnit(TotabSignal& command)
{
    const int32_t controllerId = command.getCuId();
    const std::string list = command.getStr(0, 0);
    TRACE_PRINTF(diagProcessTrace(), 1, "DiagProcessTrace: list buffer >%s<", list.c_str());
    // An instruction whose DI unit opens meanwhile goes on with its listing; one of another unit ends.
    if (!listingBusy.contains(controllerId) && !awaitUnit(controllerId))
    {
        refuse(command, REPLY_NOT_OPEN);
        return;
    }
    std::string names;
    if (!validNames(list, names))
    {
        refuse(command, REPLY_BAD_ARGUMENT);
        return;
    }
    if (listingBusy[controllerId] == 1)
    {
        refuse(command, REPLY_LISTING_RUNS);
        return;
    }
    SignalHandle<DiCuSignal> listing(new DiCuSignal(names, controllerId, "\n", diCuPid));
    command.setReplyCode(listing->nameCount());
    if (!fill(*listing))
    {
        refuse(command, REPLY_NOTHING_TO_LIST);
        return;
    }
    listingBusy[controllerId] = 1;
    listing.release()->sendToReturnPid();
}

void DynamicDiagProcess::dumpToUsb(TotabSignal& command)
{
    const std::string list = command.getStr(0, 0);
    TRACE_PRINTF(diagProcessTrace(), 1, "DiagProcessTrace: usb buffer >%s<", list.c_str());
    std::string names;
    if (FileSystem::GetDriveState(FileSystem::USB) != FileSystem::MOUNTED)
        refuse(command, REPLY_NOT_OPEN);
    else if (!validNames(list, names))
        refuse(command, REPLY_BAD_ARGUMENT);
    else if (!DiUsbProcess::HasRoom(FileSystem::USB, "", false, 0))
        refuse(command, REPLY_WRITE_FAILED);
    else
    {
        SignalHandle<DiCuSignal> listing(new DiCuSignal(names, diUsbPid));
        command.setReplyCode(listing->nameCount());
        if (fill(*listing))
            listing.release()->sendToReturnPid();
        else
            refuse(command, REPLY_NOTHING_TO_LIST);
    }
}

void DynamicDiagProcess::dumpToFile(TotabSignal& command)
{
    const std::string list = command.getStr(0, 0);
    TRACE_PRINTF(diagProcessTrace(), 1, "DiagProcessTrace: file buffer >%s<", list.c_str());
    const FileSystem::Drive drive = fileDrive(command.getInt(1, 0));
    const std::string fileName = command.getStr(2, 0);
    if (drive == FileSystem::NONE || fileName.empty())
        return;
    std::string names;
    if (!safeFileName(fileName) || !validNames(list, names))
    {
        refuse(command, REPLY_BAD_ARGUMENT);
        return;
    }
    const int32_t shared = command.hasArg(3) ? command.getInt(3, 0) : 0;
    // A file that stays takes the dumps one after the other: those queued count as if they were in it.
    const std::string file = std::to_string(drive) + ":" + fileName;
    if (!DiUsbProcess::HasRoom(drive, fileName, shared != 0, queuedBytes(file)))
    {
        refuse(command, REPLY_WRITE_FAILED);
        return;
    }
    SignalHandle<DiCuSignal> listing(new DiCuSignal(names, diUsbPid));
    command.setReplyCode(listing->nameCount());
    if (!fill(*listing))
    {
        refuse(command, REPLY_NOTHING_TO_LIST);
        return;
    }
    if (shared != 0)
        queuedDumps[listing.get()] = QueuedDump{file, dumpBytes(names)};
    OSUtil::Send(new DiagConfigSignal(drive, fileName, shared), diUsbPid);
    listing.release()->sendToReturnPid();
}

bool DynamicDiagProcess::validNames(const std::string& list, std::string& names) const
{
    if (list == "*")
    {
        names.clear();
        for (const auto& [name, buffer] : buffers)
            names += (names.empty() ? "" : ",") + name;
        return true;
    }
    // Names and the separators before them: none before the first, one comma (and blanks) before
    // every further one.
    size_t position = 0;
    bool first = true;
    while (true)
    {
        const size_t start = list.find_first_not_of(" ,", position);
        if (start == std::string::npos)
            break;
        std::string separator;
        for (size_t index = position; index < start; ++index)
            if (list[index] != ' ')
                separator += list[index];
        if (separator != (first ? "" : ","))
            return false;
        const size_t end = std::min(list.find_first_of(" ,", start), list.size());
        if (findBuffer(list.substr(start, end - start)) == nullptr)
            return false;
        first = false;
        position = end;
    }
    names = list;
    return true;
}

bool DynamicDiagProcess::fill(DiCuSignal& listing)
{
    std::string name;
    if (!listing.nextName(name))
        return false;
    BufDesc* buffer = findBuffer(name);
    if (buffer == nullptr)
        return false;
    if (name == "CNT")
        refreshCounterSnapshot();
    listing.getEntries().clear();
    MutexLock guard(buffer->lock());
    buffer->copyEntries(listing.getEntries());
    buffer->getInfo(listing.getInfo());
    return true;
}

uint64_t DynamicDiagProcess::dumpBytes(const std::string& names)
{
    // Each buffer as the file takes it, followed by an empty line.
    SignalHandle<DiCuSignal> probe(new DiCuSignal(names, -1));
    uint64_t bytes = 0;
    while (fill(*probe))
        bytes += probe->fileBytes() + 1;
    return bytes;
}

uint64_t DynamicDiagProcess::queuedBytes(const std::string& file) const
{
    uint64_t bytes = 0;
    for (const auto& [listing, dump] : queuedDumps)
        bytes += dump.file == file ? dump.bytes : 0;
    return bytes;
}

void DynamicDiagProcess::listingReturned(DiCuSignal* signal)
{
    SignalHandle<DiCuSignal> listing(signal);
    const auto queued = queuedDumps.find(listing.get());
    if (queued != queuedDumps.end())
        queued->second.bytes -= std::min(queued->second.bytes, listing->fileBytes() + 1);
    if (fill(*listing))
    {
        TRACE_PRINTF(diagProcessTrace(), 1, "DiagProcessTrace: send Dicu sig ");
        listing.release()->sendToReturnPid();
        return;
    }
    if (queued != queuedDumps.end())
        queuedDumps.erase(queued);
    TRACE_PRINTF(diagProcessTrace(), 1, "DiagProcessTrace: listing done");
    // A unit closed meanwhile has no entry any more and gets none: its controller's next listing waits
    // for its unit to open again.
    if (listing->getReturnPid() == diCuPid)
        if (auto found = listingBusy.find(listing->getControllerId()); found != listingBusy.end())
            found->second = 0;
}

void DynamicDiagProcess::refreshCounterSnapshot()
{
    BufDesc* snapshot = findBuffer("CNT");
    if (snapshot == nullptr)
        return;
    const auto now = static_cast<uint32_t>(OSUtil::GetTime());
    MutexLock guard(snapshot->lock());
    snapshot->reset();
    for (const auto& [name, counter] : counters)
    {
        int32_t value = 0;
        int32_t total = 0;
        int32_t limit = 0;
        {
            MutexLock counterGuard(counter->lock());
            counter->get(value, total, limit);
        }
        snapshot->enter({TraceFormat("%s, %d, %d, %d\n", name.c_str(), static_cast<int>(total),
                                     static_cast<int>(value), static_cast<int>(limit)),
                         now, 0});
    }
}
