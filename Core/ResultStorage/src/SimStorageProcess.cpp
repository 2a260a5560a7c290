/*
 * Simulates a block storage medium in memory and serves read, write and examine requests that
 * arrive as plain signals. sigHandler picks the handler by the number word of the request. Reads
 * and writes share Transfer, which copies bytes only after CheckDdbOperation has accepted the
 * block range and found the buffer. A transfer request is itself sent back as the answer, while an
 * examine request gets a new reply signal.
 */
#include "SimStorageProcess.h"

#include "Assertion.h"
#include "OSUtil.h"
#include "ReStoBufferHandles.h"
#include "ReStoCalculate.h"
#include "ReStoStorageMessage.h"
#include "SigPlain.h"
#include "SigSimStorageProcessStop.h"
#include "Trace.h"

#include <cstring>

namespace
{
TraceScope storageScope("ReStoSimStorage");

constexpr unsigned TRANSFER_WORDS = ReStoStorageMessage::TRANSFER_SIZE / 4;
}  // namespace

// Rounds the size up to whole blocks, so one byte more than two blocks gives three. The sum is
// taken in 64 bits because adding BLOCK_SIZE - 1 to a large size could wrap in 32. memorySize and
// memory are computed from the member before them, so the class must declare the three in this
// order.
SimStorageProcess::SimStorageProcess(uint32_t sizeInBytes)
    : AppProcess("SimStorage", PRIORITY, STACK_SIZE, 1),
      numberOfBlocks(static_cast<uint32_t>((static_cast<uint64_t>(sizeInBytes) + ReStoCalculate::BLOCK_SIZE - 1) /
                                           ReStoCalculate::BLOCK_SIZE)),
      memorySize(numberOfBlocks * ReStoCalculate::BLOCK_SIZE),
      memory(new uint8_t[memorySize])
{
}

SimStorageProcess::~SimStorageProcess()
{
    // The thread must not outlive the medium it copies from.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
}

void SimStorageProcess::sigHandler(SigBase* signal)
{
    if (signalCast<SigSimStorageProcessStop>(signal) != nullptr)
    {
        TRACE_STREAM(storageScope, 1, "ReStoSimStorage SigSimStorageProcessStop");
        // The thread runs on and keeps taking signals. The flag only makes later plain requests be
        // freed without an answer, until the destructor kills the process.
        stop = true;
        signal->free();
        return;
    }
    SigPlain* request = signalCast<SigPlain>(signal);
    if (request == nullptr)
    {
        handleSystemSignal(signal);
        return;
    }
    uint32_t number = 0;
    ReStoStorageMessage::GetWord(*request, ReStoStorageMessage::WORD_NUMBER, number);
    TRACE_STREAM(storageScope, 1, "ReStoSimStorage SigPlain " << number << "(Stop=" << stop << ")");
    if (stop)
        request->free();
    else if (number == ReStoStorageMessage::READ_REQUEST)
        ReadRequest(request);
    else if (number == ReStoStorageMessage::WRITE_REQUEST)
        WriteRequest(request);
    else if (number == ReStoStorageMessage::EXAMINE_REQUEST)
        ExamineRequest(request);
    else
    {
        PANIC("SimStorageProcess: Unknown SigNumber");
        request->free();
    }
}

// Checks the buffer, the start block and the size, in this order. The request names its buffer by
// a handle, which is turned into a pointer here; the caller may use that pointer only after true.
bool SimStorageProcess::CheckDdbOperation(uint32_t startBlock, uint32_t count, uint32_t bufferHandle,
                                          uint8_t*& buffer)
{
    uint32_t bufferLength = 0;
    if (!ReStoBufferHandles::Instance().Find(bufferHandle, buffer, bufferLength) || buffer == nullptr)
    {
        PANIC("SimStorageProcess:CheckDdbOperation 'Buffer=NULL'");
        return false;
    }
    // Transfers reach blocks 1 to numberOfBlocks - 2. With 10 blocks, start 8 with count 1 passes
    // this and the next check (9 < 10), but start 8 with count 2 fails the next one (10 >= 10).
    // The sums there are 64 bits wide, so a huge count cannot wrap round to a small one.
    if (startBlock == 0 || startBlock >= numberOfBlocks)
    {
        PANIC("SimStorageProcess:CheckDdbOperation 'bad position'");
        return false;
    }
    // Neither the last block of the medium nor anything beyond the requester's buffer is touched.
    if (count == 0 || static_cast<uint64_t>(startBlock) + count >= numberOfBlocks ||
        static_cast<uint64_t>(count) * ReStoCalculate::BLOCK_SIZE > bufferLength)
    {
        PANIC("SimStorageProcess:CheckDdbOperation 'bad size'");
        return false;
    }
    return true;
}

