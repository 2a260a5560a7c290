#include "DiUsbProcess.h"

#include "DeInitSignal.h"
#include "DiCuSignal.h"
#include "DiagConfigSignal.h"
#include "FileSystem.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "Trace.h"
#include "TraceForced.h"
#include "TraceScope.h"

namespace
{
TraceScope processTrace("DiUsbProcessTrace");

// The characters of a buffer name that make its USB file name.
constexpr size_t USB_NAME_LENGTH = 7;

FILE* openFile(const DiagConfigSignal& config, const char* mode)
{
    const auto drive = static_cast<FileSystem::Drive>(config.getDrive());
    return config.getShared() != 0 ? FileSystem::fopenShared(drive, config.getFileName(), mode)
                                   : FileSystem::fopen(drive, config.getFileName(), mode);
}

void removeOldFile(const DiagConfigSignal& config)
{
    const auto drive = static_cast<FileSystem::Drive>(config.getDrive());
    if (FileSystem::exists(drive, config.getFileName()))
        (void)FileSystem::remove(drive, config.getFileName());
}

void writeEndMarker(FILE* file)
{
    const int32_t block = OSUtil::GetCurrentBlock();
    // The block id prints as the 32-bit word it is.
    std::fprintf(file,
                 "-----------------------------------------------------\n"
                 "------------ end of diag dump in block %s 0x%lX\n"
                 "-----------------------------------------------------\n\n\n\n",
                 OSUtil::GetProcessName(block).c_str(), static_cast<unsigned long>(static_cast<uint32_t>(block)));
}
}  // namespace

DiUsbProcess::DiUsbProcess() : AppProcess("DiUsbProcess", PRIORITY, STACK_SIZE, 1) {}

bool DiUsbProcess::HasRoom(FileSystem::Drive drive, const std::string& fileName, bool shared, uint64_t queued)
{
    if (FileSystem::availableBytes(drive) <= FREE_RESERVE)
    {
        TRACE_FORCE_STREAM("DiUsbProcess: no dump to drive " << static_cast<int>(drive) << ", it has "
                                                             << FREE_RESERVE << " bytes free or less");
        return false;
    }
    if (fileName.empty() || !shared)
        return true;
    FileSystem::FindData file;
    const uint64_t held = FileSystem::getFileInfoShared(drive, fileName, file) ? file.size : 0;
    if (held + queued >= MAX_FILE_SIZE)
    {
        TRACE_FORCE_STREAM("DiUsbProcess: no dump to " << fileName << ", it holds " << MAX_FILE_SIZE
                                                       << " bytes or more");
        return false;
    }
    return true;
}

DiUsbProcess::~DiUsbProcess()
{
    // The configuration belongs to the thread: it ends first.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
}

void DiUsbProcess::sigHandler(SigBase* signal)
{
    if (auto* listing = signalCast<DiCuSignal>(signal))
    {
        TRACE_PRINTF(processTrace, 4, "DiUsb got diag buffer");
        write(SignalHandle<DiCuSignal>(listing));
    }
    else if (auto* configuration = signalCast<DiagConfigSignal>(signal))
        configure(configuration);
    else
        handleSystemSignal(signal);
}

void DiUsbProcess::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 5)
        config.reset();
    AppProcess::DefaultDeInitHandler(signal);
}

void DiUsbProcess::configure(DiagConfigSignal* signal)
{
    config.reset(signal);
    configKept = false;
}

void DiUsbProcess::write(SignalHandle<DiCuSignal> listing)
{
    // A dump's first buffer takes the configuration sent right before it: its later buffers go to the
    // same file, whatever configuration or other dump comes meanwhile.
    if (config && listing->getDestination() == nullptr)
    {
        const bool replace = config->getShared() == 0 && !configKept;  // a file that stays is appended to
        configKept = false;
        listing->setDestination(std::move(config));
        beginDump(std::move(listing), replace);
    }
    else if (listing->getDestination() != nullptr)
        continueDump(std::move(listing));
    else
    {
        writeUsbFile(*listing);
        listing.release()->ReturnToSender();
    }
}

void DiUsbProcess::writeUsbFile(DiCuSignal& signal)
{
    const std::string path = USB_FOLDER + signal.getCurrentName().substr(0, USB_NAME_LENGTH);
    FILE* file = FileSystem::fopen(FileSystem::USB, path, "w");
    if (file == nullptr)
        return;
    signal.writeToFile(file);
    (void)FileSystem::fclose(file);  // a failed close loses this buffer's file only
}

void DiUsbProcess::beginDump(SignalHandle<DiCuSignal> listing, bool replace)
{
    const auto [onFile, free] = dumpsOnFile.try_emplace(listing->getDestination()->fileKey());
    if (!free)
    {
        onFile->second.push_back(WaitingDump{std::move(listing), replace});
        return;
    }
    if (replace)
        removeOldFile(*listing->getDestination());
    continueDump(std::move(listing));
}

void DiUsbProcess::continueDump(SignalHandle<DiCuSignal> listing)
{
    // A loop, not a call per dump: any number of dumps of one buffer may wait.
    while (listing)
    {
        const std::string file = listing->getDestination()->fileKey();
        appendToDestination(*listing);
        const bool ended = listing->isLastName();
        listing.release()->ReturnToSender();
        if (!ended)
            return;
        const auto onFile = dumpsOnFile.find(file);
        if (onFile == dumpsOnFile.end())
            return;
        if (onFile->second.empty())
        {
            dumpsOnFile.erase(onFile);
            return;
        }
        WaitingDump next = std::move(onFile->second.front());
        onFile->second.pop_front();
        if (next.replace)
            removeOldFile(*next.listing->getDestination());
        listing = std::move(next.listing);
    }
}

void DiUsbProcess::appendToDestination(DiCuSignal& signal)
{
    FILE* file = openFile(*signal.getDestination(), "a");
    if (file == nullptr)
    {
        // The file of a dump that ends unwritten stays configured for the next one, unless a newer
        // configuration has come.
        if (signal.isLastName() && !config)
        {
            config = signal.takeDestination();
            configKept = true;
        }
        return;
    }
    signal.writeToFile(file);
    std::fputc('\n', file);
    if (signal.isLastName())
    {
        signal.setDestination(nullptr);  // the dump ends here
        writeEndMarker(file);
    }
    (void)FileSystem::fclose(file);  // a failed close loses this buffer's lines only
}
