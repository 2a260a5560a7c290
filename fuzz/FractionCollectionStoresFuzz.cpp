// Reads arbitrary bytes as what a fraction-collection device keeps of its lists, as the device reads it
// at start-up; the first byte chooses the store: 0 the three non-volatile items of the forbidden lists,
// 1 the peak detectors' non-volatile dead-volume block, 2 the remote lines' dead-volume table as the
// settings registry gives it (the rest of the input its JSON text). Nothing may crash, panic or read
// outside the bytes, a store never gives more dead-volume records than the table holds, and the lists
// read from the same bytes again are the same.
#include "CARegEntry.h"
#include "CARegistry.h"
#include "CAVariant.h"
#include "ExternalTriggerSources.h"
#include "FC_ForbiddenReserved.h"
#include "ForbResvPosLists.h"
#include "NVRAMHandler.h"
#include "support/FuzzRoot.h"
#include "support/NVRAMFuzzCore.h"
#include "support/Check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int32_t ITEM_COUNT = 3;
constexpr int32_t PEAK_DETECTOR = 1;
constexpr int32_t REMOTE_LINE = 3;

std::vector<int32_t> gItems;
std::unique_ptr<ExternalTriggerSources> gPeakDetectors;

// Writes the bytes (zeros beyond them) over the forbidden lists' items.
void StoreItems(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> area(gItems.size() * ForbResvPosLists::ITEM_SIZE, 0);
    std::copy(data, data + std::min(size, area.size()), area.begin());
    for (size_t item = 0; item < gItems.size(); ++item)
        Check(NVRAMHandler::instanceForCore()->write(gItems[item], area.data() + item * ForbResvPosLists::ITEM_SIZE,
                                                     ForbResvPosLists::ITEM_SIZE));
}

std::vector<std::string> LoadedLists()
{
    ForbResvPosLists lists(FC_ForbiddenReserved::FORBIDDEN);
    lists.setItems(gItems);
    lists.load();
    std::vector<std::string> lines = lists.queryLines("FRACCOL_FORBIDDEN", false, 0);
    lines.push_back(lists.readableText("lists"));
    return lines;
}

void ReadDeadVolumes(ExternalTriggerSources& sources, int32_t kind)
{
    sources.onInitReady(kind);
    Check(sources.deadVolumeCount() <= ExternalTriggerSources::TABLE_LIMIT);
    (void)sources.listExtTrSrcsDeadVol(kind, 0.5);
    (void)sources.deadVolumesText();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)MakeFuzzRoot("FractionCollectionStoresFuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Kept to the end of the run: its processes never stop. The dead-volume block is the core's first
    // allocation (handle 0), the items follow.
    static const NVRAMFuzzCore* core = new NVRAMFuzzCore("FracColStoresFuzz", 7, [](InitSignal&) {
        gPeakDetectors = std::make_unique<ExternalTriggerSources>();
        gPeakDetectors->onInitRegistration(PEAK_DETECTOR, 0, false);
        for (int32_t item = 1; item <= ITEM_COUNT; ++item)
            gItems.push_back(NVRAMHandler::instanceForCore()->allocate("Forb" + std::to_string(item),
                                                                        ForbResvPosLists::ITEM_SIZE, nullptr, 0));
    });
    if (size == 0 || size > 4096)
        return 0;
    const uint8_t selector = data[0] % 3;
    ++data;
    --size;
    core->Run([&] {
        if (selector == 0)
        {
            StoreItems(data, size);
            Check(LoadedLists() == LoadedLists());
        }
        else if (selector == 1)
        {
            // The records of the last input go first; the block then holds the input alone.
            (void)gPeakDetectors->deleteAllDeadVolumes(PEAK_DETECTOR);
            uint8_t block[ExternalTriggerSources::BLOCK_SIZE] = {};
            std::copy(data, data + std::min(size, sizeof block), block);
            Check(NVRAMHandler::instanceForCore()->write(0, block, sizeof block));
            ReadDeadVolumes(*gPeakDetectors, PEAK_DETECTOR);
        }
        else
        {
            CAVariant table;
            if (!table.FromJSON(std::string(reinterpret_cast<const char*>(data), size)))
                return;
            ExternalTriggerSources lines;
            lines.onInitRegistration(REMOTE_LINE, 0, true);
            for (CARegEntry* entry : CARegistry::Instance().GroupEntries("FracCol"))
                if (entry->GetKey() == "GpioDeadVol")
                    entry->SetForCore(table, CARegistry::CallerCoreName());
            ReadDeadVolumes(lines, REMOTE_LINE);
        }
    });
    return 0;
}
