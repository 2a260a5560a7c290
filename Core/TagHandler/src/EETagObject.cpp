#include "EETagObject.h"

#include "Assertion.h"
#include "EETagFormat.h"
#include "EETagTrace.h"
#include "EETagTypes.h"
#include "Trace.h"
#include "TraceRegistry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
// The trace facility's scope for warnings, registered before main.
const TraceScope* warningsScope()
{
    static const TraceScope* scope = TraceRegistry::instance().findScope("Warnings");
    return scope;
}
}  // namespace

EETagObject::EETagObject(int32_t block, const std::string& name, int32_t type, uint16_t channel, int32_t jobPid)
    : block(block),
      jobPid(jobPid),
      name(name),
      type(type),
      channel(channel),
      tagImage(static_cast<size_t>(EETagTypes::Of(type).size), 0xFF),
      requestImage(tagImage),
      changedBlocks(static_cast<size_t>(EETagTypes::Of(type).size / EETagTypes::Of(type).blockSize), 0),
      blockCount(EETagTypes::Of(type).size / EETagTypes::Of(type).blockSize)
{
}

int32_t EETagObject::GetKind() const { return EETagTypes::Of(type).kind; }
int32_t EETagObject::GetSize() const { return EETagTypes::Of(type).size; }
int32_t EETagObject::GetBlockSize() const { return EETagTypes::Of(type).blockSize; }

void EETagObject::RequestJob(int32_t job)
{
    if (job < JOB_WRITE || job > JOB_ACT)
        return;
    if (job == JOB_DEACT)
        ClearJob(JOB_ACT);
    pendingJobs = static_cast<uint8_t>(pendingJobs | 1u << job);
}

void EETagObject::ClearJob(int32_t job)
{
    if (job >= JOB_WRITE && job <= JOB_ACT)
        pendingJobs = static_cast<uint8_t>(pendingJobs & ~(1u << job));
}

bool EETagObject::IsPending(int32_t job) const { return job >= 0 && job < NO_JOB && (pendingJobs >> job & 1u) != 0; }

int32_t EETagObject::FirstPendingJob() const
{
    for (int32_t job = JOB_WRITE; job <= JOB_ACT; ++job)
        if (IsPending(job))
            return job;
    return NO_JOB;
}

void EETagObject::SetWriteData(uint8_t revision, const uint8_t* data, int32_t length)
{
    const int32_t blockSize = GetBlockSize();
    const int32_t userArea = GetSize() - blockSize;
    if (length > userArea)
    {
        if (warningsScope() != nullptr)
            TRACE_STREAM(*warningsScope(), 1, "WARNING: " << "EETagObject, user data exceeds available memory");
        length = userArea;
    }
    length = std::max(length, 0);
    if (blockSize < EETagFormat::HEADER_BYTES)
        PANIC("EETagObject, header exceeds block size");
    const auto bytes = static_cast<uint32_t>(length);
    EETagFormat::WriteHeader(requestImage.data(), blockSize, EETagFormat::Crc(data, bytes), revision, bytes);
    TRACE_STREAM(EETagTraceScope(), 2, "TagEeprom, copying new data to request buffer");
    if (length > 0)
        std::memcpy(requestImage.data() + blockSize, data, bytes);
}

void EETagObject::PrepareWrite()
{
    std::fill(changedBlocks.begin(), changedBlocks.end(), 0);
    const int32_t blockSize = GetBlockSize();
    const auto length = static_cast<int32_t>(EETagFormat::StoredLength(requestImage.data()));
    const int32_t count = std::min(blockCount, 1 + (length + blockSize - 1) / blockSize);
    TRACE_STREAM(EETagTraceScope(), 2, "TagEeprom, comparing blocks to write");
    for (int32_t i = 0; i < count; ++i)
    {
        const auto offset = static_cast<size_t>(i * blockSize);
        if (std::memcmp(requestImage.data() + offset, tagImage.data() + offset, static_cast<size_t>(blockSize)) == 0)
            continue;
        TRACE_STREAM(EETagTraceScope(), 2, "TagEeprom, block has changed: " << i);
        std::memcpy(tagImage.data() + offset, requestImage.data() + offset, static_cast<size_t>(blockSize));
        changedBlocks[static_cast<size_t>(i)] = 1;
    }
}

bool EETagObject::NextWriteBlock(int32_t& address, uint8_t*& data, int32_t& length)
{
    const auto changed = std::find(changedBlocks.begin(), changedBlocks.end(), 1);
    if (changed == changedBlocks.end())
    {
        TRACE_STREAM(EETagTraceScope(), 2, "TagEeprom, no more block to write");
        return false;
    }
    const auto index = static_cast<int32_t>(changed - changedBlocks.begin());
    TRACE_STREAM(EETagTraceScope(), 2, "TagEeprom, next block to write: " << index);
    *changed = 0;
    length = GetBlockSize();
    address = index * length;
    data = tagImage.data() + address;
    return true;
}

bool EETagObject::NextReadStep(int32_t& address, uint8_t*& data, int32_t& length)
{
    const int32_t blockSize = GetBlockSize();
    uint8_t* header = tagImage.data();
    if (readPhase == 0)
    {
        address = 0;
        data = header;
        length = blockSize;
        readPhase = 1;
        return true;
    }
    if (readPhase == 1)
    {
        TRACE_DATA(EETagTraceScope(), header, static_cast<uint32_t>(blockSize));
        const bool magic = EETagFormat::HasMagic(header);
        const uint32_t stored = EETagFormat::StoredLength(header);
        if (magic && stored != 0 && stored <= static_cast<uint32_t>(GetSize() - blockSize))
        {
            address = blockSize;
            data = header + blockSize;
            length = static_cast<int32_t>(stored);
            readPhase = 2;
            return true;
        }
        EETagFormat::ClearHeader(header, !magic);
        return false;
    }
    const uint32_t stored = EETagFormat::StoredLength(header);
    TRACE_DATA(EETagTraceScope(), header + blockSize, stored);
    const uint16_t computed = EETagFormat::Crc(header + blockSize, stored);
    if (computed != EETagFormat::StoredCrc(header))
    {
        TRACE_PRINTF(EETagTraceScope(), 1, "TagEeprom, crc error, read = %X, calculated = %X", EETagFormat::StoredCrc(header),
                     computed);
        EETagFormat::ClearHeader(header, false);
    }
    return false;
}

void EETagObject::GetReadResult(uint8_t& revision, uint8_t*& data, int32_t& capacity, int32_t& used) const
{
    const int32_t blockSize = GetBlockSize();
    revision = EETagFormat::StoredRevision(tagImage.data());
    capacity = GetSize() - blockSize;
    used = static_cast<int32_t>(EETagFormat::StoredLength(tagImage.data()));
    data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(capacity)));
    if (used != 0)
        std::memcpy(data, tagImage.data() + blockSize, static_cast<size_t>(capacity));
    else
        std::memset(data, 0xFF, static_cast<size_t>(capacity));
}

void EETagObject::ResetImages()
{
    std::fill(tagImage.begin(), tagImage.end(), 0xFF);
    std::fill(requestImage.begin(), requestImage.end(), 0xFF);
}

void EETagObject::SetInitData(std::unique_ptr<uint8_t[]> data, int32_t size)
{
    initData = std::move(data);
    initDataSize = initData != nullptr ? size : 0;
}
