#include "RFTagHandler.h"

#include "Assertion.h"
#include "DeInitSignal.h"
#include "DiagBuffer.h"
#include "DynamicCoreParts.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "RFTagAdminSig.h"
#include "RFTagDriverProxy.h"
#include "RFTagDriverProxyRegSig.h"
#include "RFTagDriverSimul.h"
#include "RFTagJobSig.h"
#include "RFTagObject.h"
#include "RFTagRandom.h"
#include "RFTagTrace.h"
#include "TagActivationSig.h"
#include "TagConfigurationSig.h"
#include "TagErrorSig.h"
#include "TagReadSig.h"
#include "TagRegistrationSig.h"
#include "TagStatusSig.h"
#include "TagWriteSig.h"
#include "TimeOverSignal.h"
#include "Trace.h"
#include "VersionInfo.h"

#include <atomic>
#include <cstring>

namespace
{
std::atomic<RFTagHandler*> instance{nullptr};

constexpr int32_t RESULT_WRITE_REFUSED = 610;
constexpr int32_t RESULT_REFUSED = 615;
constexpr int32_t RESULT_ERROR_STATUS = 618;
constexpr int32_t RESULT_NO_TAG = 624;
constexpr size_t NOT_LISTED = TagObjectList<RFTagObject>::NOT_LISTED;
constexpr int32_t MAX_ANTENNA = 10;
constexpr int32_t MAX_GAIN = 3;
constexpr uint8_t MAX_PHASE = 63;
// The only protocols a slave board serves: HITAG 1 and HITAG 2.
constexpr uint8_t SLAVE_PROTOCOLS = 3;

std::string TagText(const RFTagObject& tag) { return RFTagText(tag.GetBlock(), tag.GetName()); }

std::string IdText(const RFTagObject& tag) { return RFTagIdText(tag.GetProtocolIndex(), tag.GetId()); }

bool ReadyOrBusy(const RFTagObject& tag)
{
    return tag.GetStatus() == RFTagObject::STATUS_READY || tag.GetStatus() == RFTagObject::STATUS_BUSY;
}

const char* ExecuteText(int32_t job)
{
    static const char* const texts[] = {"TagRfid, execute write", "TagRfid, execute read", "TagRfid, execute deact",
                                        "TagRfid, execute act",   "TagRfid, execute wait", "TagRfid, execute poll",
                                        "TagRfid, execute config"};
    return texts[job];
}

class RFTagHandlerMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup&) override { return RFTagHandler::Create(); }
};

RFTagHandlerMaker maker;
const DynamicCoreParts::ProcessRegistrar registrar("RFTagHandler", maker);
}  // namespace

RFTagHandler::RFTagHandler()
    : TagJobHandlerBase("RFTagHandler", PRIORITY, STACK_SIZE), currentJob(RFTagJobSig::NO_JOB),
      lastStartedJob(RFTagJobSig::NO_JOB)
{
}

RFTagHandler* RFTagHandler::Create()
{
    auto* handler = new RFTagHandler();
    if (instance.exchange(handler) != nullptr)
        PANIC("RFTagHandler: Instance already exists.");
    handler->simulDriver = std::make_unique<RFTagDriverSimul>();
    handler->simulDriver->Start();
    handler->proxy = std::make_unique<RFTagDriverProxy>();
    handler->proxy->Start();
    return handler;
}

RFTagHandler* RFTagHandler::Instance()
{
    RFTagHandler* handler = instance.load();
    if (handler == nullptr)
        PANIC("RFTagHandler: Instance does not exist.");
    return handler;
}

RFTagHandler::~RFTagHandler()
{
    // The handler's thread uses the tags and sends the jobs: it ends first (and its timer with it), then
    // the drivers, whose jobs point into the tag objects.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
    simulDriver.reset();
    proxy.reset();
    tags.clear();
    removedWithJob.reset();
    RFTagHandler* self = this;
    instance.compare_exchange_strong(self, nullptr);
}

