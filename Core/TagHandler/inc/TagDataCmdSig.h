#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// A client's field command on a tag of its block: SET (job 0) a field from the attached data, GET (1)
// a field into it, DEL (2) a field, CLEAR (3) the tag; answered with the result. The signal owns its
// malloc'ed data buffer and frees one it still holds. Only the thread that holds it touches it.
class TagDataCmdSig : public SigBase
{
    TYPED_OBJECT(TagDataCmdSig)

public:
    static constexpr int32_t JOB_SET = 0;
    static constexpr int32_t JOB_GET = 1;
    static constexpr int32_t JOB_DEL = 2;
    static constexpr int32_t JOB_CLEAR = 3;

    explicit TagDataCmdSig(const std::string& tagName);
    TagDataCmdSig(const TagDataCmdSig& other);
    ~TagDataCmdSig() override;

    const std::string& getTagName() const { return tagName; }
    const std::string& getFieldName() const { return fieldName; }
    void setFieldName(const std::string& value) { fieldName = value; }
    int32_t getJob() const { return job; }
    void setJob(int32_t value) { job = value; }
    int32_t getTypeCode() const { return typeCode; }
    void setTypeCode(int32_t value) { typeCode = value; }
    int32_t getSize() const { return size; }
    int32_t getResult() const { return result; }
    void setResult(int32_t value) { result = value; }
    // Frees the buffer held and takes the new one.
    void SetData(uint8_t* buffer, int32_t bytes);
    // Hands buffer and size to the caller and keeps none.
    void TakeData(uint8_t*& buffer, int32_t& bytes);

private:
    std::string tagName;
    std::string fieldName;
    int32_t job = 4;
    int32_t typeCode = 9;
    uint8_t* data = nullptr;
    int32_t size = 0;
    int32_t result = 0;
};
