#include "NVRAMSlaveQueue.h"

#include "CanSlaveAppSig.h"
#include "DiagBuffer.h"
#include "InitSignal.h"
#include "OSUtilClock.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "RunnableObject.h"
#include "TraceForced.h"
#include "VersionInfo.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace
{
// An answer's header: a 16-bit big-endian offset and the length, then the data.
constexpr int32_t HEADER_SIZE = 3;
// The first core version that keeps a reset record on its master.
constexpr const char* FIRST_RESET_VERSION = "001.02";
constexpr size_t VERSION_DIGITS = 6;
// The watch looks at the write on the bus this many times in one answer wait.
constexpr int32_t WATCHES_PER_WAIT = 5;

std::atomic<int32_t> answerWait{NVRAMSlaveQueue::ANSWER_WAIT_MS};

struct Header
{
    uint8_t command = 0;
    uint16_t offset = 0;
    uint8_t length = 0;
    // Data bytes the answer carries after the header.
    int32_t carried = -1;
};

Header headerOf(const CanSlaveAppDataSig& answer, uint8_t* data)
{
    Header header;
    header.command = answer.getCommand();
    const uint8_t count = answer.copyData(data, CanSlaveAppDataSig::MAX_DATA_LENGTH);
    if (count < HEADER_SIZE)
        return header;
    header.offset = static_cast<uint16_t>(data[0] << 8 | data[1]);
    header.length = data[2];
    header.carried = count - HEADER_SIZE;
    return header;
}

void traceAnswer(const char* what, const Header& header)
{
    TRACE_FORCE_STREAM("NVRAMHandler : " << what << " answer of the bus master dropped, cmd "
                                         << static_cast<int>(header.command) << " offset " << header.offset
                                         << " length " << static_cast<int>(header.length) << " data "
                                         << header.carried);
}
}  // namespace

int32_t NVRAMSlaveQueue::AnswerWait()
{
    return answerWait.load();
}

void NVRAMSlaveQueue::SetAnswerWait(int32_t ms)
{
    answerWait.store(ms);
}

void NVRAMSlaveQueue::ResetAnswerWait()
{
    SetAnswerWait(ANSWER_WAIT_MS);
}

NVRAMSlaveQueue::NVRAMSlaveQueue(RunnableObject& owner, int32_t ownerPid) : owner(owner), ownerPid(ownerPid) {}

NVRAMSlaveQueue::~NVRAMSlaveQueue()
{
    if (watch != nullptr)
        OSUtil::KillTimer(watch);
}

bool NVRAMSlaveQueue::isConnected() const
{
    MutexLock guard(lock);
    return connected;
}

size_t NVRAMSlaveQueue::queuedRequests() const
{
    MutexLock guard(lock);
    return queue.size();
}

void NVRAMSlaveQueue::send(const Request& request) const
{
    // Reads and erases carry no data.
    const size_t size = HEADER_SIZE + request.data.size();
    auto* bytes = new uint8_t[size];
    bytes[0] = static_cast<uint8_t>(request.offset >> 8);
    bytes[1] = static_cast<uint8_t>(request.offset);
    bytes[2] = request.length;
    std::copy(request.data.begin(), request.data.end(), bytes + HEADER_SIZE);
    OSUtil::Send(new CanSlaveAppDataSig(GROUP, request.command, bytes, static_cast<uint8_t>(size)), proxyPid);
}

void NVRAMSlaveQueue::sendHeadUnlessBusy()
{
    if (reading || queue.empty())
        return;
    // 0 stands for "not sent": a send at the clock's 0 counts as sent a millisecond later.
    queue.front().sentAt = std::max<uint32_t>(OSUtil::GetMsTicks(), 1);
    send(queue.front());
}

int32_t NVRAMSlaveQueue::waitLeft(const Request& request)
{
    const uint32_t waited = OSUtil::GetMsTicks() - request.sentAt;
    const auto wait = static_cast<uint32_t>(AnswerWait());
    return waited < wait ? static_cast<int32_t>(wait - waited) : 0;
}

void NVRAMSlaveQueue::dropUnansweredWrite()
{
    MutexLock guard(lock);
    if (reading || queue.empty() || queue.front().sentAt == 0 || waitLeft(queue.front()) > 0)
        return;
    const Request& dropped = queue.front();
    TRACE_FORCE_STREAM("NVRAMHandler : no answer of the bus master to the write of cmd "
                       << static_cast<int>(dropped.command) << " offset " << dropped.offset << " length "
                       << static_cast<int>(dropped.length) << ", the write is dropped");
    queue.pop_front();
    sendHeadUnlessBusy();
}

CanSlaveAppDataSig* NVRAMSlaveQueue::awaitAnswer(int32_t timeoutMs)
{
    const int filter[] = {1, static_cast<int>(CanSlaveAppDataSig::classId())};
    return signalCast<CanSlaveAppDataSig>(OSUtil::Receive(filter, timeoutMs));
}

bool NVRAMSlaveQueue::read(uint8_t command, int32_t offset, uint8_t* destination, int32_t length)
{
    for (;;)
    {
        int32_t wait = 0;
        {
            MutexLock guard(lock);
            if (!connected)
                return false;
            if (queue.empty())
            {
                reading = true;
                break;
            }
            wait = waitLeft(queue.front());
        }
        // The write on the bus gets what is left of its wait; then it fails and the next one goes out.
        CanSlaveAppDataSig* answer = wait > 0 ? awaitAnswer(wait) : nullptr;
        if (answer == nullptr)
            dropUnansweredWrite();
        else
            handleAnswer(answer);
    }
    const Request request{command, static_cast<uint16_t>(offset), {}, static_cast<uint8_t>(length)};
    send(request);
    const bool answered = awaitRead(request, destination);
    MutexLock guard(lock);
    reading = false;
    sendHeadUnlessBusy();
    return answered;
}

