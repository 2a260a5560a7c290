#include "RFTagDriverProxy.h"

#include "Assertion.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "RFTagDriverProxyRegSig.h"
#include "RFTagJobSig.h"
#include "RFTagMessage.h"
#include "RFTagTrace.h"
#include "SignalHandle.h"
#include "TagBytes.h"
#include "Trace.h"

#include <algorithm>

namespace
{
TraceScope proxyScope("TagRfidProxy");

constexpr int32_t RESULT_REFUSED = 615;
constexpr int32_t RESULT_HARDWARE = 618;
constexpr int32_t RESULT_NO_ANSWER = 624;
// Name and block: the bytes by which a long reply names its tag.
constexpr size_t NAME_AND_BLOCK = 14;

std::string TagText(const RFTagJobSig& job) { return RFTagText(job.getBlock(), job.getTagName()); }

int32_t JobLevel(const RFTagJobSig& job) { return job.getJob() == RFTagJobSig::JOB_POLL ? 3 : 1; }

bool Succeeded(const std::vector<uint8_t>& reply) { return reply[RFTagMessage::RESULT_OFFSET] != 0; }

// Whether a reply of the command answers the request: a long reply names the request's tag.
bool Answers(const std::vector<uint8_t>& reply, const std::vector<uint8_t>& request)
{
    if (request.size() < RFTagMessage::LONG_LENGTH || reply.size() < NAME_AND_BLOCK)
        return true;
    for (size_t i = 0; i < NAME_AND_BLOCK; ++i)
        if (i != 9 && reply[i] != request[i])
            return false;
    return true;
}
}  // namespace

RFTagDriverProxy::RFTagDriverProxy()
    : TagDriverProxy("RFTagDriverProxy", RFTagMessage::GROUP, proxyScope, "TagRfidProxy", CommandText::NUMBER)
{
}

RFTagDriverProxy::~RFTagDriverProxy() { (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE); }

bool RFTagDriverProxy::handleOwnSignal(SigBase* signal)
{
    if (auto* registration = signalCast<RFTagDriverProxyRegSig>(signal))
    {
        slaveMap().Apply(registration->getBlock(), registration->getSlavePid(), registration->getCommand());
        signal->free();
    }
    else if (auto* job = signalCast<RFTagJobSig>(signal))
        handleJob(job);
    else
        return false;
    return true;
}

void RFTagDriverProxy::handleJob(RFTagJobSig* job)
{
    if (current != nullptr || job->getJob() < 0 || job->getJob() > RFTagJobSig::JOB_CONFIG)
    {
        job->setResult(RESULT_REFUSED);
        job->ReturnToSender();
        return;
    }
    // Held by the handle across the wait, which may end the process.
    SignalHandle<RFTagJobSig> held(job);
    current = job;
    const int32_t result = runJob(*job);
    TRACE_STREAM(proxyScope, JobLevel(*job), "TagRfidProxy" << ", finished " << RFTagJobSig::JobName(job->getJob())
                                                           << TagText(*job) << ", reply = " << result);
    job->setResult(result);
    held.release()->ReturnToSender();
    current = nullptr;
}

int32_t RFTagDriverProxy::runJob(RFTagJobSig& job)
{
    switch (job.getJob())
    {
    case RFTagJobSig::JOB_POLL:
        return poll(job);
    case RFTagJobSig::JOB_READ:
        return read(job);
    case RFTagJobSig::JOB_WAIT:
        // A hold inside the handler: nothing goes to a slave.
        return 0;
    default:
        return plain(job);
    }
}

int32_t RFTagDriverProxy::poll(RFTagJobSig& job)
{
    const std::optional<Bytes> reply = exchange(job, RFTagMessage::EncodePoll(job));
    if (!reply)
        return RESULT_HARDWARE;
    if (reply->size() != RFTagMessage::SHORT_LENGTH)
    {
        TRACE_STREAM(proxyScope, 1, "RFTagDriverProxy, invalid poll reply");
        return RESULT_HARDWARE;
    }
    if ((*reply)[7] == 0)
        return RESULT_HARDWARE;
    const bool present = ((*reply)[6] & RFTagMessage::FLAG_PRESENT) != 0;
    job.setPresent(present ? 1 : 0);
    if (present)
    {
        job.setId(TagBytes::GetBigEndian(reply->data(), 4));
        job.setProtocolIndex((*reply)[5]);
    }
    return 0;
}

