#include "EETagDriverProxy.h"

#include "EETagDriverProxyRegSig.h"
#include "EETagInitDataTable.h"
#include "EETagJobSig.h"
#include "EETagMessage.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "OSUtilProcessInfo.h"
#include "SignalHandle.h"
#include "Trace.h"

#include <algorithm>

namespace
{
TraceScope proxyScope("TagEepromProxy");

constexpr int32_t RESULT_REFUSED = 615;
constexpr int32_t RESULT_HARDWARE = 618;
constexpr int32_t JOB_WRITE = 0;
constexpr int32_t JOB_READ = 1;
constexpr int32_t JOB_ACT = 3;

std::string TagText(const EETagJobSig& job)
{
    return ", tag = " + job.getTagName() + " (" + std::to_string(job.getBlock()) + ")";
}

// The message header of a job's chunk.
EETagMessage Chunk(const EETagJobSig& job, int32_t address, int32_t length)
{
    EETagMessage message;
    message.name = job.getTagName();
    message.type = static_cast<uint8_t>(job.getEepromType());
    message.block = static_cast<uint32_t>(job.getBlock());
    message.channel = job.getChannel();
    message.address = static_cast<uint16_t>(address);
    message.length = static_cast<uint16_t>(length);
    return message;
}

// The init data of an ACT message, reachable by its reference while the exchange runs; a kill of the
// waiting proxy unwinds through it too.
class InitDataReference
{
public:
    InitDataReference(const uint8_t* data, int32_t size) : reference(EETagInitDataTable::Add(data, size)) {}
    ~InitDataReference() { EETagInitDataTable::Remove(reference); }
    InitDataReference(const InitDataReference&) = delete;
    InitDataReference& operator=(const InitDataReference&) = delete;
    uint32_t get() const { return reference; }

private:
    uint32_t reference;
};

bool Succeeded(const std::vector<uint8_t>& reply)
{
    return reply[EETagMessage::RESULT_OFFSET] == EETagMessage::RESULT_SUCCESS;
}
}  // namespace

EETagDriverProxy::EETagDriverProxy()
    : TagDriverProxy("EETagDriverProxy", EETagMessage::GROUP, proxyScope, "TagEepromProxy", CommandText::CHARACTER)
{
}

EETagDriverProxy::~EETagDriverProxy() { (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE); }

bool EETagDriverProxy::handleOwnSignal(SigBase* signal)
{
    if (auto* registration = signalCast<EETagDriverProxyRegSig>(signal))
    {
        slaveMap().Apply(registration->getBlock(), registration->getSlavePid(), registration->getCommand());
        signal->free();
    }
    else if (auto* job = signalCast<EETagJobSig>(signal))
        handleJob(job);
    else
        return false;
    return true;
}

void EETagDriverProxy::handleJob(EETagJobSig* job)
{
    if (current != nullptr || job->getJob() < JOB_WRITE || job->getJob() > JOB_ACT)
    {
        job->setResult(RESULT_REFUSED);
        job->ReturnToSender();
        return;
    }
    const char* name = EETagJobSig::JobName(job->getJob());
    TRACE_STREAM(proxyScope, 1, "TagEepromProxy" << ", sending " << name << " to slave" << TagText(*job));
    // Held by the handle across the waits, which may end the process.
    SignalHandle<EETagJobSig> held(job);
    current = job;
    const int32_t result = runJob(*job);
    TRACE_STREAM(proxyScope, 1, "TagEepromProxy" << ", finished " << name << TagText(*job) << ", reply = " << result);
    job->setResult(result);
    held.release()->ReturnToSender();
    current = nullptr;
}

int32_t EETagDriverProxy::runJob(const EETagJobSig& job)
{
    switch (job.getJob())
    {
    case JOB_WRITE:
        return writeChunks(job);
    case JOB_READ:
        return readChunks(job);
    default:
        return actOrDeact(job);
    }
}

int32_t EETagDriverProxy::writeChunks(const EETagJobSig& job)
{
    constexpr auto chunkBytes = static_cast<int32_t>(EETagMessage::DATA_BYTES);
    for (int32_t offset = 0; offset < job.getLength(); offset += chunkBytes)
    {
        const int32_t length = std::min(chunkBytes, job.getLength() - offset);
        EETagMessage message = Chunk(job, job.getAddress() + offset, length);
        std::copy_n(job.getData() + offset, length, message.data.begin());
        const std::optional<Bytes> reply = exchange(job, message.Encode(true));
        if (!reply)
            return RESULT_HARDWARE;
        if (reply->size() != EETagMessage::SHORT_LENGTH)
        {
            TRACE_STREAM(proxyScope, 1, "EETagDriverProxy, invalid write reply");
            return RESULT_HARDWARE;
        }
        if (!Succeeded(*reply))
            return RESULT_HARDWARE;
    }
    return 0;
}

int32_t EETagDriverProxy::readChunks(const EETagJobSig& job)
{
    constexpr auto chunkBytes = static_cast<int32_t>(EETagMessage::DATA_BYTES);
    for (int32_t offset = 0; offset < job.getLength(); offset += chunkBytes)
    {
        const int32_t length = std::min(chunkBytes, job.getLength() - offset);
        const std::optional<Bytes> reply = exchange(job, Chunk(job, job.getAddress() + offset, length).Encode(false));
        if (!reply)
            return RESULT_HARDWARE;
        // A successful answer without its data area delivers nothing: it fails like a wrong length.
        const bool longReply = reply->size() == EETagMessage::LONG_LENGTH;
        if (!longReply && (reply->size() != EETagMessage::SHORT_LENGTH || Succeeded(*reply)))
        {
            TRACE_STREAM(proxyScope, 1, "EETagDriverProxy, invalid read reply");
            return RESULT_HARDWARE;
        }
        if (!Succeeded(*reply))
            return RESULT_HARDWARE;
        std::copy_n(reply->begin() + EETagMessage::SHORT_LENGTH, length, job.getData() + offset);
    }
    return 0;
}

int32_t EETagDriverProxy::actOrDeact(const EETagJobSig& job)
{
    EETagMessage message = Chunk(job, 0, 0);
    const bool act = job.getJob() == JOB_ACT;
    const bool withInitData = act && job.getData() != nullptr && job.getLength() > 0;
    std::optional<InitDataReference> initData;
    if (withInitData)
    {
        initData.emplace(job.getData(), job.getLength());
        message.SetInitData(static_cast<uint32_t>(job.getLength()), initData->get());
    }
    const std::optional<Bytes> reply = exchange(job, message.Encode(withInitData));
    initData.reset();
    if (!reply)
        return RESULT_HARDWARE;
    if (reply->size() != EETagMessage::SHORT_LENGTH)
    {
        if (act)
            TRACE_STREAM(proxyScope, 1, "EETagDriverProxy, invalid act reply");
        else
            TRACE_STREAM(proxyScope, 1, "EETagDriverProxy, invalid deact reply");
        return RESULT_HARDWARE;
    }
    return Succeeded(*reply) ? 0 : RESULT_HARDWARE;
}

std::optional<EETagDriverProxy::Bytes> EETagDriverProxy::exchange(const EETagJobSig& job, const Bytes& request)
{
    // The line before the request is the job's, once for all its chunks.
    return TagDriverProxy::exchange(job.getBlock(), static_cast<uint8_t>(job.getJob()), request, &EETagMessage::Answers,
                                    {EETagJobSig::JobName(job.getJob()), TagText(job), NO_LINE, 1});
}
