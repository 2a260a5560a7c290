#include "TagAccess.h"

#include "EETagHandler.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"

#include <cstring>
#include <vector>

int32_t TagAccess::readScalar(const std::string& tag, const char* key, int32_t type, void* value, uint32_t size)
{
    int32_t storedType = 0;
    std::vector<uint8_t> data;
    const int32_t result = EETagHandler::Instance()->readField(tag, key, storedType, data);
    if (result != RESULT_OK)
        return result;
    if (storedType != type)
        return RESULT_TYPE_MISMATCH;
    if (data.size() < size)
        return RESULT_SIZE_MISMATCH;
    std::memcpy(value, data.data(), size);
    return RESULT_OK;
}

int32_t TagAccess::writeScalar(const std::string& tag, const char* key, int32_t type, const void* value,
                               uint32_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(value);
    return EETagHandler::Instance()->writeField(tag, key, type, std::vector<uint8_t>(bytes, bytes + size));
}

int32_t TagAccess::GetFieldU8(int32_t, const std::string& tag, const char* key, uint8_t& value)
{
    return readScalar(tag, key, TYPE_U8, &value, sizeof value);
}

int32_t TagAccess::GetFieldU16(int32_t, const std::string& tag, const char* key, uint16_t& value)
{
    return readScalar(tag, key, TYPE_U16, &value, sizeof value);
}

int32_t TagAccess::GetFieldU32(int32_t, const std::string& tag, const char* key, uint32_t& value)
{
    return readScalar(tag, key, TYPE_U32, &value, sizeof value);
}

int32_t TagAccess::GetFieldString(int32_t, const std::string& tag, const char* key, std::string& value)
{
    int32_t storedType = 0;
    std::vector<uint8_t> data;
    const int32_t result = EETagHandler::Instance()->readField(tag, key, storedType, data);
    if (result != RESULT_OK)
        return result;
    if (storedType != TYPE_STRING)
        return RESULT_TYPE_MISMATCH;
    // The text ends at its first zero byte.
    value.assign(data.begin(), data.end());
    value.resize(std::strlen(value.c_str()));
    return RESULT_OK;
}

int32_t TagAccess::SetFieldU8(int32_t, const std::string& tag, const char* key, uint8_t value)
{
    return writeScalar(tag, key, TYPE_U8, &value, sizeof value);
}

int32_t TagAccess::SetFieldU16(int32_t, const std::string& tag, const char* key, uint16_t value)
{
    return writeScalar(tag, key, TYPE_U16, &value, sizeof value);
}

int32_t TagAccess::SetFieldU32(int32_t, const std::string& tag, const char* key, uint32_t value)
{
    return writeScalar(tag, key, TYPE_U32, &value, sizeof value);
}

int32_t TagAccess::SetFieldString(int32_t, const std::string& tag, const char* key, const std::string& value)
{
    return writeScalar(tag, key, TYPE_STRING, value.data(), static_cast<uint32_t>(value.size()));
}

int32_t TagAccess::Activate(int32_t, const std::string& tag)
{
    return EETagHandler::Instance()->activate(tag, OSUtil::GetCurrentPid());
}

int32_t TagAccess::GetStatus(int32_t, const std::string& tag)
{
    return EETagHandler::Instance()->getStatus(tag);
}

int32_t TagAccess::WaitForStatus(int32_t pid, const std::string& tag, int32_t wanted, int32_t timeoutMs)
{
    constexpr int32_t PAUSE_MS = 100;
    int32_t status = GetStatus(pid, tag);
    for (int32_t pauses = timeoutMs / PAUSE_MS; status != wanted && pauses > 0; --pauses)
    {
        OSUtil::Delay(PAUSE_MS);
        status = GetStatus(pid, tag);
    }
    return status == wanted ? RESULT_OK : RESULT_STATUS_TIMEOUT;
}