void RFTagHandler::onThreadEnd()
{
    if (timer != nullptr)
        OSUtil::KillTimer(timer);
    timer = nullptr;
    AppProcess::onThreadEnd();
}

void RFTagHandler::RegisterTag(const char* tagName, int32_t antenna, int32_t gain, uint8_t phase, uint8_t option,
                               bool direct, int32_t backupSize, uint8_t protocolMask)
{
    const std::string name(tagName);
    const char* misuse = nullptr;
    if (name.size() > MAX_TAG_NAME)
        misuse = "RFTagHandler, tag name too long";
    else if (antenna < 0 || antenna > MAX_ANTENNA)
        misuse = "RFTagHandler, invalid antenna";
    else if (gain < 0 || gain > MAX_GAIN)
        misuse = "RFTagHandler, invalid gain";
    else if (phase > MAX_PHASE)
        misuse = "RFTagHandler, invalid phase";
    else if (protocolMask == 0)
        misuse = "RFTagHandler, invalid protocol";
    else if (!direct && protocolMask != SLAVE_PROTOCOLS)
        misuse = "RFTagHandler, protocol not supported!";
    if (misuse != nullptr)
    {
        PANIC(misuse);
        return;
    }
    const int32_t block = OSUtil::GetCurrentBlock();
    int32_t driverPid = simulDriver->GetPid();
    if (!direct)
    {
        // The simulated reader also plays the slave board of the block.
        OSUtil::Send(new RFTagDriverProxyRegSig(block, simulDriver->GetPid(), RFTagDriverProxyRegSig::COMMAND_REGISTER),
                     proxy->GetPid());
        driverPid = proxy->GetPid();
    }
    auto tag = std::make_unique<RFTagObject>(block, name, driverPid, antenna, option, backupSize, protocolMask);
    tag->SetPhase(phase);
    tag->SetGain(gain);
    OSUtil::Send(new RFTagAdminSig(block, name, std::move(tag)), GetPid());
    announceTag(block, name, TagRegistrationSig::TECHNOLOGY_RFID);
}

void RFTagHandler::UnregisterTag(const char* name)
{
    const int32_t block = OSUtil::GetCurrentBlock();
    withdrawTag(block, name);
    // The proxy learns of it from the handler's thread, which knows whether the tag is one of its.
    OSUtil::Send(new RFTagAdminSig(block, name), GetPid());
}

void RFTagHandler::SetInitData(const char* name, const uint8_t* data, int32_t length, int32_t protocolIndex)
{
    const bool validIndex = protocolIndex >= 0 && protocolIndex < RFTagObject::PROTOCOLS;
    if (!validIndex || data == nullptr || length <= 0 ||
        length > RFTagObject::ImageSizeOf(protocolIndex) - RFTagObject::HEADER_SIZE)
    {
        PANIC("RFTagHandler: invalid init data!");
        return;
    }
    auto copy = std::make_unique<uint8_t[]>(static_cast<size_t>(length));
    std::memcpy(copy.get(), data, static_cast<size_t>(length));
    OSUtil::Send(new RFTagAdminSig(OSUtil::GetCurrentBlock(), name, std::move(copy), length, protocolIndex), GetPid());
}

void RFTagHandler::DefaultInitHandler(InitSignal* signal)
{
    const int32_t phase = signal->getPhase();
    if (phase == 2)
    {
        historyBuffer = std::make_unique<DiagBuffer>("RFHIST", "%s", DIAG_RAM, 50, 0, 4);
        historyBuffer->enter(nullptr, "RF Tag History");
        recoveryBuffer = std::make_unique<DiagBuffer>("RFDATA", "%s", DIAG_FLASH, 10, 0, 4);
        recoveryBuffer->enter(nullptr, "RF Tag Data Recovery");
    }
    else if (phase == 6)
    {
        OSUtil::SetTimeBase(TIME_BASE_MS);
        timer = OSUtil::SetTimer(TICK_MS, 0, -1, nullptr);
        RFTagRandom::Seed(OSUtil::GetMsTicks());
    }
    TagJobHandlerBase::DefaultInitHandler(signal);
}

