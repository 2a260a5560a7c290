#pragma once

#include <cstdint>
#include <memory>
#include <string>

class ReStoRecordBase;
class RingBufferAccess;
class RingBufferStructuring;
class SigPlain;

// Turns the area, segment and FAT position of a storage request into its start block on the medium,
// by the chosen ring-buffer structuring, and passes requests and replies through its access to the
// storage process. Owned by the result data process and used only on its thread.
class RingBufferManager
{
public:
    // Takes the structuring over; none panics "RingBufferManager::RingBufferManager".
    RingBufferManager(int32_t storagePid, std::unique_ptr<RingBufferStructuring> structuring,
                      const std::string& mediumName);
    virtual ~RingBufferManager();
    RingBufferManager(const RingBufferManager&) = delete;
    RingBufferManager& operator=(const RingBufferManager&) = delete;

    // The start block of a FAT (area FAT, entry not used) or of the data collection at the FAT position
    // entry of the segment; a segment or position outside the structuring panics and answers 0.
    int32_t CalculateRingBufferBlock(int32_t area, int16_t segment, int16_t entry) const;
    // Gives the request its start block and sends it.
    void SetRingBufferRequest(ReStoRecordBase* request);
    // The request that a reply of the storage process finishes (RingBufferAccess::GetRequestReply).
    ReStoRecordBase* GetRequestReply(const SigPlain& reply);
    void CancelRequestsOfSegment(int16_t segment);
    // The medium's name and the size in MiB of the blocks from the first up to, not including, the last.
    void GetMediumInfo(std::string& name, float& sizeInMiB) const;

    uint16_t GetDataCollectionSize() const;
    int16_t GetNumberOfSegments() const;
    int16_t GetDataCollectionsPerSegment() const;
    const RingBufferAccess& GetAccess() const { return *access; }

private:
    std::unique_ptr<RingBufferStructuring> structuring;
    std::string mediumName;
    std::unique_ptr<RingBufferAccess> access;
};
