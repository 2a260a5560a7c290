#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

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
    static constexpr int32_t RESULT_NO_FIELD = 613;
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

    // The typed accessors of one element type: the array setters write count elements, the single
    // setters are the array setters with count 1, the getters are ReadFieldScalar and ReadFieldArray with
    // the type's code and size.
    template <class T>
    static int32_t SetArray(int32_t pid, const std::string& tag, const char* key, uint32_t count, const T* values)
    {
        return WriteField(pid, tag, key, TypeCode<T>(), static_cast<int32_t>(count * sizeof(T)), values);
    }
    template <class T>
    static int32_t SetField(int32_t pid, const std::string& tag, const char* key, T value)
    {
        return SetArray(pid, tag, key, 1, &value);
    }
    template <class T>
    static int32_t GetField(int32_t pid, const std::string& tag, const char* key, T& value)
    {
        return ReadFieldScalar(pid, tag, key, TypeCode<T>(), sizeof(T), &value);
    }
    template <class T>
    static int32_t GetArray(int32_t pid, const std::string& tag, const char* key, uint32_t& count, T* values)
    {
        return ReadFieldArray(pid, tag, key, TypeCode<T>(), sizeof(T), count, values);
    }

    static constexpr auto SetFieldU8 = &SetField<uint8_t>;
    static constexpr auto SetArrayU8 = &SetArray<uint8_t>;
    static constexpr auto GetFieldU8 = &GetField<uint8_t>;
    static constexpr auto GetArrayU8 = &GetArray<uint8_t>;
    static constexpr auto SetFieldI8 = &SetField<int8_t>;
    static constexpr auto SetArrayI8 = &SetArray<int8_t>;
    static constexpr auto GetFieldI8 = &GetField<int8_t>;
    static constexpr auto GetArrayI8 = &GetArray<int8_t>;
    static constexpr auto SetFieldU16 = &SetField<uint16_t>;
    static constexpr auto SetArrayU16 = &SetArray<uint16_t>;
    static constexpr auto GetFieldU16 = &GetField<uint16_t>;
    static constexpr auto GetArrayU16 = &GetArray<uint16_t>;
    static constexpr auto SetFieldI16 = &SetField<int16_t>;
    static constexpr auto SetArrayI16 = &SetArray<int16_t>;
    static constexpr auto GetFieldI16 = &GetField<int16_t>;
    static constexpr auto GetArrayI16 = &GetArray<int16_t>;
    static constexpr auto SetFieldU32 = &SetField<uint32_t>;
    static constexpr auto SetArrayU32 = &SetArray<uint32_t>;
    static constexpr auto GetFieldU32 = &GetField<uint32_t>;
    static constexpr auto GetArrayU32 = &GetArray<uint32_t>;
    static constexpr auto SetFieldI32 = &SetField<int32_t>;
    static constexpr auto SetArrayI32 = &SetArray<int32_t>;
    static constexpr auto GetFieldI32 = &GetField<int32_t>;
    static constexpr auto GetArrayI32 = &GetArray<int32_t>;
    static constexpr auto SetFieldFloat = &SetField<float>;
    static constexpr auto SetArrayFloat = &SetArray<float>;
    static constexpr auto GetFieldFloat = &GetField<float>;
    static constexpr auto GetArrayFloat = &GetArray<float>;
    static constexpr auto SetFieldDouble = &SetField<double>;
    static constexpr auto SetArrayDouble = &SetArray<double>;
    static constexpr auto GetFieldDouble = &GetField<double>;
    static constexpr auto GetArrayDouble = &GetArray<double>;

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
    // The field type code of an element type of the typed accessors.
    template <class T>
    static constexpr int32_t TypeCode()
    {
        if constexpr (std::is_same_v<T, uint8_t>)
            return TYPE_U8;
        else if constexpr (std::is_same_v<T, int8_t>)
            return TYPE_I8;
        else if constexpr (std::is_same_v<T, uint16_t>)
            return TYPE_U16;
        else if constexpr (std::is_same_v<T, int16_t>)
            return TYPE_I16;
        else if constexpr (std::is_same_v<T, uint32_t>)
            return TYPE_U32;
        else if constexpr (std::is_same_v<T, int32_t>)
            return TYPE_I32;
        else if constexpr (std::is_same_v<T, float>)
            return TYPE_FLOAT;
        else
        {
            static_assert(std::is_same_v<T, double>, "no field type for this element type");
            return TYPE_DOUBLE;
        }
    }

    int32_t pid;
    std::string tag;
};