void RFTagHandler::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 5)
    {
        historyBuffer.reset();
        recoveryBuffer.reset();
    }
    AppProcess::DefaultDeInitHandler(signal);
}

void RFTagHandler::sigHandler(SigBase* signal)
{
    if (signalCast<TimeOverSignal>(signal) != nullptr)
    {
        signal->free();
        StartNextJob();
    }
    else if (auto* admin = signalCast<RFTagAdminSig>(signal))
    {
        handleAdmin(*admin);
        signal->free();
    }
    else if (auto* reply = signalCast<RFTagJobSig>(signal))
        handleReply(reply);
    else if (auto* activation = signalCast<TagActivationSig>(signal))
        handleActivation(*activation);
    else if (auto* configuration = signalCast<TagConfigurationSig>(signal))
        handleConfiguration(*configuration);
    else if (auto* write = signalCast<TagWriteSig>(signal))
        handleWrite(*write);
    else if (auto* status = signalCast<TagStatusSig>(signal))
        handleStatus(*status);
    else
        handleSystemSignal(signal);
}

void RFTagHandler::handleAdmin(RFTagAdminSig& admin)
{
    const size_t index = tags.Administer(admin, "RFTagHandler");
    if (index == NOT_LISTED)
        return;
    RFTagObject& tag = *tags[index];
    if (admin.getCommand() == RFTagAdminSig::COMMAND_SET_INIT_DATA)
    {
        tag.SetInitData(admin.takeInitData(), admin.getInitDataLength(), admin.getProtocolIndex());
        return;
    }
    if (admin.getCommand() != RFTagAdminSig::COMMAND_REMOVE)
        return;
    // Only a tag served by the proxy took a count of its block there.
    if (tag.GetDriverPid() == proxy->GetPid())
        OSUtil::Send(new RFTagDriverProxyRegSig(tag.GetBlock(), -1, RFTagDriverProxyRegSig::COMMAND_UNREGISTER),
                     proxy->GetPid());
    if (currentTag == &tag)
        currentTag = nullptr;
    // A tag whose job is out stays until the job is back: the job works on its image.
    if (currentJob != RFTagJobSig::NO_JOB && jobTag == &tag)
        removedWithJob = tags.Take(index);
    else
        (void)tags.Take(index);
}

void RFTagHandler::StartNextJob()
{
    if (currentJob != RFTagJobSig::NO_JOB)
    {
        TRACE_STREAM(RFTagTraceScope(), 3, "TagRfid, job pending");
        return;
    }
    if (tags.empty())
        return;
    size_t index = tags.IndexOf(currentTag);
    if (index == NOT_LISTED)
    {
        index = 0;
        currentTag = tags[0].get();
    }
    for (;;)
    {
        RFTagObject& tag = *tags[index];
        const int32_t job = tag.FirstPendingJob();
        const bool standing = job >= RFTagJobSig::JOB_WAIT && job < RFTagJobSig::NO_JOB;
        const bool skipped = standing && &tag == currentTag &&
                             (job == lastStartedJob ||
                              (job == RFTagJobSig::JOB_POLL && lastStartedJob == RFTagJobSig::JOB_READ));
        if (job != RFTagJobSig::NO_JOB && !skipped)
        {
            currentTag = &tag;
            lastStartedJob = job;
            TRACE_STREAM(RFTagTraceScope(), 3, ExecuteText(job) << TagText(tag));
            // The bit goes before the job starts: a write with nothing to send ends at once and must
            // not find itself still pending. WAIT and POLL stay: they are standing jobs.
            if (!standing || job == RFTagJobSig::JOB_CONFIG)
                tag.ClearJob(job);
            startJob(tag, job);
            return;
        }
        if (skipped)
            lastStartedJob = RFTagJobSig::NO_JOB;
        index = (index + 1) % tags.size();
        if (tags[index].get() == currentTag)
        {
            TRACE_STREAM(RFTagTraceScope(), 3, "TagRfid, no job");
            currentJob = RFTagJobSig::NO_JOB;
            return;
        }
    }
}

