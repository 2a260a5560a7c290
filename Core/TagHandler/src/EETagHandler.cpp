#include "EETagHandler.h"

#include "Assertion.h"
#include "DynamicCoreParts.h"
#include "EETagAdminSig.h"
#include "EETagDriverProxy.h"
#include "EETagDriverProxyRegSig.h"
#include "EETagDriverSimul.h"
#include "EETagJobSig.h"
#include "EETagObject.h"
#include "EETagTrace.h"
#include "EETagTypes.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "TagActivationSig.h"
#include "TagConfigurationSig.h"
#include "TagErrorSig.h"
#include "TagReadSig.h"
#include "TagRegistrationSig.h"
#include "TagStatusSig.h"
#include "TagWriteSig.h"
#include "Trace.h"
#include "VersionInfo.h"

#include <atomic>
#include <cstring>

namespace
{
std::atomic<EETagHandler*> instance{nullptr};

constexpr int32_t RESULT_REFUSED = 615;
constexpr int32_t RESULT_ERROR_STATUS = 618;
constexpr int32_t RESULT_NO_TAG = 624;
constexpr size_t NOT_LISTED = TagObjectList<EETagObject>::NOT_LISTED;
// The first core revision whose slave boards serve EEPROM jobs.
constexpr const char* FIRST_SLAVE_REVISION = "001.03";

std::string TagText(int32_t block, const std::string& name)
{
    return ", tag = " + name + " (" + std::to_string(block) + ")";
}

std::string TagText(const EETagObject& tag) { return TagText(tag.GetBlock(), tag.GetName()); }

class EETagHandlerMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup&) override { return new EETagHandler(); }
};

EETagHandlerMaker maker;
const DynamicCoreParts::ProcessRegistrar registrar("EETagHandler", maker);
}  // namespace

EETagHandler::EETagHandler() : TagJobHandlerBase("EETagHandler", PRIORITY, STACK_SIZE)
{
    EETagHandler* none = nullptr;
    if (!instance.compare_exchange_strong(none, this))
    {
        PANIC("EETagHandler: Instance already exists.");
        instance.store(this);
    }
    drivers[EETagTypes::DRIVER_SPI] = std::make_unique<EETagDriverSimul>("EESpiTagDriver");
    drivers[EETagTypes::DRIVER_ONE_WIRE] = std::make_unique<EETagDriverSimul>("EEOneWireTagDriver");
    drivers[EETagTypes::DRIVER_SPI]->Start();
    drivers[EETagTypes::DRIVER_ONE_WIRE]->Start();
    proxy = std::make_unique<EETagDriverProxy>();
    proxy->Start();
}

EETagHandler::~EETagHandler()
{
    // The handler's thread uses the tags and the drivers: it ends first, then the drivers and the proxy,
    // whose jobs point into the tag objects.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
    for (auto& driver : drivers)
        driver.reset();
    proxy.reset();
    tags.clear();
    removedWithJob.reset();
    EETagHandler* self = this;
    instance.compare_exchange_strong(self, nullptr);
}

EETagHandler* EETagHandler::Instance()
{
    EETagHandler* handler = instance.load();
    if (handler == nullptr)
        PANIC("EETagHandler: Instance does not exist.");
    return handler;
}

void EETagHandler::RegisterTag(const char* tagName, int32_t eepromType, uint16_t channel, bool local)
{
    const std::string name(tagName);
    if (name.size() > MAX_TAG_NAME)
    {
        PANIC("EETagHandler: tag name too long");
        return;
    }
    if (!EETagTypes::Valid(eepromType))
    {
        PANIC("EETagHandler: invalid eeprom type");
        return;
    }
    const int32_t block = OSUtil::GetCurrentBlock();
    EETagDriverSimul* driver = drivers[EETagTypes::Of(eepromType).driver].get();
    if (driver == nullptr)
    {
        PANIC("EETagHandler: driver not available!");
        return;
    }
    int32_t jobPid = driver->GetPid();
    if (local)
    {
        if (!driver->registerLocalTag())
            return;
    }
    else
    {
        if (eepromType > MAX_SLAVE_EEPROM_TYPE)
        {
            PANIC("EETagHandler: invalid slave eeprom type");
            return;
        }
        OSUtil::Send(new EETagDriverProxyRegSig(block, driver->GetPid(), EETagDriverProxyRegSig::COMMAND_REGISTER),
                     proxy->GetPid());
        jobPid = proxy->GetPid();
    }
    OSUtil::Send(new EETagAdminSig(block, name, std::make_unique<EETagObject>(block, name, eepromType, channel, jobPid)),
                 GetPid());
    announceTag(block, name, TagRegistrationSig::TECHNOLOGY_EEPROM);
}

