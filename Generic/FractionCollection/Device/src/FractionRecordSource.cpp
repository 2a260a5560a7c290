/*
 * Decides whether a record's layout must be announced and sends the announcement, if there is one,
 * ahead of the data point. describe remembers the last member names, so its result stays null
 * until they change.
 */
#include "FractionRecordSource.h"

#include "CAVariant.h"
#include "OSUtilSignal.h"
#include "RawDataPointInfoSignal.h"
#include "RawDataPointSignal.h"
#include "RawDataPointVariant.h"
#include "RawDataVariantInfo.h"

FractionRecordSource::FractionRecordSource() = default;
FractionRecordSource::~FractionRecordSource() = default;
FractionRecordSource::FractionRecordSource(FractionRecordSource&&) noexcept = default;
FractionRecordSource& FractionRecordSource::operator=(FractionRecordSource&&) noexcept = default;

std::unique_ptr<RawDataVariantInfo> FractionRecordSource::describe(uint16_t sourceId, const CAVariant& value)
{
    if (!info)
        info = std::make_unique<RawDataVariantInfo>(sourceId, Rational(1, 1), false);
    info->SetSourceNumber(sourceId);
    std::vector<std::string> structure;
    for (uint32_t index = 0; index < value.MemberCount(); ++index)
        structure.push_back(value.MemberKey(index));
    // Only the names and their order count: A,B followed by B,A is announced again, while new
    // values under A,B are not. A value without members matches the initial empty list.
    if (structure == keys)
        return nullptr;
    keys = std::move(structure);
    (void)info->UpdateLayout(value);
    return std::make_unique<RawDataVariantInfo>(*info);
}

void FractionRecordSource::send(std::unique_ptr<RawDataVariantInfo> announcement,
                                std::unique_ptr<RawDataPointVariant> point, int32_t target, int32_t sendTo)
{
    if (announcement)
    {
        // Goes out first, so that the layout precedes the point using it.
        auto* info = new RawDataPointInfoSignal();
        info->SetInfo(std::move(announcement));
        OSUtil::Send(info, target);
    }
    auto* signal = new RawDataPointSignal();
    signal->SetForwardPid(target);
    signal->AppendItem(std::move(point));
    OSUtil::Send(signal, sendTo);
}
