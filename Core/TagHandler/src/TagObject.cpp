#include "TagObject.h"

#include <atomic>

#include "AppProcess.h"
#include "Assertion.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "TagActivationSig.h"
#include "TagConfigurationSig.h"
#include "TagErrorSig.h"
#include "TagField.h"
#include "TagHandler.h"
#include "TagReadSig.h"
#include "TagStatusSig.h"
#include "TagWriteSig.h"
#include "Trace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
int32_t NextSerial()
{
    static std::atomic<uint32_t> made{0};
    return static_cast<int32_t>(++made);
}

TraceScope& objectScope = TagHandler::traceScope();

constexpr int32_t RESULT_NOT_READY = 610;
constexpr int32_t RESULT_NOT_ACTIVE = 611;
constexpr int32_t RESULT_NAME = 613;
constexpr int32_t RESULT_REFUSED = 615;
constexpr int32_t RESULT_NO_ROOM = 617;
constexpr int32_t RESULT_HARDWARE = 618;
constexpr int32_t RESULT_TRANSPONDER_GONE = 624;
constexpr int32_t STATUS_INVALID = 5;
constexpr int32_t JOB_FIRST = 0;
constexpr int32_t JOB_SECOND = 1;
constexpr int32_t DUMP_LINE = 16;
}  // namespace

TagObject::TagObject(int32_t block, const std::string& tagName, int32_t technology, const std::string& identity,
                     int32_t handlerPid, AppProcess* owner)
    : block(block),
      tagName(tagName),
      technology(technology),
      identity(identity),
      handlerPid(handlerPid),
      owner(owner),
      serial(NextSerial())
{
}

TagObject::~TagObject() = default;

int32_t TagObject::GetLockState() const
{
    MutexLock hold(lock);
    return lockState;
}

void TagObject::SetLockState(int32_t state)
{
    MutexLock hold(lock);
    lockState = state;
}

bool TagObject::sendToHandler(SigBase*& signal)
{
    // The owner's own thread waits as the owner; a tag test's thread waits as itself.
    RunnableObject* caller = owner != nullptr && owner->GetPid() == OSUtil::GetCurrentPid() ? owner : nullptr;
    if (OSUtil::SendSynchronousSignal(signal, handlerPid, caller, EXCHANGE_TIMEOUT_MS) == OSUtil::SYNC_RETURNED &&
        signal != nullptr)
        return true;
    signal = nullptr;
    return false;
}

int32_t TagObject::Activate()
{
    MutexLock hold(lock);
    if (hardwareError)
        return RESULT_HARDWARE;
    if (active)
    {
        TRACE_STREAM(objectScope, 1, "TagHandler, tag already active");
        return 0;
    }
    auto* request = new TagActivationSig(block, tagName);
    request->setJob(JOB_FIRST);
    SigBase* signal = request;
    if (!sendToHandler(signal))
        return RESULT_REFUSED;
    const int32_t result = request->getResult();
    request->free();
    if (result == 0)
        active = true;
    return result;
}

int32_t TagObject::Deactivate()
{
    MutexLock hold(lock);
    if (!active && !hardwareError)
    {
        TRACE_STREAM(objectScope, 1, "TagHandler, tag already inactive");
        return 0;
    }
    auto* request = new TagActivationSig(block, tagName);
    request->setJob(JOB_SECOND);
    SigBase* signal = request;
    if (!sendToHandler(signal))
        return RESULT_REFUSED;
    const int32_t result = request->getResult();
    request->free();
    imageValid = false;
    hardwareError = false;
    active = false;
    deleteAllFields();
    freeImage();
    return result;
}

int32_t TagObject::GetStatus()
{
    MutexLock hold(lock);
    auto* request = new TagStatusSig(block, tagName);
    SigBase* signal = request;
    int32_t status = STATUS_INVALID;
    if (sendToHandler(signal))
    {
        status = request->getStatus();
        request->free();
    }
    TRACE_STREAM(objectScope, 2, "TagHandler, status " << status);
    return status;
}

int32_t TagObject::CheckReady()
{
    MutexLock hold(lock);
    return checkReady();
}

int32_t TagObject::checkReady() const
{
    if (hardwareError)
    {
        TRACE_STREAM(objectScope, 2, "TagHandler, error, tag hardware");
        return RESULT_HARDWARE;
    }
    if (active && imageValid)
        return 0;
    if (active)
    {
        TRACE_STREAM(objectScope, 2, "TagHandler, error, tag not ready");
        return RESULT_NOT_READY;
    }
    TRACE_STREAM(objectScope, 2, "TagHandler, error, tag not active");
    return RESULT_NOT_ACTIVE;
}

int32_t TagObject::SetField(const std::string& name, int32_t code, uint8_t* buffer, int32_t size)
{
    MutexLock hold(lock);
    int32_t result = checkReady();
    if (result == 0 && !TagField::IsValidName(name))
        result = RESULT_NAME;
    if (result != 0)
    {
        std::free(buffer);
        return result;
    }
    auto field = std::make_unique<TagField>(lengthWidth);
    field->SetName(name);
    result = field->SetData(code, buffer, size);
    return result != 0 ? result : storeField(std::move(field));
}