void RFTagHandler::sendJob(RFTagObject& tag, RFTagJobSig* job)
{
    currentJob = job->getJob();
    jobTag = &tag;
    OSUtil::Send(job, tag.GetDriverPid());
}

void RFTagHandler::startJob(RFTagObject& tag, int32_t job)
{
    auto* signal = new RFTagJobSig(tag.GetBlock(), tag.GetName());
    signal->setJob(job);
    signal->setAntenna(tag.GetAntenna());
    signal->setProtocolIndex(tag.GetProtocolIndex());
    switch (job)
    {
    case RFTagJobSig::JOB_ACT:
        TRACE_STREAM(RFTagTraceScope(), 1, "TagRfid, ACT" << TagText(tag) << ", gain = " << tag.GetGain()
                                                          << ", phase = " << static_cast<int32_t>(tag.GetPhase()));
        signal->setOption(tag.GetOption());
        signal->setGain(tag.GetGain());
        signal->setPhase(tag.GetPhase());
        if (tag.GetInitData() != nullptr)
        {
            tag.SetId(OSUtil::GetMsTicks());
            signal->setId(tag.GetId());
            tag.SetProtocolIndex(tag.GetInitDataProtocolIndex());
            signal->setProtocolIndex(tag.GetProtocolIndex());
            signal->setData(tag.GetInitData());
            signal->setLength(tag.GetInitDataLength());
        }
        break;
    case RFTagJobSig::JOB_CONFIG:
        TRACE_STREAM(RFTagTraceScope(), 1, "TagRfid, CONFIG" << TagText(tag) << ", command = "
                                                             << static_cast<int32_t>(tag.GetConfigCommand()));
        signal->setId(tag.GetConfigCommand());
        break;
    case RFTagJobSig::JOB_DEACT:
        TRACE_STREAM(RFTagTraceScope(), 1, "TagRfid, DEACT" << TagText(tag));
        signal->setOption(tag.GetOption());
        break;
    case RFTagJobSig::JOB_POLL:
        TRACE_STREAM(RFTagTraceScope(), 2, "TagRfid, POLL" << TagText(tag) << ", id = " << IdText(tag)
                                                           << ", protocol = " << RFTagMaskText(tag.GetProtocolMask()));
        signal->setId(tag.GetId());
        signal->setProtocolMask(tag.GetProtocolMask());
        break;
    case RFTagJobSig::JOB_READ:
    {
        int32_t address = 0;
        uint8_t* data = nullptr;
        int32_t length = 0;
        tag.StartRead();
        (void)tag.ReadStep(address, data, length);  // the first piece: always a step
        TRACE_STREAM(RFTagTraceScope(), 1, "TagRfid, READ" << TagText(tag) << ", block = " << address << ", size = " << length);
        signal->setAddress(address);
        signal->setData(data);
        signal->setLength(length);
        break;
    }
    case RFTagJobSig::JOB_WAIT:
        signal->free();
        TRACE_STREAM(RFTagTraceScope(), 2, "TagRfid, WAIT" << TagText(tag));
        if (tag.WaitRemaining() == 0)
        {
            TRACE_STREAM(RFTagTraceScope(), 2, "TagRfid, end WAIT" << TagText(tag));
            tag.ClearJob(RFTagJobSig::JOB_WAIT);
        }
        return;
    default:
    {
        int32_t address = 0;
        uint8_t* data = nullptr;
        int32_t length = 0;
        tag.PrepareWrite();
        const bool newId = tag.NewIdPending();
        if (!tag.NextWriteBlock(address, data, length))
        {
            signal->free();
            writeDone(tag);
            return;
        }
        if (newId)
            TRACE_STREAM(RFTagTraceScope(), 1, "TagRfid, INIT" << TagText(tag) << ", new id = "
                                                               << RFTagIdText(tag.GetProtocolIndex(), tag.GetNewId()));
        TRACE_STREAM(RFTagTraceScope(), 1, "TagRfid, WRITE" << TagText(tag) << ", block = " << address);
        TRACE_DATA(RFTagTraceScope(), data, static_cast<uint32_t>(length));
        signal->setId(tag.GetId());
        signal->setNewId(newId ? 1 : 0);
        signal->setVerify(newId ? 0 : 1);
        signal->setAddress(address);
        signal->setData(data);
        signal->setLength(length);
        break;
    }
    }
    sendJob(tag, signal);
}

