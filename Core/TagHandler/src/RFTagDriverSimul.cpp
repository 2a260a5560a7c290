#include "RFTagDriverSimul.h"

#include "CanSlaveAppSig.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "RFTagFile.h"
#include "RFTagJobSig.h"
#include "RFTagMessage.h"
#include "RFTagTrace.h"
#include "SignalHandle.h"
#include "StringTokenizer.h"
#include "Trace.h"
#include "TraceFunction.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <vector>

namespace
{
constexpr int32_t RESULT_HARDWARE = 618;
constexpr int32_t RESULT_REFUSED = 615;

std::atomic<uint32_t> simulType{3};

int SetSimulType(StringTokenizer& arguments)
{
    unsigned value = 0;
    if (arguments.Count() < 1 || !arguments.GetUnsigned(0, value))
        return TraceFunction::PARAMETER_ERROR;
    if (value < 3)
        simulType.store(value);
    return TraceFunction::SUCCESS;
}

TraceFunction simulTypeFunction(&SetSimulType, "RfTagSimulType(<type: 0=HITAG, 1=HITAG2>)");

bool PlainName(const std::string& name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) != 0 || c == '_' || c == '-';
    });
}

// The result of a file access; a range the file does not hold is traced like the firmware's panic,
// but the file comes from outside, so it only fails the job.
int32_t ResultOf(RFTagFile::Access access, const char* rangeText)
{
    if (access == RFTagFile::Access::OUT_OF_RANGE)
        TRACE_STREAM(RFTagTraceScope(), 1, rangeText);
    return access == RFTagFile::Access::DONE ? 0 : RESULT_HARDWARE;
}

constexpr const char* WRITE_RANGE = "RFTagDriverSimul, invalid write address!";
constexpr const char* READ_RANGE = "RFTagDriverSimul, invalid read address!";

// The file operation of a long slave message of count bytes; data is the reply's data area.
int32_t Perform(uint8_t command, const std::vector<uint8_t>& bytes, uint8_t* data)
{
    RFTagMessage::Request request;
    if (!RFTagMessage::Decode(bytes.data(), bytes.size(), request) || !PlainName(request.name) ||
        request.protocolIndex > 3 || !OSUtil::HasBlockInfo(request.block))
        return RESULT_HARDWARE;
    const RFTagFile file(request.block, request.name);
    const size_t carried = bytes.size() - RFTagMessage::LONG_LENGTH;
    switch (command)
    {
    case RFTagJobSig::JOB_WRITE:
        if (request.length > RFTagMessage::WRITE_BYTES || request.length > carried)
            return RESULT_HARDWARE;
        return ResultOf(file.Write(request.address, bytes.data() + RFTagMessage::LONG_LENGTH, request.length), WRITE_RANGE);
    case RFTagJobSig::JOB_READ:
        if (request.length > RFTagMessage::DATA_BYTES)
            return RESULT_HARDWARE;
        return ResultOf(file.Read(request.address, data, request.length), READ_RANGE);
    case RFTagJobSig::JOB_DEACT:
        return 0;
    case RFTagJobSig::JOB_ACT:
        if (bytes.size() != RFTagMessage::DATA_LENGTH)
            return file.Activate(request.protocolIndex, nullptr, 0) ? 0 : RESULT_HARDWARE;
        if (request.length > RFTagMessage::DATA_BYTES)
            return RESULT_HARDWARE;
        return file.Activate(request.protocolIndex, bytes.data() + RFTagMessage::LONG_LENGTH, request.length)
                   ? 0
                   : RESULT_HARDWARE;
    default:
        return RESULT_REFUSED;
    }
}

std::vector<uint8_t> PollReply(const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> reply(RFTagMessage::SHORT_LENGTH, 0);
    if (bytes.size() < RFTagMessage::SHORT_LENGTH)
        return reply;
    std::copy_n(bytes.begin(), 6, reply.begin());
    reply[6] = RFTagMessage::FLAG_PRESENT;
    reply[7] = 1;
    return reply;
}

std::vector<uint8_t> LongReply(uint8_t command, const std::vector<uint8_t>& bytes)
{
    const bool read = command == RFTagJobSig::JOB_READ;
    std::vector<uint8_t> reply(read ? RFTagMessage::DATA_LENGTH : RFTagMessage::LONG_LENGTH, 0);
    const int32_t result = Perform(command, bytes, read ? reply.data() + RFTagMessage::LONG_LENGTH : nullptr);
    std::copy_n(bytes.begin(), std::min(bytes.size(), RFTagMessage::RESULT_OFFSET), reply.begin());
    reply[RFTagMessage::RESULT_OFFSET] = result == 0 ? 1 : 0;
    return reply;
}
}  // namespace

RFTagDriverSimul::RFTagDriverSimul() : AppProcess("RFTagDriver", PRIORITY, STACK_SIZE, 0) {}

RFTagDriverSimul::~RFTagDriverSimul() { (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE); }

uint32_t RFTagDriverSimul::SimulType() { return simulType.load(); }

void RFTagDriverSimul::sigHandler(SigBase* signal)
{
    if (auto* request = signalCast<CanSlaveAppDataSig>(signal))
        serveSlaveMessage(request);
    else if (auto* job = signalCast<RFTagJobSig>(signal))
    {
        runJob(*job);
        job->ReturnToSender();
    }
    else
        handleSystemSignal(signal);
}

void RFTagDriverSimul::runJob(RFTagJobSig& job)
{
    const RFTagFile file(job.getBlock(), job.getTagName());
    int32_t result = 0;
    switch (job.getJob())
    {
    case RFTagJobSig::JOB_WRITE:
        result = ResultOf(file.Write(job.getAddress(), job.getData(), job.getLength()), WRITE_RANGE);
        break;
    case RFTagJobSig::JOB_READ:
        result = ResultOf(file.Read(job.getAddress(), job.getData(), job.getLength()), READ_RANGE);
        break;
    case RFTagJobSig::JOB_DEACT:
        break;
    case RFTagJobSig::JOB_ACT:
        result = file.Activate(job.getProtocolIndex(), job.getData(), job.getLength()) ? 0 : RESULT_HARDWARE;
        break;
    case RFTagJobSig::JOB_POLL:
        job.setPresent(1);
        break;
    case RFTagJobSig::JOB_CONFIG:
        job.setId(0);
        break;
    default:
        result = RESULT_REFUSED;
        break;
    }
    job.setResult(result);
}

void RFTagDriverSimul::serveSlaveMessage(CanSlaveAppDataSig* received)
{
    SignalHandle<CanSlaveAppDataSig> request(received);
    std::vector<uint8_t> bytes(request->getDataLength());
    (void)request->copyData(bytes.data(), request->getDataLength());
    const uint8_t command = request->getCommand();
    const std::vector<uint8_t> reply = command == RFTagJobSig::JOB_POLL ? PollReply(bytes) : LongReply(command, bytes);
    auto* answer = new uint8_t[reply.size()];
    std::copy(reply.begin(), reply.end(), answer);
    OSUtil::Send(new CanSlaveAppDataSig(request->getGroup(), command, answer, static_cast<uint8_t>(reply.size())),
                 request->getSender());
}