int32_t TagObject::SetFieldFromText(const std::string& name, const std::string& type, const std::string& value)
{
    MutexLock hold(lock);
    int32_t result = checkReady();
    if (result != 0)
        return result;
    if (!TagField::IsValidName(name))
        return RESULT_NAME;
    auto field = std::make_unique<TagField>(lengthWidth);
    field->SetName(name);
    result = field->SetFromText(type, value);
    return result != 0 ? result : storeField(std::move(field));
}

int32_t TagObject::storeField(std::unique_ptr<TagField> field)
{
    if (const TagField* stored = findField(field->GetName()); stored != nullptr && stored->Equals(*field))
        return 0;
    return replaceField(std::move(field));
}

int32_t TagObject::replaceField(std::unique_ptr<TagField> field)
{
    const std::string name = field->GetName();
    std::unique_ptr<TagField> old = removeField(name);
    int32_t result = RESULT_NO_ROOM;
    if (static_cast<int32_t>(image.size()) - bytesUsed >= field->GetStreamSize())
    {
        addField(std::move(field));
        result = writeImage();
        if (result != 0)
            (void)removeField(name);
    }
    if (result != 0 && old != nullptr)
        addField(std::move(old));
    return result;
}

int32_t TagObject::GetField(const std::string& name, int32_t& code, uint8_t*& buffer, int32_t& size)
{
    MutexLock hold(lock);
    if (const int32_t result = checkReady(); result != 0)
        return result;
    const TagField* field = findField(name);
    return field == nullptr ? RESULT_NAME : field->GetData(code, buffer, size);
}

int32_t TagObject::GetFieldText(const std::string& name, std::string& type, std::string& value)
{
    MutexLock hold(lock);
    if (const int32_t result = checkReady(); result != 0)
        return result;
    const TagField* field = findField(name);
    return field == nullptr ? RESULT_NAME : field->ToText(type, value);
}

int32_t TagObject::DeleteField(const std::string& name)
{
    MutexLock hold(lock);
    if (const int32_t result = checkReady(); result != 0)
        return result;
    std::unique_ptr<TagField> field = removeField(name);
    if (field == nullptr)
        return RESULT_NAME;
    const int32_t result = writeImage();
    if (result != 0)
        addField(std::move(field));
    return result;
}

int32_t TagObject::ClearFields()
{
    MutexLock hold(lock);
    if (const int32_t result = checkReady(); result != 0)
        return result;
    // The fields come back when the write fails, so that the next write keeps the tag's content.
    std::vector<std::unique_ptr<TagField>> kept = std::move(fields);
    const int32_t keptBytes = bytesUsed;
    fields.clear();
    bytesUsed = 0;
    const int32_t result = writeImage();
    if (result != 0)
    {
        fields = std::move(kept);
        bytesUsed = keptBytes;
    }
    return result;
}

int32_t TagObject::GetFieldNames(std::string& names)
{
    MutexLock hold(lock);
    if (const int32_t result = checkReady(); result != 0)
        return result;
    for (const auto& field : fields)
        names += (names.empty() ? "" : ", ") + field->GetName();
    TRACE_STREAM(objectScope, 2, "TagHandler, field names " << names);
    return 0;
}

int32_t TagObject::GetUsage(int32_t& capacity, int32_t& used)
{
    MutexLock hold(lock);
    if (const int32_t result = checkReady(); result != 0)
        return result;
    capacity = static_cast<int32_t>(image.size());
    used = bytesUsed;
    return 0;
}

int32_t TagObject::SetConfiguration(const std::vector<int32_t>& values)
{
    MutexLock hold(lock);
    if (hardwareError)
        return RESULT_HARDWARE;
    auto* request = new TagConfigurationSig(block, tagName);
    request->setJob(JOB_FIRST);
    request->setValues(values);
    SigBase* signal = request;
    if (!sendToHandler(signal))
        return RESULT_REFUSED;
    const int32_t result = request->getResult();
    request->free();
    return result;
}

int32_t TagObject::GetConfiguration(std::vector<int32_t>& values)
{
    MutexLock hold(lock);
    if (hardwareError)
        return RESULT_HARDWARE;
    auto* request = new TagConfigurationSig(block, tagName);
    request->setJob(JOB_SECOND);
    SigBase* signal = request;
    if (!sendToHandler(signal))
        return RESULT_REFUSED;
    const int32_t result = request->getResult();
    if (result == 0)
        values = request->getValues();
    request->free();
    return result;
}