void RFTagHandler::writeDone(RFTagObject& tag)
{
    TRACE_STREAM(RFTagTraceScope(), 1, "TagRfid, end WRITE" << TagText(tag));
    if (tag.GetStatus() != RFTagObject::STATUS_BUSY && tag.Restored())
    {
        recovery(tag, ", recovered (" + std::to_string(tag.BackupAge()) + "s)");
        tag.RequestJob(RFTagJobSig::JOB_READ);
    }
    else if (!tag.IsPending(RFTagJobSig::JOB_WRITE))
        tag.SetStatus(RFTagObject::STATUS_READY);
}

void RFTagHandler::sendError(const RFTagObject& tag, int32_t error)
{
    auto* signal = new TagErrorSig(tag.GetBlock(), tag.GetName());
    signal->setError(error);
    OSUtil::Send(signal, getTagHandlerPid());
}

void RFTagHandler::history(const RFTagObject& tag, const char* leadIn, const std::string& tail, const std::string* idText)
{
    if (historyBuffer == nullptr)
        return;
    const std::string identity = VersionInfo::GetType(tag.GetBlock()) + ":" + VersionInfo::GetSerialNumber(tag.GetBlock());
    const std::string line =
        leadIn + tag.GetName() + ", " + identity + ", " + (idText != nullptr ? *idText : IdText(tag)) + tail;
    historyBuffer->enter(nullptr, line.c_str());
}

void RFTagHandler::recovery(const RFTagObject& tag, const std::string& tail)
{
    if (recoveryBuffer == nullptr)
        return;
    const std::string identity = VersionInfo::GetType(tag.GetBlock()) + ":" + VersionInfo::GetSerialNumber(tag.GetBlock());
    const std::string line = tag.GetName() + ", " + identity + ", " + IdText(tag) + tail;
    recoveryBuffer->enter(nullptr, line.c_str());
}

