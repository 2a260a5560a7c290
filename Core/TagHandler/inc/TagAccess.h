#pragma once

#include <cstdint>
#include <string>

// The client operations on a tag: each sends one command signal synchronously (no time-out) to the
// process "TagHandler" named by the first argument, for the tag of the calling process's block named by
// the second, and answers the result the tag handler wrote into it. Results: 0 success, 610 not ready
// (or a status wait that ran out), 611 not active, 612 type mismatch, 613 no such field, 614 size
// mismatch, 615 refused or the exchange with the job handler failed, 616 unknown tag, 617 no room,
// 618 hardware error. Values travel in the machine's byte order. Any process may call them at any time.
class TagAccess
{
public:
    static constexpr int32_t RESULT_OK = 0;
    static constexpr int32_t RESULT_STATUS_TIMEOUT = 610;
    static constexpr int32_t RESULT_TYPE_MISMATCH = 612;
    static constexpr int32_t RESULT_SIZE_MISMATCH = 614;
    static constexpr int32_t RESULT_UNKNOWN_TAG = 616;
    static constexpr int32_t STATUS_READY = 2;
    // Field type codes.
    static constexpr int32_t TYPE_U8 = 0;
    static constexpr int32_t TYPE_I8 = 1;
    static constexpr int32_t TYPE_U16 = 2;
    static constexpr int32_t TYPE_I16 = 3;
    static constexpr int32_t TYPE_U32 = 4;
    static constexpr int32_t TYPE_I32 = 5;
    static constexpr int32_t TYPE_FLOAT = 6;
    static constexpr int32_t TYPE_DOUBLE = 7;
    static constexpr int32_t TYPE_STRING = 8;

    static int32_t Activate(int32_t pid, const std::string& tag);
    static int32_t Deactivate(int32_t pid, const std::string& tag);
    // The status (not a result): 0 Inactive to 4 Error, 5 unknown tag.
    static int32_t GetStatus(int32_t pid, const std::string& tag);
    // Queries the status, then up to timeoutMs / 100 times more with 100 ms pauses, until it is the
    // wanted one: 0 when it was reached, else 610.
    static int32_t WaitForStatus(int32_t pid, const std::string& tag, int32_t wanted, int32_t timeoutMs);
    static int32_t WaitForReady(int32_t pid, const std::string& tag, int32_t timeoutMs);

    static int32_t ClearFields(int32_t pid, const std::string& tag);
    static int32_t DeleteField(int32_t pid, const std::string& tag, const char* key);
    // The names joined by ", "; assigned in every case (empty for an unknown tag).
    static int32_t GetFieldNames(int32_t pid, const std::string& tag, std::string& names);
    static int32_t WriteField(int32_t pid, const std::string& tag, const char* key, int32_t type, int32_t size,
                              const void* data);
    // On 0 the caller owns the malloc'ed data and frees it.
    static int32_t ReadField(int32_t pid, const std::string& tag, const char* key, int32_t& type, uint32_t& size,
                             uint8_t*& data);
    // Up to count elements of the expected type into destination; count becomes the number copied
    // (0 for 612 and 614).
    static int32_t ReadFieldArray(int32_t pid, const std::string& tag, const char* key, int32_t type,
                                  uint32_t elementSize, uint32_t& count, void* destination);
    // The first element; 614 for an empty field.
    static int32_t ReadFieldScalar(int32_t pid, const std::string& tag, const char* key, int32_t type,
                                   uint32_t elementSize, void* destination);
    // The characters up to the first zero byte, without terminator; an empty text is one zero byte.
    static int32_t SetFieldString(int32_t pid, const std::string& tag, const char* key, const std::string& value);
    // The text up to the field's first zero byte.
    static int32_t GetFieldString(int32_t pid, const std::string& tag, const char* key, std::string& value);