int32_t TagObject::Dump()
{
    MutexLock hold(lock);
    if (const int32_t result = checkReady(); result != 0)
        return result;
    for (const auto& field : fields)
    {
        std::string type;
        std::string value;
        if (field->ToText(type, value) == 0)
            TRACE_FORCE_STREAM("TAG:SET \"" << tagName << "\", \"" << field->GetName() << "\", \"" << type
                                            << "\", \"" << value << "\"");
    }
    for (int32_t line = 0; line < bytesUsed; line += DUMP_LINE)
    {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08X  ", static_cast<unsigned>(line));
        std::string hex = text;
        std::string chars;
        for (int32_t at = line; at < line + DUMP_LINE; ++at)
        {
            if (at >= bytesUsed)
            {
                hex += "?? ";
                chars += '.';
                continue;
            }
            const uint8_t byte = image[static_cast<size_t>(at)];
            std::snprintf(text, sizeof text, "%02X ", byte);
            hex += text;
            chars += byte <= 13 ? '.' : static_cast<char>(byte);
        }
        TRACE_FORCE_STREAM(hex << " " << chars);
    }
    return 0;
}

void TagObject::OnRead(TagReadSig* signal)
{
    MutexLock hold(lock);
    uint8_t* data = signal->getData();
    if (!active)
    {
        TRACE_STREAM(objectScope, 1, "TagHandler, tag read, discarding data");
        std::free(data);
        signal->free();
        return;
    }
    if (data == nullptr || signal->getCapacity() <= 0)
    {
        PANIC("TagHandler, tag read, invalid memory");
        std::free(data);
        signal->free();
        return;
    }
    deleteAllFields();
    freeImage();
    lengthWidth = signal->getKind();
    const int32_t capacity = signal->getCapacity();
    if (signal->getRevision() <= 1)
    {
        int32_t position = 0;
        while (bytesUsed < signal->getBytesUsed())
        {
            auto field = std::make_unique<TagField>(lengthWidth);
            if (field->ReadStream(data + position, capacity - position) != 0)
            {
                TRACE_STREAM(objectScope, 1, "TagHandler, tag read, data is corrupt");
                deleteAllFields();
                break;
            }
            position += field->GetStreamSize();
            addField(std::move(field));
        }
    }
    else
        TRACE_STREAM(objectScope, 1, "TagHandler, tag read, unknown revision");
    image.assign(data, data + capacity);
    work.assign(static_cast<size_t>(capacity), 0);
    std::free(data);
    imageValid = true;
    signal->free();
}

void TagObject::OnError(TagErrorSig* signal)
{
    MutexLock hold(lock);
    imageValid = false;
    if (signal->getError() != RESULT_TRANSPONDER_GONE)
    {
        hardwareError = true;
        active = false;
    }
    deleteAllFields();
    freeImage();
    signal->free();
}

void TagObject::AddClient(int32_t pid)
{
    MutexLock hold(lock);
    if (std::find(clients.begin(), clients.end(), pid) == clients.end())
        clients.push_back(pid);
}

std::vector<int32_t> TagObject::GetClients() const
{
    MutexLock hold(lock);
    return clients;
}

bool TagObject::HasTypePrefix(const std::string& text) const { return text == identity.substr(0, 6); }

void TagObject::swapBuffers() { image.swap(work); }

int32_t TagObject::writeImage()
{
    if (image.empty() || work.size() != image.size())
    {
        TRACE_STREAM(objectScope, 1, "TagHandler, write image, image doesn't exist");
        return RESULT_REFUSED;
    }
    work = image;
    const auto capacity = static_cast<int32_t>(image.size());
    int32_t position = 0;
    for (const auto& field : fields)
    {
        if (const int32_t result = field->WriteStream(image.data() + position, capacity - position); result != 0)
        {
            swapBuffers();
            return result;
        }
        position += field->GetStreamSize();
    }
    auto* request = new TagWriteSig(block, tagName);
    request->setData(image.data());
    request->setCapacity(capacity);
    request->setBytesUsed(bytesUsed);
    request->setRevision(1);
    SigBase* signal = request;
    if (!sendToHandler(signal))
    {
        swapBuffers();
        return RESULT_REFUSED;
    }
    const int32_t result = request->getResult();
    request->free();
    if (result != 0)
        swapBuffers();
    return result;
}

TagField* TagObject::findField(const std::string& name) const
{
    for (const auto& field : fields)
        if (field->GetName() == name)
            return field.get();
    return nullptr;
}

void TagObject::addField(std::unique_ptr<TagField> field)
{
    bytesUsed += field->GetStreamSize();
    fields.push_back(std::move(field));
}

std::unique_ptr<TagField> TagObject::removeField(const std::string& name)
{
    for (auto at = fields.begin(); at != fields.end(); ++at)
        if ((*at)->GetName() == name)
        {
            std::unique_ptr<TagField> field = std::move(*at);
            fields.erase(at);
            bytesUsed -= field->GetStreamSize();
            return field;
        }
    return nullptr;
}

void TagObject::deleteAllFields()
{
    fields.clear();
    bytesUsed = 0;
}

void TagObject::freeImage()
{
    image.clear();
    work.clear();
}