int32_t RFTagDriverProxy::read(RFTagJobSig& job)
{
    const auto asked = std::min(static_cast<size_t>(std::max(job.getLength(), 0)), RFTagMessage::DATA_BYTES);
    const std::optional<Bytes> reply =
        exchange(job, RFTagMessage::EncodeLong(job, static_cast<uint16_t>(asked)));
    if (!reply)
        return RESULT_HARDWARE;
    if (reply->size() < RFTagMessage::LONG_LENGTH || reply->size() > RFTagMessage::DATA_LENGTH)
    {
        TRACE_STREAM(proxyScope, 1, "RFTagDriverProxy, invalid read reply");
        return RESULT_HARDWARE;
    }
    if (!Succeeded(*reply))
        return RESULT_NO_ANSWER;
    // The reply's length field is the slave's word: no more than was asked for and the reply holds.
    const size_t told = TagBytes::GetBigEndian(reply->data() + RFTagMessage::LENGTH_OFFSET, 2);
    const size_t count = std::min({told, asked, reply->size() - RFTagMessage::LONG_LENGTH});
    std::copy_n(reply->begin() + RFTagMessage::LONG_LENGTH, count, job.getData());
    return 0;
}

int32_t RFTagDriverProxy::plain(RFTagJobSig& job)
{
    Bytes request;
    const char* invalidReply = "RFTagDriverProxy, invalid config reply";
    switch (job.getJob())
    {
    case RFTagJobSig::JOB_ACT:
        invalidReply = "RFTagDriverProxy, invalid act reply";
        if (job.getData() != nullptr && job.getLength() > 0)
        {
            if (job.getLength() > MAX_INIT_DATA)
            {
                PANIC("RFTagDriverProxy, invalid init data");
                return RESULT_HARDWARE;
            }
            request = RFTagMessage::EncodeLong(job, static_cast<uint16_t>(job.getLength()), job.getData(),
                                               static_cast<size_t>(job.getLength()), RFTagMessage::DATA_BYTES);
        }
        else
            request = RFTagMessage::EncodeLong(job, 0);
        break;
    case RFTagJobSig::JOB_WRITE:
    {
        invalidReply = "RFTagDriverProxy, invalid write reply";
        const auto length = std::min(static_cast<size_t>(std::max(job.getLength(), 0)), RFTagMessage::WRITE_BYTES);
        request = RFTagMessage::EncodeLong(job, static_cast<uint16_t>(length), job.getData(), length,
                                           RFTagMessage::WRITE_BYTES);
        break;
    }
    case RFTagJobSig::JOB_DEACT:
        invalidReply = "RFTagDriverProxy, invalid deact reply";
        request = RFTagMessage::EncodeLong(job, 0);
        break;
    default:
        request = RFTagMessage::EncodeLong(job, 0);
        break;
    }
    const std::optional<Bytes> reply = exchange(job, request);
    if (!reply)
        return RESULT_HARDWARE;
    if (reply->size() != RFTagMessage::LONG_LENGTH)
    {
        TRACE_STREAM(proxyScope, 1, invalidReply);
        return RESULT_HARDWARE;
    }
    if (!Succeeded(*reply))
        return job.getJob() == RFTagJobSig::JOB_WRITE ? RESULT_NO_ANSWER : RESULT_HARDWARE;
    if (job.getJob() == RFTagJobSig::JOB_CONFIG)
        job.setId(TagBytes::GetBigEndian(reply->data() + RFTagMessage::ID_OFFSET, 4));
    return 0;
}

std::optional<RFTagDriverProxy::Bytes> RFTagDriverProxy::exchange(const RFTagJobSig& job, const Bytes& request)
{
    return TagDriverProxy::exchange(job.getBlock(), static_cast<uint8_t>(job.getJob()), request, &Answers,
                                    {RFTagJobSig::JobName(job.getJob()), TagText(job), JobLevel(job),
                                     job.getJob() == RFTagJobSig::JOB_POLL ? 2 : 1});
}
