#include "CanTraceProcess.h"

#include <algorithm>

#include "Assertion.h"
#include "CanTraceCommandSig.h"
#include "CanTraceFile.h"
#include "CanTraceSig.h"
#include "FileSystem.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "SignalHandle.h"
#include "TimeOverSignal.h"
#include "Trace.h"
#include "TraceForced.h"
#include "TraceScope.h"

namespace
{
TraceScope canTraceScope("CanTrace");

std::atomic<CanTraceProcess*> instance{nullptr};

void KeepMaximum(std::atomic<uint32_t>& maximum, uint32_t value)
{
    if (value > maximum.load(std::memory_order_relaxed))
        maximum.store(value, std::memory_order_relaxed);
}
} // namespace

CanTraceProcess::CanTraceProcess()
    : ownPid(-1), on(false), exclusive(false), recording(false), fileAgeLimit(3600), fileCreated(0), received(0),
      sent(0), receivedInLastTick(0), sentInLastTick(0), maxReceivedInTick(0), maxSentInTick(0), ticks(0),
      receivedAtTick(0), sentAtTick(0), file(nullptr), nextFileNumber(0), fileBytes(0), writeIndex(0), readIndex(0),
      overruns(0), injectionTarget(nullptr), timer(nullptr)
{
    CanTraceProcess* expected = nullptr;
    if (!instance.compare_exchange_strong(expected, this))
        PANIC("CanTraceProcess: second instance");
}

CanTraceProcess::~CanTraceProcess()
{
    CloseFile();
    CanTraceProcess* self = this;
    instance.compare_exchange_strong(self, nullptr);
}

CanTraceProcess* CanTraceProcess::GetInstance(bool fatal)
{
    CanTraceProcess* current = instance.load();
    if (current != nullptr)
        return current;
    static const char* const NONE = "GetInstance: no such instance";
    if (fatal)
        PANIC(NONE);
    else
        TRACE_FORCE_STREAM(NONE);
    return nullptr;
}

CanTraceProcess* CanTraceProcess::Active()
{
    CanTraceProcess* current = instance.load();
    return current != nullptr && current->on ? current : nullptr;
}

CanTraceProcess::Statistics CanTraceProcess::GetStatistics() const
{
    Statistics statistics;
    statistics.received = received;
    statistics.sent = sent;
    statistics.receivedInLastTick = receivedInLastTick;
    statistics.sentInLastTick = sentInLastTick;
    statistics.maxReceivedInTick = maxReceivedInTick;
    statistics.maxSentInTick = maxSentInTick;
    statistics.ticks = ticks.load(std::memory_order_acquire);
    return statistics;
}

// ---- controllers ----

void CanTraceProcess::CanFrameReceived(const VeltoMessage& frame, uint32_t status)
{
    received.fetch_add(1, std::memory_order_relaxed);
    if (!on)
        return;
    if (recording)
    {
        VeltoMessage entry = frame;
        entry.descriptor = static_cast<uint16_t>((entry.descriptor & 0xFFF0) | (status & 0x000F));
        Store(entry);
    }
    else if (filter.Passes(frame))
        OSUtil::Send(new CanTraceSig(frame, true, "CAN"), ownPid);
}

void CanTraceProcess::CanFrameSent(const VeltoMessage& frame)
{
    sent.fetch_add(1, std::memory_order_relaxed);
    if (on && !recording && filter.Passes(frame))
        OSUtil::Send(new CanTraceSig(frame, false, "CAN"), ownPid);
}

void CanTraceProcess::MediumMessage(const VeltoMessage& message, const char* medium, bool wasReceived)
{
    if (on && filter.Passes(message))
        OSUtil::Send(new CanTraceSig(message, wasReceived, medium), ownPid);
}

void CanTraceProcess::CanStatus(uint32_t statusBits)
{
    if (on && !recording)
        OSUtil::Send(new CanTraceSig(statusBits), ownPid);
}