void RFTagHandler::handleReply(RFTagJobSig* reply)
{
    RFTagObject* tag = jobTag;
    const size_t index = tags.Find(reply->getBlock(), reply->getTagName());
    if (tag == nullptr || tag == removedWithJob.get() || index == NOT_LISTED || tags[index].get() != tag)
    {
        TRACE_STREAM(RFTagTraceScope(), 1, "TagRfid, reply for unregistered tag" << RFTagText(reply->getBlock(), reply->getTagName()));
        removedWithJob.reset();
        jobTag = nullptr;
        currentJob = RFTagJobSig::NO_JOB;
        reply->free();
        return;
    }
    const int32_t result = reply->getResult();
    if (result == 0 && reply->getJob() == RFTagJobSig::JOB_WRITE)
    {
        int32_t address = 0;
        uint8_t* data = nullptr;
        int32_t length = 0;
        if (tag->NextWriteBlock(address, data, length))
        {
            TRACE_STREAM(RFTagTraceScope(), 1, "TagRfid, WRITE" << TagText(*tag) << ", block = " << address);
            TRACE_DATA(RFTagTraceScope(), data, static_cast<uint32_t>(length));
            reply->setJob(RFTagJobSig::JOB_WRITE);
            reply->setAntenna(tag->GetAntenna());
            reply->setProtocolIndex(tag->GetProtocolIndex());
            reply->setAddress(address);
            reply->setData(data);
            reply->setLength(length);
            reply->setVerify(0);
            reply->setResult(0);
            sendJob(*tag, reply);
            return;
        }
        writeDone(*tag);
    }
    else if (result == 0 && reply->getJob() == RFTagJobSig::JOB_READ)
    {
        int32_t address = 0;
        uint8_t* data = nullptr;
        int32_t length = 0;
        if (tag->ReadStep(address, data, length))
        {
            TRACE_STREAM(RFTagTraceScope(), 1, "TagRfid, READ" << TagText(*tag) << ", block = " << address << ", size = " << length);
            reply->setAddress(address);
            reply->setData(data);
            reply->setLength(length);
            sendJob(*tag, reply);
            return;
        }
        readDone(*tag);
    }
    else if (result == 0)
        replyDone(*tag, *reply);
    else if (result == RESULT_NO_TAG)
        lost(*tag, reply->getJob());
    else
    {
        TRACE_STREAM(RFTagTraceScope(), 1, "TagRfid, hardware error" << TagText(*tag));
        history(*tag, "(-) ", std::string(", ") + RFTagJobSig::JobName(reply->getJob()) + ", error " + std::to_string(result));
        tag->SetStatus(RFTagObject::STATUS_ERROR);
        sendError(*tag, result);
        tag->ClearJobs();
    }
    jobTag = nullptr;
    currentJob = RFTagJobSig::NO_JOB;
    reply->free();
}

void RFTagHandler::readDone(RFTagObject& tag)
{
    TRACE_STREAM(RFTagTraceScope(), 1, "TagRfid, end READ" << TagText(tag));
    if (!tag.Stable())
    {
        tag.SetWait(WAIT_MS);
        tag.RequestJob(RFTagJobSig::JOB_WAIT);
        return;
    }
    if (tag.Restored())
    {
        history(tag, "(!) ", ", recovering");
        tag.RequestJob(RFTagJobSig::JOB_WRITE);
        return;
    }
    uint8_t revision = 0;
    uint8_t* data = nullptr;
    int32_t capacity = 0;
    int32_t used = 0;
    tag.GetReadResult(revision, data, capacity, used);
    const bool reappeared = !tag.IdChanged();
    TRACE_STREAM(RFTagTraceScope(), 1, "TagRfid, end READ" << TagText(tag) << ", bytes used = " << used
                                                           << ", reappeared = " << (reappeared ? 1 : 0));
    history(tag, "(+) ", ", " + std::to_string(used) + " byte" + (reappeared ? ", reappeared" : ""));
    if (used == 0 && tag.CrcError())
        recovery(tag, ", crc error");
    tag.SetStatus(RFTagObject::STATUS_READY);
    auto* read = new TagReadSig(tag.GetBlock(), tag.GetName());
    read->setData(data);
    read->setCapacity(capacity);
    read->setBytesUsed(used);
    read->setKind(1);
    read->setRevision(revision);
    read->setReappeared(reappeared ? 1 : 0);
    OSUtil::Send(read, getTagHandlerPid());
}

void RFTagHandler::replyDone(RFTagObject& tag, const RFTagJobSig& reply)
{
    switch (reply.getJob())
    {
    case RFTagJobSig::JOB_DEACT:
        TRACE_STREAM(RFTagTraceScope(), 1, "TagRfid, end DEACT" << TagText(tag));
        tag.SetStatus(RFTagObject::STATUS_INACTIVE);
        tag.ClearJob(RFTagJobSig::JOB_POLL);
        break;
    case RFTagJobSig::JOB_ACT:
        TRACE_STREAM(RFTagTraceScope(), 1, "TagRfid, end ACT" << TagText(tag));
        tag.SetStatus(RFTagObject::STATUS_ACTIVE);
        tag.RequestJob(RFTagJobSig::JOB_POLL);
        break;
    case RFTagJobSig::JOB_POLL:
        pollDone(tag, reply);
        break;
    case RFTagJobSig::JOB_CONFIG:
        TRACE_STREAM(RFTagTraceScope(), 1, "TagRfid, end CONFIG" << TagText(tag) << ", result = " << reply.getId());
        tag.SetConfigResult(static_cast<uint8_t>(reply.getId()));
        break;
    default:
        PANIC("RFTagHandler: invalid job");
        break;
    }
}

