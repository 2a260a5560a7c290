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

int32_t TagAccess::SetFieldU8(int32_t pid, const std::string& tag, const char* key, uint8_t value)
{
    return SetArrayU8(pid, tag, key, 1, &value);
}

int32_t TagAccess::SetArrayU8(int32_t pid, const std::string& tag, const char* key, uint32_t count, const uint8_t* values)
{
    return WriteField(pid, tag, key, TYPE_U8, static_cast<int32_t>(count * sizeof(uint8_t)), values);
}

int32_t TagAccess::GetFieldU8(int32_t pid, const std::string& tag, const char* key, uint8_t& value)
{
    return ReadFieldScalar(pid, tag, key, TYPE_U8, sizeof value, &value);
}

int32_t TagAccess::GetArrayU8(int32_t pid, const std::string& tag, const char* key, uint32_t& count, uint8_t* values)
{
    return ReadFieldArray(pid, tag, key, TYPE_U8, sizeof(uint8_t), count, values);
}

int32_t TagAccess::SetFieldI8(int32_t pid, const std::string& tag, const char* key, int8_t value)
{
    return SetArrayI8(pid, tag, key, 1, &value);
}

int32_t TagAccess::SetArrayI8(int32_t pid, const std::string& tag, const char* key, uint32_t count, const int8_t* values)
{
    return WriteField(pid, tag, key, TYPE_I8, static_cast<int32_t>(count * sizeof(int8_t)), values);
}

int32_t TagAccess::GetFieldI8(int32_t pid, const std::string& tag, const char* key, int8_t& value)
{
    return ReadFieldScalar(pid, tag, key, TYPE_I8, sizeof value, &value);
}

int32_t TagAccess::GetArrayI8(int32_t pid, const std::string& tag, const char* key, uint32_t& count, int8_t* values)
{
    return ReadFieldArray(pid, tag, key, TYPE_I8, sizeof(int8_t), count, values);
}

int32_t TagAccess::SetFieldU16(int32_t pid, const std::string& tag, const char* key, uint16_t value)
{
    return SetArrayU16(pid, tag, key, 1, &value);
}

int32_t TagAccess::SetArrayU16(int32_t pid, const std::string& tag, const char* key, uint32_t count, const uint16_t* values)
{
    return WriteField(pid, tag, key, TYPE_U16, static_cast<int32_t>(count * sizeof(uint16_t)), values);
}

int32_t TagAccess::GetFieldU16(int32_t pid, const std::string& tag, const char* key, uint16_t& value)
{
    return ReadFieldScalar(pid, tag, key, TYPE_U16, sizeof value, &value);
}

int32_t TagAccess::GetArrayU16(int32_t pid, const std::string& tag, const char* key, uint32_t& count, uint16_t* values)
{
    return ReadFieldArray(pid, tag, key, TYPE_U16, sizeof(uint16_t), count, values);
}

int32_t TagAccess::SetFieldI16(int32_t pid, const std::string& tag, const char* key, int16_t value)
{
    return SetArrayI16(pid, tag, key, 1, &value);
}

int32_t TagAccess::SetArrayI16(int32_t pid, const std::string& tag, const char* key, uint32_t count, const int16_t* values)
{
    return WriteField(pid, tag, key, TYPE_I16, static_cast<int32_t>(count * sizeof(int16_t)), values);
}

int32_t TagAccess::GetFieldI16(int32_t pid, const std::string& tag, const char* key, int16_t& value)
{
    return ReadFieldScalar(pid, tag, key, TYPE_I16, sizeof value, &value);
}

int32_t TagAccess::GetArrayI16(int32_t pid, const std::string& tag, const char* key, uint32_t& count, int16_t* values)
{
    return ReadFieldArray(pid, tag, key, TYPE_I16, sizeof(int16_t), count, values);
}

int32_t TagAccess::SetFieldU32(int32_t pid, const std::string& tag, const char* key, uint32_t value)
{
    return SetArrayU32(pid, tag, key, 1, &value);
}

int32_t TagAccess::SetArrayU32(int32_t pid, const std::string& tag, const char* key, uint32_t count, const uint32_t* values)
{
    return WriteField(pid, tag, key, TYPE_U32, static_cast<int32_t>(count * sizeof(uint32_t)), values);
}

int32_t TagAccess::GetFieldU32(int32_t pid, const std::string& tag, const char* key, uint32_t& value)
{
    return ReadFieldScalar(pid, tag, key, TYPE_U32, sizeof value, &value);
}

int32_t TagAccess::GetArrayU32(int32_t pid, const std::string& tag, const char* key, uint32_t& count, uint32_t* values)
{
    return ReadFieldArray(pid, tag, key, TYPE_U32, sizeof(uint32_t), count, values);
}

int32_t TagAccess::SetFieldI32(int32_t pid, const std::string& tag, const char* key, int32_t value)
{
    return SetArrayI32(pid, tag, key, 1, &value);
}

int32_t TagAccess::SetArrayI32(int32_t pid, const std::string& tag, const char* key, uint32_t count, const int32_t* values)
{
    return WriteField(pid, tag, key, TYPE_I32, static_cast<int32_t>(count * sizeof(int32_t)), values);
}

int32_t TagAccess::GetFieldI32(int32_t pid, const std::string& tag, const char* key, int32_t& value)
{
    return ReadFieldScalar(pid, tag, key, TYPE_I32, sizeof value, &value);
}

int32_t TagAccess::GetArrayI32(int32_t pid, const std::string& tag, const char* key, uint32_t& count, int32_t* values)
{
    return ReadFieldArray(pid, tag, key, TYPE_I32, sizeof(int32_t), count, values);
}

int32_t TagAccess::SetFieldFloat(int32_t pid, const std::string& tag, const char* key, float value)
{
    return SetArrayFloat(pid, tag, key, 1, &value);
}

int32_t TagAccess::SetArrayFloat(int32_t pid, const std::string& tag, const char* key, uint32_t count, const float* values)
{
    return WriteField(pid, tag, key, TYPE_FLOAT, static_cast<int32_t>(count * sizeof(float)), values);
}

int32_t TagAccess::GetFieldFloat(int32_t pid, const std::string& tag, const char* key, float& value)
{
    return ReadFieldScalar(pid, tag, key, TYPE_FLOAT, sizeof value, &value);
}

int32_t TagAccess::GetArrayFloat(int32_t pid, const std::string& tag, const char* key, uint32_t& count, float* values)
{
    return ReadFieldArray(pid, tag, key, TYPE_FLOAT, sizeof(float), count, values);
}

int32_t TagAccess::SetFieldDouble(int32_t pid, const std::string& tag, const char* key, double value)
{
    return SetArrayDouble(pid, tag, key, 1, &value);
}

int32_t TagAccess::SetArrayDouble(int32_t pid, const std::string& tag, const char* key, uint32_t count, const double* values)
{
    return WriteField(pid, tag, key, TYPE_DOUBLE, static_cast<int32_t>(count * sizeof(double)), values);
}

int32_t TagAccess::GetFieldDouble(int32_t pid, const std::string& tag, const char* key, double& value)
{
    return ReadFieldScalar(pid, tag, key, TYPE_DOUBLE, sizeof value, &value);
}

int32_t TagAccess::GetArrayDouble(int32_t pid, const std::string& tag, const char* key, uint32_t& count, double* values)
{
    return ReadFieldArray(pid, tag, key, TYPE_DOUBLE, sizeof(double), count, values);
}
