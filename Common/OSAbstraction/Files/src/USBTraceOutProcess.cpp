/*
 * Copies trace lines to two files on the USB drive, in batches of one period each. The thread
 * start reads the command file, archives the files of the last run and registers the process with
 * the trace server; after that, an arriving trace signal opens one of the two files and collects
 * what follows during the period. Each batch is kept until the next one, because it is written to
 * both files in turn. The thread end unregisters the process and runs the end commands.
 */
#include "USBTraceOutProcess.h"

#include "FileSystem.h"
#include "OSUtilBlock.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "SigTrace.h"
#include "SigTraceStream.h"
#include "TraceForced.h"
#include "TraceServer.h"
#include "USBTraceCommandFile.h"
#include "USBTraceFilePair.h"

namespace
{
struct CloseFile
{
    // A trace copy on the drive; fclose traces a failed close, and there is no one else to tell.
    void operator()(FILE* file) const { (void)FileSystem::fclose(file); }
};
// An open file that is closed however the scope is left (also when a kill ends the process in its pause).
using OpenFile = std::unique_ptr<FILE, CloseFile>;

const int TRACE_LINES_ONLY[] = {2, static_cast<int>(SigTraceStream::CLASS_ID), static_cast<int>(SigTrace::CLASS_ID)};

std::string banner()
{
    const std::string stars(68, '*');
    std::string text;
    for (int i = 0; i < 3; ++i)
        text += stars + "\n";
    text += "***                 USB Trace Out Process Started                ***\n";
    for (int i = 0; i < 3; ++i)
        text += stars + "\n";
    const int32_t block = OSUtil::GetCurrentBlock();
    if (OSUtil::HasBlockInfo(block))
        text += "--------- Trace started for block: " + OSUtil::GetBlockInfo(block).name + " ---------\n";
    return text;
}
}  // namespace

USBTraceOutProcess::USBTraceOutProcess(uint32_t periodMs)
    : fileSizeLimit(DEFAULT_FILE_SIZE_LIMIT), byteCount(0), nextFileIsFirst(true), ownPid(-1),
      fileCount(DEFAULT_FILE_COUNT), period(periodMs)
{
}

USBTraceOutProcess::~USBTraceOutProcess() = default;

void USBTraceOutProcess::onThreadStart()
{
    ownPid = OSUtil::GetCurrentPid();
    OpenFile commandFile(FileSystem::fopen(FileSystem::USB, "TRC_CMD.TXT", "rb"));
    // Without a command file the process stays unregistered, the old trace files are left alone
    // and both command lists stay empty.
    if (commandFile == nullptr)
        return;
    USBTraceCommandFile commands({fileSizeLimit, period, fileCount});
    commands.read(commandFile.get());
    commandFile.reset();
    fileSizeLimit = commands.getSettings().fileSizeLimit;
    period = commands.getSettings().period;
    fileCount = commands.getSettings().fileCount;
    startCommands = commands.getStartCommands();
    endCommands = commands.getEndCommands();

    // The old pair is moved away before the process registers, so lines of this run do not mix
    // with it.
    USBTraceFilePair::archive(fileCount);
    const std::string startBanner = banner();
    TraceServer::SetUSBOutPID(ownPid);
    TRACE_FORCE_STREAM(startBanner);
    runCommands(startCommands);
}

void USBTraceOutProcess::sigHandler(SigBase* signal)
{
    auto* traceLine = signalCast<SigTrace>(signal);
    if (traceLine == nullptr)
    {
        signal->free();
        return;
    }
    TraceLine line(traceLine);
    const bool first = nextFileIsFirst;
    // The turn changes before the file is opened, so after a failed open the next signal tries the
    // other file.
    nextFileIsFirst = !nextFileIsFirst;
    OpenFile file(FileSystem::fopen(FileSystem::USB, USBTraceFilePair::fileName(first), "ab"));
    if (file == nullptr)
        return;
    // The previous batch goes into this file too, then the lines of this period are collected.
    writeBatch(file.get());
    // Signals 1, 2 and 3 write batch 1 to A, batches 1 and 2 to B, then batches 2 and 3 to A.
    batch.clear();
    OSUtil::Delay(period);
    take(std::move(line));
    // Lines that queued up during the pause are drained without waiting, so the batch ends at the
    // first empty receive.
    while (SigBase* more = OSUtil::Receive(TRACE_LINES_ONLY, OSUtil::RECEIVE_NO_WAIT))
    {
        if (auto* moreLine = signalCast<SigTrace>(more))
            take(TraceLine(moreLine));
        else
            more->free();
    }
    writeBatch(file.get());
    file.reset();
    // The count covers the text of each line once, without line ends and without the second copy,
    // so it is not the size of either file.
    if (byteCount > fileSizeLimit)
    {
        USBTraceFilePair::archive(fileCount);
        byteCount = 0;
    }
}

void USBTraceOutProcess::onThreadEnd()
{
    // Another process may have registered since, and its registration must survive the end of this
    // one.
    if (TraceServer::GetUSBOutPID() == ownPid)
        TraceServer::SetUSBOutPID(0);
    runCommands(endCommands);
    batch.clear();
}

void USBTraceOutProcess::take(TraceLine line)
{
    byteCount += static_cast<uint32_t>(line->getText().size());
    batch.push_back(std::move(line));
}

void USBTraceOutProcess::writeBatch(FILE* file) const
{
    for (const TraceLine& line : batch)
        USBTraceFilePair::writeLine(file, line->getText());
}

void USBTraceOutProcess::runCommands(const std::vector<std::string>& commands)
{
    for (const std::string& command : commands)
        TraceServer::ExecuteCommand(command);
}