void RFTagHandler::pollDone(RFTagObject& tag, const RFTagJobSig& reply)
{
    const std::string replyId = RFTagIdText(reply.getProtocolIndex(), reply.getId());
    const bool present = reply.getPresent() != 0;
    TRACE_STREAM(RFTagTraceScope(), 2, "TagRfid, end POLL" << TagText(tag) << ", id = " << replyId
                                                           << ", present = " << (present ? 1 : 0));
    if (!present)
    {
        if (ReadyOrBusy(tag))
            lost(tag, RFTagJobSig::JOB_POLL);
        return;
    }
    if (!ReadyOrBusy(tag))
    {
        TRACE_STREAM(RFTagTraceScope(), 1, "TagRfid, new tag" << TagText(tag) << ", id = " << replyId);
        tag.SetProtocolIndex(reply.getProtocolIndex());
        tag.RequestJob(RFTagJobSig::JOB_READ);
        return;
    }
    if (reply.getId() == tag.GetId())
    {
        if (!tag.HasBackupTime() || tag.BackupAge() > BACKUP_INTERVAL_S)
        {
            const int32_t backup = tag.Backup();
            if (backup == 1)
                TRACE_STREAM(RFTagTraceScope(), 1, "TagRfid, data backup" << TagText(tag));
            else if (backup == -1 && tag.BackupAge() == 0)
                history(tag, "(!) ", ", backup failed");
        }
        return;
    }
    const std::string oldId = IdText(tag);
    TRACE_STREAM(RFTagTraceScope(), 1, "TagRfid, tag exchanged" << TagText(tag) << ", old id = " << oldId
                                                                << ", new id = " << replyId);
    history(tag, "(-) ", ", POLL, exchanged", &oldId);
    tag.SetStatus(RFTagObject::STATUS_ACTIVE);
    tag.SetProtocolIndex(reply.getProtocolIndex());
    tag.ClearJobs();
    tag.RequestJob(RFTagJobSig::JOB_READ);
    tag.RequestJob(RFTagJobSig::JOB_POLL);
    sendError(tag, RESULT_NO_TAG);
}

void RFTagHandler::lost(RFTagObject& tag, int32_t job)
{
    if (ReadyOrBusy(tag))
    {
        TRACE_STREAM(RFTagTraceScope(), 1, "TagRfid, tag removed" << TagText(tag));
        history(tag, "(-) ", std::string(", ") + RFTagJobSig::JobName(job));
        tag.SetStatus(RFTagObject::STATUS_ACTIVE);
        tag.ClearJobs();
        sendError(tag, RESULT_NO_TAG);
        tag.RequestJob(RFTagJobSig::JOB_POLL);
        return;
    }
    TRACE_STREAM(RFTagTraceScope(), 1, "TagRfid, tag out of range" << TagText(tag));
    tag.ClearJobs();
    if (job == RFTagJobSig::JOB_WRITE && tag.Restored())
    {
        tag.SetWait(WAIT_MS);
        tag.RequestJob(RFTagJobSig::JOB_WAIT);
    }
    tag.RequestJob(RFTagJobSig::JOB_POLL);
}

