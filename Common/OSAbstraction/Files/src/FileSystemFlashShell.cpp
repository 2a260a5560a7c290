// Debug-shell commands that exercise a flash file system: files of a given size on FLASH and the
// trace of the erases and writes they cause.

#include "FileSystemFlashShell.h"

#include "FileSystem.h"
#include "StringTokenizer.h"
#include "Trace.h"
#include "TraceForced.h"
#include "TraceFunction.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>

namespace
{
// The file of FFXCreateFile and FFXDeleteFile, and the file FFXTestEraseRatio writes again and again.
const char* const CREATED_FILE = "xxxyyy";
const char* const RATIO_FILE = "temp";
constexpr size_t WRITE_BLOCK_SIZE = 512;
// The largest test file, as large as the file-transfer unit lets a folder grow, and the most writes of
// one erase-ratio test: the shell's thread is busy only for moments, the drive never fills.
constexpr unsigned MAX_FILE_SIZE = 0x100000;
constexpr unsigned MAX_WRITES = 100;

// The state of one event trace: its hook (null while off) and its count.
struct EventTrace
{
    std::atomic<FileSystemFlashShell::Hook> hook{nullptr};
    std::atomic<uint32_t> count{0};
};

EventTrace& EraseTrace()
{
    static EventTrace trace;
    return trace;
}

EventTrace& WriteTrace()
{
    static EventTrace trace;
    return trace;
}

void TraceErase(uint32_t address, uint32_t length)
{
    const uint32_t count = ++EraseTrace().count;
    TRACE_FORCE_STREAM(TraceFormat("FFX Erase at: 0x%08lX, len: %6lu, # %lu", static_cast<unsigned long>(address),
                                   static_cast<unsigned long>(length), static_cast<unsigned long>(count)));
}

void TraceWrite(uint32_t address, uint32_t length)
{
    const uint32_t count = ++WriteTrace().count;
    TRACE_FORCE_STREAM(TraceFormat("FFX Write at: 0x%08lX, len: %6lu, # %lu", static_cast<unsigned long>(address),
                                   static_cast<unsigned long>(length), static_cast<unsigned long>(count)));
}

// Restarts the count of the trace, then installs its hook when the parameter is read and not 0,
// else removes it.
void SwitchTrace(EventTrace& trace, FileSystemFlashShell::Hook hook, StringTokenizer& arguments)
{
    trace.count = 0;
    unsigned on = 0;
    trace.hook = arguments.NextUnsigned(on) && on != 0 ? hook : nullptr;
}

// Writes the file of the calling core on FLASH with size bytes, byte i being byteAt(i).
void WriteFlashFile(const char* name, uint32_t size, const std::function<uint8_t(uint32_t)>& byteAt)
{
    FILE* file = FileSystem::fopen(FileSystem::FLASH, name, "w");
    if (file == nullptr)
        return;
    uint8_t block[WRITE_BLOCK_SIZE];
    for (uint32_t written = 0; written < size;)
    {
        const uint32_t length = std::min<uint32_t>(size - written, WRITE_BLOCK_SIZE);
        for (uint32_t i = 0; i < length; ++i)
            block[i] = byteAt(written + i);
        if (std::fwrite(block, 1, length, file) != length)
            break;
        written += length;
    }
    (void)FileSystem::fclose(file);  // a test file of the shell; fclose traces a failure
}

int FFXCreateFile(StringTokenizer& arguments)
{
    unsigned size = 0;
    if (!arguments.NextUnsigned(size))
        return TraceFunction::SUCCESS;
    if (size > MAX_FILE_SIZE)
        return TraceFunction::PARAMETER_ERROR;
    WriteFlashFile(CREATED_FILE, size, [size](uint32_t i) { return static_cast<uint8_t>(size - 1 - i); });
    return TraceFunction::SUCCESS;
}

int FFXDeleteFile(StringTokenizer&)
{
    FileSystem::remove(FileSystem::FLASH, CREATED_FILE);
    return TraceFunction::SUCCESS;
}

int FFXEnableEraseTrace(StringTokenizer& arguments)
{
    SwitchTrace(EraseTrace(), &TraceErase, arguments);
    return TraceFunction::SUCCESS;
}

int FFXEnableWriteTrace(StringTokenizer& arguments)
{
    SwitchTrace(WriteTrace(), &TraceWrite, arguments);
    return TraceFunction::SUCCESS;
}

// Writes a file num times over (with num - 1 down to 0 as its bytes), so that the erases it causes
// can be counted.
int FFXTestEraseRatio(StringTokenizer& arguments)
{
    unsigned num = 0;
    unsigned size = 0;
    const bool read = arguments.NextUnsigned(num) && arguments.NextUnsigned(size);
    const bool bounded = num <= MAX_WRITES && size <= MAX_FILE_SIZE;
    if (read && bounded)
    {
        TRACE_FORCE_STREAM("TestFFXEraseRatio Start num files = " << num << ", size = " << size);
        EraseTrace().count = 0;
        for (unsigned c = num; c-- > 0;)
            WriteFlashFile(RATIO_FILE, size, [c](uint32_t) { return static_cast<uint8_t>(c); });
        FileSystem::remove(FileSystem::FLASH, RATIO_FILE);
    }
    TRACE_FORCE_STREAM("TestFFXEraseRatio End");
    return read && !bounded ? TraceFunction::PARAMETER_ERROR : TraceFunction::SUCCESS;
}

TraceFunction createFileFunction(&FFXCreateFile, "FFXCreateFile(UInt32 size)");
TraceFunction deleteFileFunction(&FFXDeleteFile, "FFXDeleteFile");
TraceFunction enableEraseTraceFunction(&FFXEnableEraseTrace, "FFXEnableEraseTrace(bool on=1, off=0)");
TraceFunction enableWriteTraceFunction(&FFXEnableWriteTrace, "FFXEnableWriteTrace(bool on=1, off=0)");
TraceFunction testEraseRatioFunction(&FFXTestEraseRatio, "FFXTestEraseRatio( UInt32 num, UInt32 size )");
}  // namespace

FileSystemFlashShell::Hook FileSystemFlashShell::EraseHook()
{
    return EraseTrace().hook.load();
}

FileSystemFlashShell::Hook FileSystemFlashShell::WriteHook()
{
    return WriteTrace().hook.load();
}

uint32_t FileSystemFlashShell::EraseCount()
{
    return EraseTrace().count.load();
}

uint32_t FileSystemFlashShell::WriteCount()
{
    return WriteTrace().count.load();
}