void EETagHandler::UnregisterTag(const char* tagName)
{
    const int32_t block = OSUtil::GetCurrentBlock();
    withdrawTag(block, tagName);
    OSUtil::Send(new EETagAdminSig(block, tagName), GetPid());
}

void EETagHandler::SetInitData(const char* tagName, const uint8_t* data, int32_t size)
{
    const auto bytes = static_cast<size_t>(size > 0 ? size : 0);
    auto copy = std::make_unique<uint8_t[]>(bytes);
    if (bytes > 0)
        std::memcpy(copy.get(), data, bytes);
    OSUtil::Send(new EETagAdminSig(OSUtil::GetCurrentBlock(), tagName, std::move(copy), static_cast<int32_t>(bytes)),
                 GetPid());
}

void EETagHandler::sigHandler(SigBase* signal)
{
    if (auto* admin = signalCast<EETagAdminSig>(signal))
    {
        handleAdmin(*admin);
        signal->free();
    }
    else if (auto* job = signalCast<EETagJobSig>(signal))
        handleJobAnswer(job);
    else if (auto* activation = signalCast<TagActivationSig>(signal))
        handleActivation(*activation);
    else if (auto* configuration = signalCast<TagConfigurationSig>(signal))
    {
        // EEPROM tags have no configuration.
        configuration->setResult(RESULT_REFUSED);
        configuration->ReturnToSender();
    }
    else if (auto* write = signalCast<TagWriteSig>(signal))
        handleWrite(*write);
    else if (auto* status = signalCast<TagStatusSig>(signal))
        handleStatus(*status);
    else
        handleSystemSignal(signal);
}

bool EETagHandler::isSlaveTag(const EETagObject& tag) const { return tag.GetJobPid() == proxy->GetPid(); }

void EETagHandler::handleAdmin(EETagAdminSig& admin)
{
    const size_t index = tags.Administer(admin, "EETagHandler");
    if (index == NOT_LISTED)
        return;
    if (admin.getCommand() == EETagAdminSig::COMMAND_SET_INIT_DATA)
    {
        tags[index]->SetInitData(admin.takeInitData(), admin.getInitDataSize());
        return;
    }
    if (admin.getCommand() != EETagAdminSig::COMMAND_REMOVE)
        return;
    // A tag whose job is out stays until the job is back: the job works on its image.
    if (busy && jobTag == tags[index].get())
        removedWithJob = tags.Take(index);
    else
        (void)tags.Take(index);
}

void EETagHandler::StartNextJob(size_t start)
{
    for (size_t step = 0; step < tags.size(); ++step)
    {
        const size_t index = (start + step) % tags.size();
        EETagObject& tag = *tags[index];
        const int32_t job = tag.FirstPendingJob();
        if (job == EETagObject::NO_JOB)
            continue;
        tag.ClearJob(job);
        if (startJob(tag, job))
            return;
        // Nothing was sent: the search goes on with the same tag.
        start = index;
        step = static_cast<size_t>(-1);
    }
    busy = false;
    jobTag = nullptr;
}