bool NVRAMSlaveQueue::awaitRead(const Request& request, uint8_t* destination)
{
    const uint32_t begin = OSUtil::GetMsTicks();
    const auto wait = static_cast<uint32_t>(AnswerWait());
    for (;;)
    {
        const uint32_t waited = OSUtil::GetMsTicks() - begin;
        CanSlaveAppDataSig* answer = waited < wait ? awaitAnswer(static_cast<int32_t>(wait - waited)) : nullptr;
        if (answer == nullptr)
        {
            TRACE_FORCE_STREAM("NVRAMHandler : no answer of the bus master to the read of cmd "
                               << static_cast<int>(request.command) << " offset " << request.offset << " length "
                               << static_cast<int>(request.length));
            return false;
        }
        uint8_t data[CanSlaveAppDataSig::MAX_DATA_LENGTH];
        const Header header = headerOf(*answer, data);
        answer->free();
        // Another request's answer (a late one) is not this read's: the wait goes on.
        if (header.command != request.command || header.offset != request.offset || header.carried < 0)
        {
            traceAnswer("unasked", header);
            continue;
        }
        if (header.length != request.length || header.carried != request.length)
        {
            traceAnswer("wrong", header);
            return false;
        }
        std::memcpy(destination, data + HEADER_SIZE, request.length);
        return true;
    }
}

void NVRAMSlaveQueue::write(uint8_t command, int32_t offset, const uint8_t* data, int32_t length)
{
    MutexLock guard(lock);
    if (!connected)
        return;
    int32_t at = 0;
    do
    {
        const int32_t piece = std::min(PIECE, length - at);
        queue.push_back({command, static_cast<uint16_t>(offset + at),
                         std::vector<uint8_t>(data + at, data + at + piece), static_cast<uint8_t>(piece)});
        if (queue.size() == 1)
            sendHeadUnlessBusy();
        at += piece;
    } while (at < length);
}

void NVRAMSlaveQueue::handleAnswer(CanSlaveAppDataSig* answer)
{
    uint8_t data[CanSlaveAppDataSig::MAX_DATA_LENGTH];
    const Header header = headerOf(*answer, data);
    answer->free();
    MutexLock guard(lock);
    const bool matches = !queue.empty() && header.command == queue.front().command &&
                         header.offset == queue.front().offset && header.length == queue.front().length &&
                         header.carried == 0;
    if (!matches)
    {
        traceAnswer(queue.empty() ? "unasked" : "unmatched", header);
        return;
    }
    queue.pop_front();
    sendHeadUnlessBusy();
}

void NVRAMSlaveQueue::connect()
{
    const int filter[] = {1, static_cast<int>(CanSlaveAppConSig::classId())};
    for (int32_t attempt = 0; attempt < CONNECT_ATTEMPTS; ++attempt)
    {
        SigBase* notice = OSUtil::Receive(filter, CONNECT_WAIT_MS);
        if (notice == nullptr)
            continue;
        notice->free();
        {
            MutexLock guard(lock);
            connected = true;
        }
        fetchRecord(READ_PANIC, *panic);
        if (VersionInfo::GetCoreVersionString().substr(0, VERSION_DIGITS) >= FIRST_RESET_VERSION)
            fetchRecord(READ_RESET, *reset);
        return;
    }
    TRACE_FORCE_STREAM("NVRAMHandler : no connection to the bus master, the memory starts COLD and keeps nothing");
}

void NVRAMSlaveQueue::fetchRecord(uint8_t command, DiagBuffer& buffer)
{
    char record[RECORD_SIZE];
    if (!read(command, 0, reinterpret_cast<uint8_t*>(record), RECORD_SIZE))
    {
        TRACE_FORCE_STREAM("NVRAMHandler : the " << buffer.getName() << " record of the bus master cannot be read");
        return;
    }
    record[RECORD_SIZE - 1] = 0;
    buffer.enter(nullptr, record);
}

void NVRAMSlaveQueue::initPhase(const InitSignal& signal)
{
    switch (signal.getPhase())
    {
    case 1:
        proxyPid = signal.getPid("CanSlaveProxy");
        break;
    case 2:
        // The connection notice waits in the queue until phase 5 asks for it.
        owner.setSignalFilter(-1, {static_cast<int>(CanSlaveAppConSig::classId())});
        OSUtil::Send(new CanSlaveAppRegSig(ownerPid, GROUP), proxyPid);
        panic = std::make_unique<DiagBuffer>("PANIC", "%s", DIAG_RAM, 100, 1, 4);
        reset = std::make_unique<DiagBuffer>("RESET", "%s", DIAG_RAM, 100, 1, 4);
        revs = std::make_unique<DiagBuffer>("REVS", "%s [%04d]", DIAG_RAM, 10, 0, 4);
        break;
    case 5:
        connect();
        owner.setSignalFilter(0, {});
        if (isConnected())
            watch = OSUtil::SetTimer(static_cast<uint32_t>(std::max(AnswerWait() / WATCHES_PER_WAIT, 1)),
                                     WRITE_WATCH_COOKIE, -1, nullptr);
        break;
    default:
        break;
    }
}

void NVRAMSlaveQueue::deInitPhase(int32_t phase)
{
    if (phase != 5)
        return;
    if (watch != nullptr)
        OSUtil::KillTimer(watch);
    watch = nullptr;
    panic.reset();
    reset.reset();
    revs.reset();
}
