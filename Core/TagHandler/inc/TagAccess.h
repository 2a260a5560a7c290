#pragma once

#include <cstdint>
#include <string>

// The client operations on the typed fields of a tag. The first argument names the tag handler's
// process; on this host every access is served by the program's EETagHandler. Each answers 0 on success
// or a result code: 610 status time-out, 611 tag not active, 612 type mismatch, 613 no such field,
// 614 size mismatch, 616 unknown tag.
class TagAccess
{
public:
    static constexpr int32_t RESULT_OK = 0;
    static constexpr int32_t RESULT_STATUS_TIMEOUT = 610;
    static constexpr int32_t RESULT_TYPE_MISMATCH = 612;
    static constexpr int32_t RESULT_SIZE_MISMATCH = 614;
    static constexpr int32_t RESULT_UNKNOWN_TAG = 616;
    // Field type codes.
    static constexpr int32_t TYPE_U8 = 0;
    static constexpr int32_t TYPE_U16 = 2;
    static constexpr int32_t TYPE_U32 = 4;
    static constexpr int32_t TYPE_STRING = 8;

    static int32_t GetFieldU8(int32_t pid, const std::string& tag, const char* key, uint8_t& value);
    static int32_t GetFieldU16(int32_t pid, const std::string& tag, const char* key, uint16_t& value);
    static int32_t GetFieldU32(int32_t pid, const std::string& tag, const char* key, uint32_t& value);
    static int32_t GetFieldString(int32_t pid, const std::string& tag, const char* key, std::string& value);
    static int32_t SetFieldU8(int32_t pid, const std::string& tag, const char* key, uint8_t value);
    static int32_t SetFieldU16(int32_t pid, const std::string& tag, const char* key, uint16_t value);
    static int32_t SetFieldU32(int32_t pid, const std::string& tag, const char* key, uint32_t value);
    static int32_t SetFieldString(int32_t pid, const std::string& tag, const char* key, const std::string& value);

    // Activates the tag; the tag handler then sends a TagEventSig to the calling process.
    static int32_t Activate(int32_t pid, const std::string& tag);
    // The tag's status: 0 Inactive, 1 Active, 2 Ready, 5 unknown tag.
    static int32_t GetStatus(int32_t pid, const std::string& tag);
    // Queries the status, then up to timeoutMs / 100 times more with 100 ms pauses, until it is the wanted
    // one: 0 when it was reached, else 610.
    static int32_t WaitForStatus(int32_t pid, const std::string& tag, int32_t wanted, int32_t timeoutMs);

private:
    // One value of a fixed-size type: 612 for another type, 614 for an empty field.
    static int32_t readScalar(const std::string& tag, const char* key, int32_t type, void* value, uint32_t size);
    static int32_t writeScalar(const std::string& tag, const char* key, int32_t type, const void* value,
                               uint32_t size);
};