bool EETagHandler::startJob(EETagObject& tag, int32_t job)
{
    auto* signal = new EETagJobSig(tag.GetBlock(), tag.GetName());
    signal->setEepromType(tag.GetType());
    signal->setChannel(tag.GetChannel());
    signal->setJob(job);
    int32_t address = 0;
    uint8_t* data = nullptr;
    int32_t length = 0;
    switch (job)
    {
    case EETagObject::JOB_ACT:
        TRACE_STREAM(EETagTraceScope(), 1, "TagEeprom, ACT" << TagText(tag));
        data = tag.GetInitData();
        length = tag.GetInitDataSize();
        break;
    case EETagObject::JOB_DEACT:
        TRACE_STREAM(EETagTraceScope(), 1, "TagEeprom, DEACT" << TagText(tag));
        break;
    case EETagObject::JOB_READ:
        TRACE_STREAM(EETagTraceScope(), 1, "TagEeprom, READ" << TagText(tag));
        tag.StartRead();
        (void)tag.NextReadStep(address, data, length);  // the header block: always a step
        break;
    default:
        TRACE_STREAM(EETagTraceScope(), 1, "TagEeprom, WRITE" << TagText(tag));
        tag.PrepareWrite();
        if (!tag.NextWriteBlock(address, data, length))
        {
            TRACE_STREAM(EETagTraceScope(), 1, "TagEeprom, end WRITE" << TagText(tag) << ", no change");
            signal->free();
            if (!tag.IsPending(EETagObject::JOB_WRITE))
                tag.SetStatus(EETagObject::STATUS_READY);
            return false;
        }
        TRACE_DATA(EETagTraceScope(), data, static_cast<uint32_t>(length));
        break;
    }
    signal->setAddress(address);
    signal->setData(data);
    signal->setLength(length);
    busy = true;
    jobTag = &tag;
    OSUtil::Send(signal, tag.GetJobPid());
    return true;
}

void EETagHandler::jobDone(const EETagObject& tag)
{
    busy = false;
    jobTag = nullptr;
    StartNextJob(tags.Find(tag.GetBlock(), tag.GetName()));
}

void EETagHandler::handleJobAnswer(EETagJobSig* answer)
{
    EETagObject* tag = jobTag;
    if (tag == nullptr || tag == removedWithJob.get() || tags.Find(answer->getBlock(), answer->getTagName()) == NOT_LISTED)
    {
        TRACE_STREAM(EETagTraceScope(), 1, "EETagHandler: job for unregistered tag returned"
                                         << TagText(answer->getBlock(), answer->getTagName())
                                         << ", job = " << answer->getJob());
        answer->free();
        removedWithJob.reset();
        busy = false;
        jobTag = nullptr;
        StartNextJob(0);
        return;
    }
    if (answer->getResult() != 0)
    {
        TRACE_STREAM(EETagTraceScope(), 1, "TagEeprom, tag error" << TagText(*tag) << ", reply = " << answer->getResult());
        auto* error = new TagErrorSig(tag->GetBlock(), tag->GetName());
        error->setError(answer->getResult());
        OSUtil::Send(error, getTagHandlerPid());
        tag->SetStatus(EETagObject::STATUS_ERROR);
        tag->ClearJobs();
        answer->free();
        jobDone(*tag);
        return;
    }
    int32_t address = 0;
    uint8_t* data = nullptr;
    int32_t length = 0;
    switch (answer->getJob())
    {
    case EETagObject::JOB_WRITE:
        if (tag->NextWriteBlock(address, data, length))
        {
            answer->setAddress(address);
            answer->setData(data);
            answer->setLength(length);
            answer->setChannel(tag->GetChannel());
            TRACE_DATA(EETagTraceScope(), data, static_cast<uint32_t>(length));
            OSUtil::Send(answer, tag->GetJobPid());
            return;
        }
        TRACE_STREAM(EETagTraceScope(), 1, "TagEeprom, end WRITE" << TagText(*tag));
        if (!tag->IsPending(EETagObject::JOB_WRITE))
            tag->SetStatus(EETagObject::STATUS_READY);
        break;
    case EETagObject::JOB_READ:
    {
        if (tag->NextReadStep(address, data, length))
        {
            answer->setAddress(address);
            answer->setData(data);
            answer->setLength(length);
            answer->setChannel(tag->GetChannel());
            OSUtil::Send(answer, tag->GetJobPid());
            return;
        }
        auto* read = new TagReadSig(tag->GetBlock(), tag->GetName());
        uint8_t revision = 0;
        uint8_t* userArea = nullptr;
        int32_t capacity = 0;
        int32_t used = 0;
        tag->GetReadResult(revision, userArea, capacity, used);
        read->setRevision(revision);
        read->setData(userArea);
        read->setCapacity(capacity);
        read->setBytesUsed(used);
        read->setKind(tag->GetKind());
        OSUtil::Send(read, getTagHandlerPid());
        TRACE_STREAM(EETagTraceScope(), 1, "TagEeprom, end READ" << TagText(*tag) << ", num bytes used = " << used);
        tag->SetStatus(EETagObject::STATUS_READY);
        break;
    }
    case EETagObject::JOB_DEACT:
        TRACE_STREAM(EETagTraceScope(), 1, "TagEeprom, end DEACT" << TagText(*tag));
        tag->SetStatus(EETagObject::STATUS_INACTIVE);
        tag->ResetImages();
        break;
    default:
        TRACE_STREAM(EETagTraceScope(), 1, "TagEeprom, end ACT" << TagText(*tag));
        tag->SetStatus(EETagObject::STATUS_ACTIVE);
        tag->RequestJob(EETagObject::JOB_READ);
        break;
    }
    answer->free();
    jobDone(*tag);
}

