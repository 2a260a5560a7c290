#pragma once

#include "TagDataCmdSig.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Plays the tag handler of the rack tags by hand: makes the answers to the field reads of one tag as
// the handler sends them back, each read answered with the value chosen or as failed. The answers are
// the caller's. Used on one thread.
class RackTagAnswers
{
public:
    using Answer = std::unique_ptr<TagDataCmdSig, void (*)(TagDataCmdSig*)>;

    explicit RackTagAnswers(std::string tagName) : tagName(std::move(tagName)) {}

    // A text field (PN, SN, US, or any other name) read as text.
    Answer Text(const std::string& field, const std::string& text) const
    {
        return Make(field, TYPE_STRING, 0, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // The GD field read as its bytes.
    Answer Bytes(const std::string& field, const std::vector<uint8_t>& bytes) const
    {
        return Make(field, TYPE_UINT8, 0, bytes);
    }
    // A read the tag could not answer.
    Answer Failed(const std::string& field) const { return Make(field, TYPE_STRING, FAILED_READ, {}); }

    static constexpr int32_t TYPE_STRING = 8;
    static constexpr int32_t TYPE_UINT8 = 0;
    static constexpr int32_t FAILED_READ = 3;

private:
    Answer Make(const std::string& field, int32_t type, int32_t result, const std::vector<uint8_t>& bytes) const
    {
        Answer answer(new TagDataCmdSig(tagName), [](TagDataCmdSig* signal) { signal->free(); });
        answer->setFieldName(field);
        answer->setJob(TagDataCmdSig::JOB_GET);
        answer->setTypeCode(type);
        answer->setResult(result);
        if (!bytes.empty())
        {
            // The signal takes a buffer of the C heap.
            auto* data = static_cast<uint8_t*>(std::malloc(bytes.size()));
            std::memcpy(data, bytes.data(), bytes.size());
            answer->SetData(data, static_cast<int32_t>(bytes.size()));
        }
        return answer;
    }

    std::string tagName;
};
