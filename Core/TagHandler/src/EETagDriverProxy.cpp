#include "EETagDriverProxy.h"

#include "CanSlaveAppSig.h"
#include "EETagDriverProxyRegSig.h"
#include "EETagInitDataTable.h"
#include "EETagJobSig.h"
#include "EETagMessage.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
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

EETagDriverProxy::EETagDriverProxy() : AppProcess("EETagDriverProxy", PRIORITY, STACK_SIZE, 0) {}

EETagDriverProxy::~EETagDriverProxy() { (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE); }

void EETagDriverProxy::sigHandler(SigBase* signal)
{
    if (signalCast<CanSlaveAppConSig>(signal) != nullptr)
        signal->free();
    else if (auto* late = signalCast<CanSlaveAppDataSig>(signal))
    {
        traceLateReply(*late);
        signal->free();
    }
    else if (auto* registration = signalCast<EETagDriverProxyRegSig>(signal))
    {
        handleRegistration(*registration);
        signal->free();
    }
    else if (auto* job = signalCast<EETagJobSig>(signal))
        handleJob(job);
    else
        handleSystemSignal(signal);
}

void EETagDriverProxy::traceLateReply(const CanSlaveAppDataSig& reply)
{
    TRACE_STREAM(proxyScope, 1,
                 "TagEepromProxy, reply for timed-out job" << ", cmd = " << static_cast<char>(reply.getCommand()));
}

void EETagDriverProxy::handleRegistration(const EETagDriverProxyRegSig& registration)
{
    const int32_t block = registration.getBlock();
    const auto slave = slaves.find(block);
    if (registration.getCommand() == EETagDriverProxyRegSig::COMMAND_REGISTER)
    {
        if (slave != slaves.end())
        {
            ++slave->second.count;
            return;
        }
        slaves[block] = Slave{registration.getSlavePid(), 1};
        OSUtil::Send(new CanSlaveAppRegSig(GetPid(), EETagMessage::GROUP), registration.getSlavePid());
        TRACE_STREAM(proxyScope, 1, "TagEepromProxy, registered block " << block);
    }
    else if (registration.getCommand() == EETagDriverProxyRegSig::COMMAND_UNREGISTER && slave != slaves.end())
    {
        if (slave->second.count > 1)
        {
            --slave->second.count;
            return;
        }
        slaves.erase(slave);
        TRACE_STREAM(proxyScope, 1, "TagEepromProxy, unregistered block " << block);
    }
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
    const auto slave = slaves.find(job.getBlock());
    if (slave == slaves.end())
    {
        TRACE_STREAM(proxyScope, 1, "TagEepromProxy, block not registered" << TagText(job));
        return std::nullopt;
    }
    const char* name = EETagJobSig::JobName(job.getJob());
    auto* bytes = new uint8_t[request.size()];
    std::copy(request.begin(), request.end(), bytes);
    OSUtil::Send(new CanSlaveAppDataSig(EETagMessage::GROUP, static_cast<uint8_t>(job.getJob()), bytes,
                                        static_cast<uint8_t>(request.size())),
                 slave->second.pid);
    const uint32_t start = OSUtil::GetMsTicks();
    for (;;)
    {
        // Wrap-safe on the 32-bit millisecond clock.
        const auto waited = static_cast<int32_t>(OSUtil::GetMsTicks() - start);
        SignalHandle<CanSlaveAppDataSig> answer =
            waited < REPLY_TIMEOUT_MS ? ReceiveSignal<CanSlaveAppDataSig>(REPLY_TIMEOUT_MS - waited)
                                      : SignalHandle<CanSlaveAppDataSig>();
        if (answer == nullptr)
        {
            TRACE_STREAM(proxyScope, 1, "TagEepromProxy" << ", " << name << " timeout" << TagText(job));
            return std::nullopt;
        }
        Bytes reply(answer->getDataLength());
        (void)answer->copyData(reply.data(), answer->getDataLength());
        if (answer->getCommand() != job.getJob() || !EETagMessage::Answers(reply, request))
        {
            traceLateReply(*answer);
            continue;
        }
        TRACE_STREAM(proxyScope, 1, "TagEepromProxy" << ", received " << name << " from slave" << TagText(job));
        return reply;
    }
}