    static int32_t SetFieldU8(int32_t pid, const std::string& tag, const char* key, uint8_t value);
    static int32_t SetArrayU8(int32_t pid, const std::string& tag, const char* key, uint32_t count,
                               const uint8_t* values);
    static int32_t GetFieldU8(int32_t pid, const std::string& tag, const char* key, uint8_t& value);
    static int32_t GetArrayU8(int32_t pid, const std::string& tag, const char* key, uint32_t& count,
                               uint8_t* values);
    static int32_t SetFieldI8(int32_t pid, const std::string& tag, const char* key, int8_t value);
    static int32_t SetArrayI8(int32_t pid, const std::string& tag, const char* key, uint32_t count,
                               const int8_t* values);
    static int32_t GetFieldI8(int32_t pid, const std::string& tag, const char* key, int8_t& value);
    static int32_t GetArrayI8(int32_t pid, const std::string& tag, const char* key, uint32_t& count,
                               int8_t* values);
    static int32_t SetFieldU16(int32_t pid, const std::string& tag, const char* key, uint16_t value);
    static int32_t SetArrayU16(int32_t pid, const std::string& tag, const char* key, uint32_t count,
                               const uint16_t* values);
    static int32_t GetFieldU16(int32_t pid, const std::string& tag, const char* key, uint16_t& value);
    static int32_t GetArrayU16(int32_t pid, const std::string& tag, const char* key, uint32_t& count,
                               uint16_t* values);
    static int32_t SetFieldI16(int32_t pid, const std::string& tag, const char* key, int16_t value);
    static int32_t SetArrayI16(int32_t pid, const std::string& tag, const char* key, uint32_t count,
                               const int16_t* values);
    static int32_t GetFieldI16(int32_t pid, const std::string& tag, const char* key, int16_t& value);
    static int32_t GetArrayI16(int32_t pid, const std::string& tag, const char* key, uint32_t& count,
                               int16_t* values);
    static int32_t SetFieldU32(int32_t pid, const std::string& tag, const char* key, uint32_t value);
    static int32_t SetArrayU32(int32_t pid, const std::string& tag, const char* key, uint32_t count,
                               const uint32_t* values);
    static int32_t GetFieldU32(int32_t pid, const std::string& tag, const char* key, uint32_t& value);
    static int32_t GetArrayU32(int32_t pid, const std::string& tag, const char* key, uint32_t& count,
                               uint32_t* values);
    static int32_t SetFieldI32(int32_t pid, const std::string& tag, const char* key, int32_t value);
    static int32_t SetArrayI32(int32_t pid, const std::string& tag, const char* key, uint32_t count,
                               const int32_t* values);
    static int32_t GetFieldI32(int32_t pid, const std::string& tag, const char* key, int32_t& value);
    static int32_t GetArrayI32(int32_t pid, const std::string& tag, const char* key, uint32_t& count,
                               int32_t* values);
    static int32_t SetFieldFloat(int32_t pid, const std::string& tag, const char* key, float value);
    static int32_t SetArrayFloat(int32_t pid, const std::string& tag, const char* key, uint32_t count,
                               const float* values);
    static int32_t GetFieldFloat(int32_t pid, const std::string& tag, const char* key, float& value);
    static int32_t GetArrayFloat(int32_t pid, const std::string& tag, const char* key, uint32_t& count,
                               float* values);
    static int32_t SetFieldDouble(int32_t pid, const std::string& tag, const char* key, double value);
    static int32_t SetArrayDouble(int32_t pid, const std::string& tag, const char* key, uint32_t count,
                               const double* values);
    static int32_t GetFieldDouble(int32_t pid, const std::string& tag, const char* key, double& value);
    static int32_t GetArrayDouble(int32_t pid, const std::string& tag, const char* key, uint32_t& count,
                               double* values);

    // The handler's pid and the tag's name, bound for the operations above.
    TagAccess(int32_t pid, const std::string& tag) : pid(pid), tag(tag) {}
    int32_t Activate() const { return Activate(pid, tag); }
    int32_t Deactivate() const { return Deactivate(pid, tag); }
    int32_t GetStatus() const { return GetStatus(pid, tag); }
    int32_t WaitForReady(int32_t timeoutMs) const { return WaitForReady(pid, tag, timeoutMs); }
    int32_t GetFieldNames(std::string& names) const { return GetFieldNames(pid, tag, names); }
    int32_t SetFieldString(const char* key, const std::string& value) const
    {
        return SetFieldString(pid, tag, key, value);
    }
    int32_t GetFieldString(const char* key, std::string& value) const { return GetFieldString(pid, tag, key, value); }

private:
    int32_t pid;
    std::string tag;
};