void EETagHandler::handleActivation(TagActivationSig& activation)
{
    const size_t index = tags.Find(activation.getBlock(), activation.getTagName());
    if (index == NOT_LISTED)
    {
        activation.setResult(RESULT_NO_TAG);
        activation.ReturnToSender();
        return;
    }
    EETagObject& tag = *tags[index];
    const int32_t job = activation.getJob();
    if (isSlaveTag(tag))
    {
        // A shorter text sorts before the first revision as well, the empty one included.
        const std::string revision = VersionInfo::GetCoreRevision(tag.GetBlock());
        if (revision.substr(0, 6) < FIRST_SLAVE_REVISION)
        {
            TRACE_STREAM(EETagTraceScope(), 1, "TagEeprom, unsupported slave revision" << TagText(tag) << ", rev = " << revision);
            if (job == 0)
                tag.SetStatus(EETagObject::STATUS_ACTIVE);
            else if (job == 1)
                tag.SetStatus(EETagObject::STATUS_INACTIVE);
            activation.setResult(0);
            activation.ReturnToSender();
            return;
        }
    }
    int32_t result = 0;
    if (job == 1)
    {
        if (tag.GetStatus() == EETagObject::STATUS_ERROR)
            tag.SetStatus(EETagObject::STATUS_INACTIVE);
        else
            tag.RequestJob(EETagObject::JOB_DEACT);
    }
    else if (job == 0)
    {
        if (tag.GetStatus() == EETagObject::STATUS_ERROR)
            result = RESULT_ERROR_STATUS;
        else
            tag.RequestJob(EETagObject::JOB_ACT);
    }
    activation.setResult(result);
    activation.ReturnToSender();
    if (!busy)
        StartNextJob(index);
}

void EETagHandler::handleWrite(TagWriteSig& write)
{
    const size_t index = tags.Find(write.getBlock(), write.getTagName());
    if (index == NOT_LISTED || tags[index]->GetStatus() == EETagObject::STATUS_ERROR)
    {
        write.setResult(index == NOT_LISTED ? RESULT_NO_TAG : RESULT_ERROR_STATUS);
        write.ReturnToSender();
        return;
    }
    EETagObject& tag = *tags[index];
    tag.SetWriteData(write.getRevision(), write.getData(), write.getBytesUsed());
    tag.RequestJob(EETagObject::JOB_WRITE);
    tag.SetStatus(EETagObject::STATUS_BUSY);
    write.setResult(0);
    write.ReturnToSender();
    if (!busy)
        StartNextJob(index);
}

void EETagHandler::handleStatus(TagStatusSig& status) const
{
    const size_t index = tags.Find(status.getBlock(), status.getTagName());
    status.setStatus(index == NOT_LISTED ? STATUS_INVALID : tags[index]->GetStatus());
    status.ReturnToSender();
}
