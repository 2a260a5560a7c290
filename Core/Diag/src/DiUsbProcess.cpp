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
        write(*listing);
        listing->ReturnToSender();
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
    const auto drive = static_cast<FileSystem::Drive>(config->getDrive());
    if (config->getShared() == 0 && FileSystem::exists(drive, config->getFileName()))
        (void)FileSystem::remove(drive, config->getFileName());  // a file that stays is appended to
}

void DiUsbProcess::write(DiCuSignal& signal)
{
    // A dump's first buffer takes the configuration sent right before it: its later buffers go to the
    // same file, whatever configuration or other dump comes meanwhile.
    if (config && signal.getDestination() == nullptr)
        signal.setDestination(std::move(config));
    if (signal.getDestination() != nullptr)
    {
        appendToDestination(signal);
        return;
    }
    const std::string path = USB_FOLDER + signal.getCurrentName().substr(0, USB_NAME_LENGTH);
    FILE* file = FileSystem::fopen(FileSystem::USB, path, "w");
    if (file == nullptr)
        return;
    signal.writeToFile(file);
    (void)FileSystem::fclose(file);  // a failed close loses this buffer's file only
}

void DiUsbProcess::appendToDestination(DiCuSignal& signal)
{
    FILE* file = openFile(*signal.getDestination(), "a");
    if (file == nullptr)
    {
        // The file of a dump that ends unwritten stays configured for the next one, unless a newer
        // configuration has come.
        if (signal.isLastName() && !config)
            config = signal.takeDestination();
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
