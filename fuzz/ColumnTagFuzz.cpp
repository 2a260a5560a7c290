// Reads arbitrary bytes as what a column location reads of its column; the first byte chooses the
// source. 0: the location's two non-volatile blocks (80 and 12 bytes, zeros beyond the input), restored
// when the location starts. 1: the fields of its tag as the tag handler answers the reads of a tag that
// has just been read: each field a name (its index among the column's fields, else a name the column
// does not read), a type code, a length and that many bytes; a field the input does not give is not on
// the tag. Nothing may crash, panic or read outside the bytes, and the record's text is made whatever
// the column was given.
#include "ColumnTag.h"
#include "ColumnTagData.h"
#include "NVRAMHandler.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "RFTagHandler.h"
#include "TagEventSig.h"
#include "support/FuzzRoot.h"
#include "support/NVRAMFuzzCore.h"
#include "support/TagHandlerStandIn.h"
#include "support/Check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
const char* const FIELD_NAMES[] = {"PN", "SN", "BN", "DS", "CM", "GM", "MX", "SL", "PK", "DT", "IC", "XX"};

TagHandlerStandIn* gTags = nullptr;
ColumnTag* gColumn = nullptr;

void Restore(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> blocks(ColumnTagData::DATA_SIZE + ColumnTagData::DYN_DATA_SIZE, 0);
    std::copy(data, data + std::min(size, blocks.size()), blocks.begin());
    // The location's blocks are the core's two allocations.
    NVRAMHandler* nvram = NVRAMHandler::instanceForCore();
    Check(nvram->write(0, blocks.data(), ColumnTagData::DATA_SIZE) &&
          nvram->write(1, blocks.data() + ColumnTagData::DATA_SIZE, ColumnTagData::DYN_DATA_SIZE));
    gColumn->start(gTags->pid);
}

void ReadTag(const uint8_t* data, size_t size)
{
    gTags->setFields(data, size, FIELD_NAMES, std::size(FIELD_NAMES));
    TagEventSig read(gColumn->getTagName());
    read.setEvent(TagEventSig::EVENT_READ);
    gColumn->handleTagEvent(read);
    TagEventSig gone(gColumn->getTagName());
    gone.setEvent(TagEventSig::EVENT_ERROR);
    (void)gColumn->dataText();
    gColumn->handleTagEvent(gone);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)MakeFuzzRoot("ColumnTagFuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Kept to the end of the run: its processes never stop. The column of location 0, its tag enabled
    // and no wait for a tag that went, is registered as its handler registers it.
    static const NVRAMFuzzCore* core = new NVRAMFuzzCore("ColumnTagFuzz", 7, [](InitSignal& init) {
        gTags = new TagHandlerStandIn(OSUtil::GetCurrentBlock());
        init.setPid("TagHandler", gTags->pid);
        // The RF tag layer takes the column's tag; it announces its tags to the stand-in.
        RFTagHandler::Create()->Start();
        gColumn = new ColumnTag(0, 1, 0);
        gColumn->registerTag(gTags->pid, 1, 1, 44);
    });
    if (size == 0 || size > 4096)
        return 0;
    core->Run([&] {
        if (data[0] % 2 == 0)
            Restore(data + 1, size - 1);
        else
            ReadTag(data + 1, size - 1);
        (void)gColumn->dataText();
    });
    return 0;
}