void RFTagHandler::handleActivation(TagActivationSig& activation)
{
    const size_t index = tags.Find(activation.getBlock(), activation.getTagName());
    int32_t result = 0;
    if (index == NOT_LISTED)
        result = RESULT_NO_TAG;
    else
    {
        RFTagObject& tag = *tags[index];
        const bool error = tag.GetStatus() == RFTagObject::STATUS_ERROR;
        if (activation.getJob() == 1)
        {
            if (error)
                tag.SetStatus(RFTagObject::STATUS_INACTIVE);
            else
                tag.RequestJob(RFTagJobSig::JOB_DEACT);
        }
        else if (activation.getJob() == 0)
        {
            if (error)
                result = RESULT_ERROR_STATUS;
            else
                tag.RequestJob(RFTagJobSig::JOB_ACT);
        }
    }
    activation.setResult(result);
    activation.ReturnToSender();
}

void RFTagHandler::handleConfiguration(TagConfigurationSig& configuration)
{
    const size_t index = tags.Find(configuration.getBlock(), configuration.getTagName());
    int32_t result = 0;
    if (index == NOT_LISTED)
        result = RESULT_NO_TAG;
    else if (tags[index]->GetStatus() != RFTagObject::STATUS_INACTIVE)
        result = RESULT_REFUSED;
    else if (configuration.getJob() == 1)
    {
        const RFTagObject& tag = *tags[index];
        configuration.setValues({tag.GetConfigCommand(), tag.GetConfigResult()});
    }
    else if (configuration.getJob() == 0)
    {
        RFTagObject& tag = *tags[index];
        const std::vector<int32_t>& values = configuration.getValues();
        // The values come from a client: a list too short for its command or a value that is not a
        // byte changes nothing.
        const bool hasCommand = !values.empty() && values[0] >= 0 && values[0] <= 255;
        const bool needsValue = hasCommand && values[0] <= 1;
        if (!hasCommand || (needsValue && (values.size() < 2 || values[1] < 0)))
            result = RESULT_REFUSED;
        else
        {
            tag.SetConfigCommand(static_cast<uint8_t>(values[0]));
            tag.SetConfigResult(0);
            if (values[0] == 0)
            {
                if (values[1] <= 3)
                    tag.SetGain(values[1]);
                TRACE_STREAM(RFTagTraceScope(), 1, "TagRfid, tag = " << tag.GetName() << " (" << tag.GetBlock() << ")"
                                                                     << ", gain = " << tag.GetGain());
                tag.SetConfigResult(static_cast<uint8_t>(tag.GetGain()));
            }
            else if (values[0] == 1)
            {
                if (values[1] <= 63)
                    tag.SetPhase(static_cast<uint8_t>(values[1]));
                TRACE_STREAM(RFTagTraceScope(), 1, "TagRfid, tag = " << tag.GetName() << " (" << tag.GetBlock() << ")"
                                                                     << ", phase = " << static_cast<int32_t>(tag.GetPhase()));
                tag.SetConfigResult(tag.GetPhase());
            }
            else
                tag.RequestJob(RFTagJobSig::JOB_CONFIG);
        }
    }
    configuration.setResult(result);
    configuration.ReturnToSender();
}

void RFTagHandler::handleWrite(TagWriteSig& write)
{
    const size_t index = tags.Find(write.getBlock(), write.getTagName());
    int32_t result = 0;
    if (index == NOT_LISTED)
        result = RESULT_NO_TAG;
    else if (ReadyOrBusy(*tags[index]))
    {
        RFTagObject& tag = *tags[index];
        tag.SetWriteData(write.getRevision(), write.getData(), write.getBytesUsed());
        tag.RequestJob(RFTagJobSig::JOB_WRITE);
        tag.SetStatus(RFTagObject::STATUS_BUSY);
    }
    else
        result = tags[index]->GetStatus() == RFTagObject::STATUS_ERROR ? RESULT_ERROR_STATUS : RESULT_WRITE_REFUSED;
    write.setResult(result);
    write.ReturnToSender();
}

void RFTagHandler::handleStatus(TagStatusSig& status) const
{
    const size_t index = tags.Find(status.getBlock(), status.getTagName());
    status.setStatus(index == NOT_LISTED ? STATUS_INVALID : tags[index]->GetStatus());
    status.ReturnToSender();
}
