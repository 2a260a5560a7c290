#include "TagBufDesc.h"

#include "DiagBytes.h"
#include "Assertion.h"
#include "DiagTagRequests.h"
#include "DiagTrace.h"
#include "TagDataCmdSig.h"
#include "Trace.h"

#include <cstdlib>
#include <cstring>

namespace
{
constexpr int32_t TYPE_BYTES = 0;
}  // namespace

TagBufDesc::TagBufDesc(const std::string& name, const std::string& format, int32_t kind, int32_t entries,
                       int32_t timeMode, uint16_t entrySize, const std::string& tagName)
    : RamBufDesc(name.substr(0, name.find('.')), format, kind, entries, timeMode), tagName(tagName),
      slotLength(static_cast<uint16_t>(entrySize + 1))
{
    image.assign(this->name.size() + 7 + entryCount() * slotLength, 0);
    std::memcpy(image.data(), this->name.data(), this->name.size());
}

void TagBufDesc::init()
{
    RamBufDesc::init();
    tagHandler = DiagTagRequests::findTagHandler();
    present = DiagTagRequests::activate(tagHandler, tagName);
}

void TagBufDesc::prepare(uint32_t& waited)
{
    if (present)
        DiagTagRequests::waitForTag(tagHandler, tagName, waited);
    for (char letter = 'a'; letter <= 'z'; ++letter)
    {
        const std::string field = std::string("d") + letter;
        auto* request = new TagDataCmdSig(tagName);
        request->setFieldName(field);
        request->setJob(TagDataCmdSig::JOB_GET);
        TagDataCmdSig* answer = DiagTagRequests::ask(tagHandler, request);
        const int32_t result = answer->getResult();
        const int32_t type = answer->getTypeCode();
        uint8_t* data = nullptr;
        int32_t size = 0;
        answer->TakeData(data, size);
        answer->free();
        if (result != 0 || type == TYPE_BYTES)
        {
            const bool ours = result == 0 && data != nullptr && size > 0 &&
                              std::string(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data),
                                                                                       static_cast<size_t>(size))) == name;
            if (result != 0 || ours)
            {
                fieldName = field;
                if (ours && static_cast<size_t>(size) == image.size())
                    restore(data, image.size());
                else
                    writeImage();
                std::free(data);
                return;
            }
        }
        std::free(data);
    }
    PANIC("no more buffers allowed in EEPROM");
}

void TagBufDesc::restore(const uint8_t* data, size_t size)
{
    std::memcpy(image.data(), data, size);
    const size_t base = name.size() + 1;
    lastEntryTime = DiagBytes::get(image.data() + base, 4);
    oldest = static_cast<uint16_t>(DiagBytes::get(image.data() + base + 4, 2));
    for (size_t step = 0; step < entryCount(); ++step)
    {
        const auto* text = reinterpret_cast<const char*>(slot((oldest + step) % entryCount()));
        push(std::string(text, strnlen(text, slotLength)));
    }
}

void TagBufDesc::writeImage()
{
    std::fill(image.begin(), image.end(), 0);
    std::memcpy(image.data(), name.data(), name.size());
    const size_t base = name.size() + 1;
    DiagBytes::put(lastEntryTime, image.data() + base, 4);
    DiagBytes::put(oldest, image.data() + base + 4, 2);
    const std::deque<std::string> lines = linesOldestFirst();
    for (size_t index = 0; index < lines.size() && entryCount() != 0; ++index)
    {
        const std::string& line = lines[index];
        std::memcpy(slot((oldest + index) % entryCount()), line.data(), std::min<size_t>(line.size(), slotLength - 1u));
    }
    auto* request = new TagDataCmdSig(tagName);
    request->setFieldName(fieldName);
    request->setJob(TagDataCmdSig::JOB_SET);
    request->setTypeCode(TYPE_BYTES);
    auto* copy = static_cast<uint8_t*>(std::malloc(image.size()));
    std::memcpy(copy, image.data(), image.size());
    request->SetData(copy, static_cast<int32_t>(image.size()));
    DiagTagRequests::ask(tagHandler, request)->free();  // the tag's answer changes nothing here
}

void TagBufDesc::enter(const DiagEntry& entry)
{
    RamBufDesc::enter(entry);
    if (entryCount() != 0)
        oldest = static_cast<uint16_t>((oldest + 1) % entryCount());
    writeImage();
}

void TagBufDesc::enterValues32(const int32_t* values, uint32_t count)
{
    RamBufDesc::enterValues32(values, count);
    writeImage();
}

void TagBufDesc::enterValues64(const int64_t* values, uint32_t count)
{
    RamBufDesc::enterValues64(values, count);
    writeImage();
}

void TagBufDesc::dump()
{
    traceDumpHeader();
    TRACE_PRINTF(diagTrace(), 1, "last entry time%lu, oldest entry %u", static_cast<unsigned long>(lastEntryTime),
                 static_cast<unsigned>(oldest));
    for (size_t index = 0; index < entryCount(); ++index)
    {
        const auto* text = reinterpret_cast<const char*>(slot(index));
        TRACE_PRINTF(diagTrace(), 1, "line %u: %s", static_cast<unsigned>(index),
                     std::string(text, strnlen(text, slotLength)).c_str());
    }
}

void TagBufDesc::reset()
{
    // The list is emptied before the image is written from it, so that the tag holds no old line.
    lastEntryTime = 0;
    oldest = 0;
    RamBufDesc::reset();
    writeImage();
}