void SimStorageProcess::ReadRequest(SigPlain* request)
{
    Transfer(request, true);
}

void SimStorageProcess::WriteRequest(SigPlain* request)
{
    Transfer(request, false);
}

// Reads and writes differ in the copy direction and the number of the answer. A request that
// breaks a rule is still answered, with STATUS_REFUSED; one too short to hold all its words is
// freed unanswered.
void SimStorageProcess::Transfer(SigPlain* request, bool read)
{
    uint32_t words[TRANSFER_WORDS] = {};
    bool complete = true;
    for (unsigned index = 0; index < TRANSFER_WORDS && complete; ++index)
        complete = ReStoStorageMessage::GetWord(*request, index, words[index]);
    if (!complete)
    {
        // Too short to be answered in its own words: not a request of the result storage.
        PANIC(read ? "SimStorageProcess:ReadRequest" : "SimStorageProcess:WriteRequest");
        request->free();
        return;
    }
    // Stays refused unless the copy below has been made, so the failing branches need not set it.
    uint32_t status = ReStoStorageMessage::STATUS_REFUSED;
    uint8_t* buffer = nullptr;
    if (words[ReStoStorageMessage::WORD_UNIT] != 0 || words[ReStoStorageMessage::WORD_OPERATIONS] != 1)
        PANIC(read ? "SimStorageProcess:ReadRequest" : "SimStorageProcess:WriteRequest");
    else if (CheckDdbOperation(words[ReStoStorageMessage::WORD_START_BLOCK], words[ReStoStorageMessage::WORD_BLOCK_COUNT],
                               words[ReStoStorageMessage::WORD_BUFFER], buffer))
    {
        uint8_t* medium = memory.get() + static_cast<size_t>(words[ReStoStorageMessage::WORD_START_BLOCK]) *
                                             ReStoCalculate::BLOCK_SIZE;
        // Cannot wrap: CheckDdbOperation has compared the same product, in 64 bits, with the
        // 32-bit buffer length.
        const uint32_t bytes = words[ReStoStorageMessage::WORD_BLOCK_COUNT] * ReStoCalculate::BLOCK_SIZE;
        if (read)
        {
            std::memcpy(buffer, medium, bytes);
            TRACE_STREAM(storageScope, 1,
                         "ReStoSimStorage Read: Dest=" << static_cast<void*>(buffer) << " Source="
                                                       << static_cast<void*>(medium) << " length=" << bytes);
        }
        else
        {
            std::memcpy(medium, buffer, bytes);
            TRACE_STREAM(storageScope, 1,
                         "ReStoSimStorage Write: Dest=" << static_cast<void*>(medium) << " Source="
                                                        << static_cast<void*>(buffer) << " length=" << bytes);
        }
        status = ReStoStorageMessage::STATUS_DONE;
    }
    // The request becomes its own answer, so the sender gets back the signal it sent with status
    // and number replaced.
    ReStoStorageMessage::SetWord(*request, ReStoStorageMessage::WORD_STATUS, status);
    ReStoStorageMessage::SetWord(*request, ReStoStorageMessage::WORD_NUMBER,
                                 read ? ReStoStorageMessage::READ_DONE : ReStoStorageMessage::WRITE_DONE);
    // Hands the request over, so it is neither freed nor used after this.
    request->ReturnToSender();
}

// Answers with the number of blocks of the medium. The unit is read from the word that carries the
// status in an answer, and a unit other than 0 gets STATUS_REFUSED, though the block count is sent
// even then.
void SimStorageProcess::ExamineRequest(SigPlain* request)
{
    TRACE_STREAM(storageScope, 1, "SimStorageProcess::ExamineRequest");
    uint32_t unit = 1;
    uint32_t status = ReStoStorageMessage::STATUS_DONE;
    if (!ReStoStorageMessage::GetWord(*request, ReStoStorageMessage::WORD_STATUS, unit) || unit != 0)
    {
        PANIC("SimStorageProcess:ExamineRequest: unit not zero");
        status = ReStoStorageMessage::STATUS_REFUSED;
    }
    SigPlain* reply = ReStoStorageMessage::New(ReStoStorageMessage::EXAMINE_REPLY_SIZE,
                                               {ReStoStorageMessage::EXAMINE_REPLY, status, 0, numberOfBlocks});
    if (reply == nullptr)
        PANIC("SimStorageProcess::ExamineRequest");
    else
        reply->Send(request->getSender());
    // Must come after the reply is sent, as the sender is read from the request. It is also
    // reached when no reply could be made.
    request->free();
}
