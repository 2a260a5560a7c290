#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAVariant;
class RawDataPointVariant;
class RawDataVariantInfo;

// The raw-data description of one source that records of a block write to: a variant source whose
// structure is the member-key list of the record written last. A record writes its point through it;
// the description is announced again whenever the structure changes. Kept in its records' per-block
// table and used under that table's lock.
class FractionRecordSource
{
public:
    FractionRecordSource();
    ~FractionRecordSource();
    FractionRecordSource(FractionRecordSource&&) noexcept;
    FractionRecordSource& operator=(FractionRecordSource&&) noexcept;

    // The description for a point of value on sourceId; a copy of it to announce when the structure
    // changed, else null.
    std::unique_ptr<RawDataVariantInfo> describe(uint16_t sourceId, const CAVariant& value);
    // The announcement (when there is one) to target, then the point in a point signal forwarded to
    // target and sent to sendTo.
    static void send(std::unique_ptr<RawDataVariantInfo> announcement, std::unique_ptr<RawDataPointVariant> point,
                     int32_t target, int32_t sendTo);

private:
    std::unique_ptr<RawDataVariantInfo> info;
    std::vector<std::string> keys;
};
