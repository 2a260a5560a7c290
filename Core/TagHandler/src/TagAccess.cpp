#include "TagAccess.h"

#include "OSUtilClock.h"
#include "OSUtilReceive.h"
#include "TagActivationCmdSig.h"
#include "TagDataCmdSig.h"
#include "TagFieldsCmdSig.h"
#include "TagStatusCmdSig.h"

#include <cstdlib>
#include <cstring>

namespace
{
constexpr int32_t PAUSE_MS = 100;
constexpr int32_t RESULT_REFUSED = 615;

// Sends the signal synchronously; false (the signal gone) when it did not come back.
template <class Signal>
bool exchange(Signal* signal, int32_t pid)
{
    SigBase* sent = signal;
    return OSUtil::SendSynchronousSignal(sent, pid, nullptr, -1) == OSUtil::SYNC_RETURNED && sent != nullptr;
}

int32_t activation(int32_t pid, const std::string& tag, int32_t job)
{
    auto* command = new TagActivationCmdSig(tag);
    command->setJob(job);
    if (!exchange(command, pid))
        return RESULT_REFUSED;
    const int32_t result = command->getResult();
    command->free();
    return result;
}

// A data command without data in either direction.
int32_t dataJob(int32_t pid, const std::string& tag, const char* key, int32_t job)
{
    auto* command = new TagDataCmdSig(tag);
    command->setJob(job);
    if (key != nullptr)
        command->setFieldName(key);
    if (!exchange(command, pid))
        return RESULT_REFUSED;
    const int32_t result = command->getResult();
    command->free();
    return result;
}
}  // namespace

int32_t TagAccess::Activate(int32_t pid, const std::string& tag) { return activation(pid, tag, 0); }

int32_t TagAccess::Deactivate(int32_t pid, const std::string& tag) { return activation(pid, tag, 1); }

int32_t TagAccess::GetStatus(int32_t pid, const std::string& tag)
{
    auto* command = new TagStatusCmdSig(tag);
    if (!exchange(command, pid))
        return 5;
    const int32_t status = command->getStatus();
    command->free();
    return status;
}

int32_t TagAccess::WaitForStatus(int32_t pid, const std::string& tag, int32_t wanted, int32_t timeoutMs)
{
    auto* command = new TagStatusCmdSig(tag);
    bool returned = exchange(command, pid);
    for (int32_t pauses = timeoutMs / PAUSE_MS; returned && command->getStatus() != wanted && pauses > 0; --pauses)
    {
        OSUtil::Delay(PAUSE_MS);
        returned = exchange(command, pid);
    }
    if (!returned)
        return RESULT_STATUS_TIMEOUT;
    const int32_t result = command->getStatus() == wanted ? RESULT_OK : RESULT_STATUS_TIMEOUT;
    command->free();
    return result;
}

int32_t TagAccess::WaitForReady(int32_t pid, const std::string& tag, int32_t timeoutMs)
{
    return WaitForStatus(pid, tag, STATUS_READY, timeoutMs);
}

int32_t TagAccess::ClearFields(int32_t pid, const std::string& tag)
{
    return dataJob(pid, tag, nullptr, TagDataCmdSig::JOB_CLEAR);
}

int32_t TagAccess::DeleteField(int32_t pid, const std::string& tag, const char* key)
{
    return dataJob(pid, tag, key, TagDataCmdSig::JOB_DEL);
}

int32_t TagAccess::GetFieldNames(int32_t pid, const std::string& tag, std::string& names)
{
    auto* command = new TagFieldsCmdSig(tag);
    names.clear();
    if (!exchange(command, pid))
        return RESULT_REFUSED;
    names = command->getFieldNames();
    const int32_t result = command->getResult();
    command->free();
    return result;
}

int32_t TagAccess::WriteField(int32_t pid, const std::string& tag, const char* key, int32_t type, int32_t size,
                              const void* data)
{
    auto* command = new TagDataCmdSig(tag);
    command->setJob(TagDataCmdSig::JOB_SET);
    command->setFieldName(key);
    command->setTypeCode(type);
    if (size > 0 && data != nullptr)
    {
        auto* buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
        std::memcpy(buffer, data, static_cast<size_t>(size));
        command->SetData(buffer, size);
    }
    if (!exchange(command, pid))
        return RESULT_REFUSED;
    const int32_t result = command->getResult();
    command->free();
    return result;
}

int32_t TagAccess::ReadField(int32_t pid, const std::string& tag, const char* key, int32_t& type, uint32_t& size,
                             uint8_t*& data)
{
    auto* command = new TagDataCmdSig(tag);
    command->setJob(TagDataCmdSig::JOB_GET);
    command->setFieldName(key);
    if (!exchange(command, pid))
        return RESULT_REFUSED;
    const int32_t result = command->getResult();
    if (result == RESULT_OK)
    {
        type = command->getTypeCode();
        int32_t bytes = 0;
        command->TakeData(data, bytes);
        size = static_cast<uint32_t>(bytes);
    }
    command->free();
    return result;
}

int32_t TagAccess::ReadFieldArray(int32_t pid, const std::string& tag, const char* key, int32_t type,
                                  uint32_t elementSize, uint32_t& count, void* destination)
{
    int32_t stored = 0;
    uint32_t size = 0;
    uint8_t* data = nullptr;
    int32_t result = ReadField(pid, tag, key, stored, size, data);
    if (result != RESULT_OK)
        return result;
    if (stored != type)
    {
        count = 0;
        result = RESULT_TYPE_MISMATCH;
    }
    else if (size % elementSize != 0)
    {
        count = 0;
        result = RESULT_SIZE_MISMATCH;
    }
    else if (size / elementSize < count)
        count = size / elementSize;
    if (count != 0)
        std::memcpy(destination, data, static_cast<size_t>(count) * elementSize);
    std::free(data);
    return result;
}

int32_t TagAccess::ReadFieldScalar(int32_t pid, const std::string& tag, const char* key, int32_t type,
                                   uint32_t elementSize, void* destination)
{
    uint32_t count = 1;
    const int32_t result = ReadFieldArray(pid, tag, key, type, elementSize, count, destination);
    if (result != RESULT_OK)
        return result;
    return count == 1 ? RESULT_OK : RESULT_SIZE_MISMATCH;
}

int32_t TagAccess::SetFieldString(int32_t pid, const std::string& tag, const char* key, const std::string& value)
{
    const size_t length = std::strlen(value.c_str());
    if (length == 0)
        return WriteField(pid, tag, key, TYPE_STRING, 1, "");
    return WriteField(pid, tag, key, TYPE_STRING, static_cast<int32_t>(length), value.data());
}

int32_t TagAccess::GetFieldString(int32_t pid, const std::string& tag, const char* key, std::string& value)
{
    int32_t type = 0;
    uint32_t size = 0;
    uint8_t* data = nullptr;
    const int32_t result = ReadField(pid, tag, key, type, size, data);
    if (result != RESULT_OK)
        return result;
    if (type != TYPE_STRING)
    {
        std::free(data);
        return RESULT_TYPE_MISMATCH;
    }
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::free(data);
    value = bytes.c_str();  // the text ends at its first zero byte
    return RESULT_OK;
}