// The one writer of the ring. A full ring keeps what it holds; the frame is counted as lost and the
// next tick reports the overrun.
void CanTraceProcess::Store(const VeltoMessage& entry)
{
    const uint16_t write = writeIndex.load(std::memory_order_relaxed);
    const uint16_t next = static_cast<uint16_t>((write + 1) % RING_ENTRIES);
    if (next == readIndex.load(std::memory_order_acquire))
    {
        overruns.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    ring[write] = entry;
    writeIndex.store(next, std::memory_order_release);
}

// ---- process ----

void CanTraceProcess::onThreadStart()
{
    ownPid = OSUtil::GetCurrentPid();
    filter.OpenAll();
    timer = OSUtil::SetTimer(TICK_MS, 0, -1, nullptr);
}

void CanTraceProcess::onThreadEnd()
{
    OSUtil::KillTimer(timer);
    timer = nullptr;
    CloseFile();
}

void CanTraceProcess::sigHandler(SigBase* received)
{
    SignalHandle<> signal(received);
    if (signalCast<TimeOverSignal>(signal.get()) != nullptr)
        Tick();
    else if (auto* command = signalCast<CanTraceCommandSig>(signal.get()))
        Command(command->GetCommand());
    else if (auto* line = signalCast<CanTraceSig>(signal.get()))
        Show(*line);
}

void CanTraceProcess::Command(uint32_t command)
{
    switch (command)
    {
    case CanTraceCommandSig::ON:
        if (on)
            break;
        if (recording)
        {
            // The ring is not written while the trace is off: it starts empty.
            readIndex = 0;
            writeIndex = 0;
            if (!OpenNextFile())
                break;
        }
        on = true;
        break;
    case CanTraceCommandSig::FAST:
        if (on || FileSystem::GetDriveState(FileSystem::USB) != FileSystem::MOUNTED)
            break;
        if (!ring)
        {
            fileBuffer = std::make_unique<uint8_t[]>(FILE_BUFFER_BYTES);
            ring = std::make_unique<VeltoMessage[]>(RING_ENTRIES);
        }
        exclusive = true;
        recording = true;
        break;
    case CanTraceCommandSig::ONLY:
        if (!on)
            exclusive = true;
        break;
    case CanTraceCommandSig::OFF:
        if (!on)
            break;
        on = false;
        // What the ring took since the last tick belongs to this file.
        if (recording)
            WriteRing();
        CloseFile();
        break;
    case CanTraceCommandSig::NEXT:
        if (on && recording && !OpenNextFile())
            on = false;
        break;
    case CanTraceCommandSig::REWIND:
        if (!on)
            nextFileNumber = 0;
        break;
    default:
        break;
    }
}

void CanTraceProcess::Tick()
{
    const uint32_t nowReceived = received;
    const uint32_t nowSent = sent;
    receivedInLastTick = nowReceived - receivedAtTick;
    sentInLastTick = nowSent - sentAtTick;
    KeepMaximum(maxReceivedInTick, receivedInLastTick);
    KeepMaximum(maxSentInTick, sentInLastTick);
    receivedAtTick = nowReceived;
    sentAtTick = nowSent;
    if (overruns.exchange(0) != 0)
        TRACE_FORCE_STREAM("CanTraceProcess: trace queue overrun");
    if (on && recording)
    {
        WriteRing();
        if (fileBytes > FILE_SIZE_LIMIT || OSUtil::GetTime() - fileCreated > static_cast<int64_t>(fileAgeLimit.load()))
            if (!OpenNextFile())
                on = false;
    }
    // Counted last: a tick counted is a tick done.
    ticks.fetch_add(1, std::memory_order_release);
}

void CanTraceProcess::WriteRing()
{
    if (file == nullptr)
        return;
    uint32_t filled = 0;
    auto flush = [&] {
        fileBytes += static_cast<uint32_t>(fwrite(fileBuffer.get(), 1, filled, file));
        filled = 0;
    };
    CanTraceFile::PutTime(fileBuffer.get(), static_cast<uint32_t>(OSUtil::GetTime()));
    filled = CanTraceFile::RECORD_BYTES;
    uint16_t read = readIndex.load(std::memory_order_relaxed);
    const uint16_t write = writeIndex.load(std::memory_order_acquire);
    while (read != write)
    {
        if (filled == FILE_BUFFER_BYTES)
            flush();
        CanTraceFile::PutMessage(fileBuffer.get() + filled, ring[read]);
        filled += CanTraceFile::RECORD_BYTES;
        read = static_cast<uint16_t>((read + 1) % RING_ENTRIES);
    }
    readIndex.store(read, std::memory_order_release);
    flush();
    fflush(file);
}

bool CanTraceProcess::OpenNextFile()
{
    CloseFile();
    if (nextFileNumber > LAST_FILE_NUMBER)
        nextFileNumber = 0;
    // The folder of a hundred files may not exist yet.
    FileSystem::mkdirShared(FileSystem::USB, CanTraceFile::FolderName(nextFileNumber));
    file = FileSystem::fopenShared(FileSystem::USB, CanTraceFile::FileName(nextFileNumber, "bin"), "wb");
    if (file == nullptr)
    {
        // A file the drive refuses ends the recording, not the program.
        TRACE_FORCE_STREAM("CanTraceProcess: couldn't create trace file");
        return false;
    }
    fileBytes = 0;
    fileCreated = OSUtil::GetTime();
    ++nextFileNumber;
    return true;
}

void CanTraceProcess::CloseFile()
{
    if (file == nullptr)
        return;
    (void)FileSystem::fclose(file);  // everything was flushed on the last tick
    file = nullptr;
}

void CanTraceProcess::Show(const CanTraceSig& line) const
{
    TRACE_STREAM(canTraceScope, 1, line.Line());
}
