#pragma once

#include "FuzzProcess.h"
#include "TagActivationCmdSig.h"
#include "TagDataCmdSig.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Plays the process "TagHandler" for a tag client of a fuzz target: answers the reads of a field from its
// table, as the tag handler answers them from a tag, and every other data and activation command with
// success; any other signal is dropped. Made in the block of the client and dropped on any thread; the
// table is set on another thread while no read is under way.
class TagHandlerStandIn final : public FuzzProcess
{
public:
    explicit TagHandlerStandIn(int32_t block) { Start("TagHandler", block); }

    void sigHandler(SigBase* signal) override
    {
        if (auto* data = signalCast<TagDataCmdSig>(signal))
        {
            data->setResult(0);
            if (data->getJob() == TagDataCmdSig::JOB_GET)
                answer(*data);
            data->ReturnToSender();
        }
        else if (auto* activation = signalCast<TagActivationCmdSig>(signal))
        {
            activation->setResult(0);
            activation->ReturnToSender();
        }
        else
            FuzzProcess::sigHandler(signal);
    }

    // The table from fuzz bytes: each field the name at its first byte (an index into names, modulo
    // their count), the type code at its second (modulo the nine codes), the length at its third and
    // that many bytes.
    void setFields(const uint8_t* data, size_t size, const char* const* names, size_t nameCount)
    {
        fields.clear();
        for (size_t at = 0; at + 3 <= size;)
        {
            const size_t length = std::min<size_t>(data[at + 2], size - at - 3);
            fields[names[data[at] % nameCount]] = {data[at + 1] % 9,
                                                   std::vector<uint8_t>(data + at + 3, data + at + 3 + length)};
            at += 3 + length;
        }
    }

private:
    static constexpr int32_t NO_FIELD = 613;

    void answer(TagDataCmdSig& command) const
    {
        const auto found = fields.find(command.getFieldName());
        if (found == fields.end())
        {
            command.setResult(NO_FIELD);
            return;
        }
        const std::vector<uint8_t>& bytes = found->second.second;
        command.setTypeCode(found->second.first);
        // The signal takes a buffer of the C heap.
        auto* copy = static_cast<uint8_t*>(std::malloc(std::max<size_t>(bytes.size(), 1)));
        std::copy(bytes.begin(), bytes.end(), copy);
        command.SetData(copy, static_cast<int32_t>(bytes.size()));
    }

    std::map<std::string, std::pair<int32_t, std::vector<uint8_t>>> fields;
};

