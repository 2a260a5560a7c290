#include "RFTagObject.h"

#include "Assertion.h"
#include "Checksum.h"
#include "OSUtilClock.h"
#include "RFTagJobSig.h"
#include "RFTagRandom.h"
#include "RFTagTrace.h"
#include "TagBytes.h"
#include "Trace.h"
#include "TraceForced.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <sstream>

namespace
{
constexpr int32_t ID_OFFSET = 0;
constexpr int32_t CRC_OFFSET = 4;
constexpr int32_t REVISION_OFFSET = 6;
constexpr int32_t LENGTH_OFFSET = 7;
constexpr int32_t FILLER_OFFSET = 11;
// The header up to the length field's end: id, CRC, revision and length.
constexpr int32_t HEADER_FIELDS = 11;

int32_t LowestProtocol(uint8_t mask)
{
    for (int32_t index = 0; index < RFTagObject::PROTOCOLS; ++index)
        if ((mask & (1u << index)) != 0)
            return index;
    return 0;
}

uint32_t LengthOf(const std::vector<uint8_t>& image) { return TagBytes::GetBigEndian(&image[LENGTH_OFFSET], 4); }

uint16_t UserCrc(const uint8_t* userData, uint32_t length) { return Crc16(userData, length, 0); }

std::string Hex4(uint16_t value)
{
    std::ostringstream text;
    text << std::uppercase << std::hex << std::setw(4) << std::setfill('0') << value;
    return text.str();
}
}  // namespace

int32_t RFTagObject::ImageSizeOf(int32_t protocolIndex)
{
    static const int32_t sizes[PROTOCOLS] = {96, 448, 224};
    return protocolIndex >= 0 && protocolIndex < PROTOCOLS ? sizes[protocolIndex] : 0;
}

RFTagObject::RFTagObject(int32_t block, const std::string& name, int32_t driverPid, int32_t antenna, uint8_t option,
                         int32_t backupSize, uint8_t protocolMask)
    : driverPid(driverPid), block(block), name(name), protocolIndex(LowestProtocol(protocolMask == 0 ? 3 : protocolMask)),
      antenna(antenna), option(option), backup(block, backupSize), protocolMask(protocolMask == 0 ? 3 : protocolMask)
{
    transponderImage.assign(static_cast<size_t>(ImageSizeOf(protocolIndex)), 0);
    requestImage = transponderImage;
    backup.Allocate(name);
}

RFTagObject::~RFTagObject() = default;

void RFTagObject::RequestJob(int32_t job)
{
    if (job < 0 || job >= RFTagJobSig::NO_JOB)
        return;
    if (job == RFTagJobSig::JOB_DEACT)
        ClearJob(RFTagJobSig::JOB_ACT);
    pendingJobs = static_cast<uint8_t>(pendingJobs | (1u << job));
}

void RFTagObject::ClearJob(int32_t job)
{
    if (job >= 0 && job < RFTagJobSig::NO_JOB)
        pendingJobs = static_cast<uint8_t>(pendingJobs & ~(1u << job));
}

void RFTagObject::ClearJobs() { pendingJobs = static_cast<uint8_t>(pendingJobs & (1u << RFTagJobSig::JOB_DEACT)); }

bool RFTagObject::IsPending(int32_t job) const
{
    return job >= 0 && job < RFTagJobSig::NO_JOB && (pendingJobs & (1u << job)) != 0;
}

int32_t RFTagObject::FirstPendingJob() const
{
    for (int32_t job = 0; job < RFTagJobSig::NO_JOB; ++job)
        if (IsPending(job))
            return job;
    return RFTagJobSig::NO_JOB;
}

void RFTagObject::StartRead()
{
    std::fill(transponderImage.begin(), transponderImage.end(), 0xFF);
    newIdPending = idChanged = restored = crcError = false;
    stable = true;
    readPhase = readTries = readOffset = 0;
}

void RFTagObject::firstPiece(int32_t& address, uint8_t*& data, int32_t& length)
{
    address = 0;
    data = transponderImage.data();
    length = PIECE_SIZE;
    readPhase = 1;
    readOffset = PIECE_SIZE;
}

bool RFTagObject::ReadStep(int32_t& address, uint8_t*& data, int32_t& length)
{
    if (readPhase == 0)
    {
        firstPiece(address, data, length);
        return true;
    }
    if (readPhase == 1)
    {
        const int64_t total = static_cast<int64_t>(LengthOf(transponderImage)) + HEADER_SIZE;
        if (ImageSize() > PIECE_SIZE && readOffset < total && total <= ImageSize())
        {
            address = readOffset / HEADER_SIZE;
            data = transponderImage.data() + readOffset;
            const auto rest = static_cast<int32_t>(std::min<int64_t>(total - readOffset, PIECE_SIZE));
            length = (rest + HEADER_SIZE - 1) / HEADER_SIZE * HEADER_SIZE;
            readOffset += length;
            if (readOffset >= total)
                readPhase = 2;
            return true;
        }
        return check(address, data, length);
    }
    if (readPhase == 2)
        return check(address, data, length);
    return false;
}

bool RFTagObject::check(int32_t& address, uint8_t*& data, int32_t& length)
{
    TRACE_DATA(RFTagTraceScope(), transponderImage.data(), static_cast<uint32_t>(std::min(readOffset, ImageSize())));
    if (readTries > 0)
    {
        if (transponderImage != requestImage)
        {
            TRACE_STREAM(RFTagTraceScope(), 1, "TagRfid, transponder not stable");
            stable = false;
            return false;
        }
    }
    else
        requestImage = transponderImage;
    const uint32_t used = LengthOf(transponderImage);
    bool more = false;
    if (used > static_cast<uint32_t>(Capacity()))
    {
        TRACE_STREAM(RFTagTraceScope(), 1, "TagRfid, size error" << ", available  = " << Capacity() << ", used = " << used);
        checkFailed(address, data, length, more);
        return more;
    }
    const uint16_t stored = static_cast<uint16_t>(TagBytes::GetBigEndian(&transponderImage[CRC_OFFSET], 2));
    const uint16_t computed = UserCrc(transponderImage.data() + HEADER_SIZE, used);
    if (stored != computed)
    {
        crcError = true;
        TRACE_STREAM(RFTagTraceScope(), 1, "TagRfid, crc error" << ", stored = 0x" << Hex4(stored) << ", calculated = 0x"
                                                               << Hex4(computed));
        checkFailed(address, data, length, more);
        return more;
    }
    const uint32_t dataId = TagBytes::GetBigEndian(&transponderImage[ID_OFFSET], 4);
    idChanged = dataId != transponderId;
    transponderId = dataId;
    if (dataId == 0)
        makeNewId();
    if (idChanged)
        backup.Clear();
    return false;
}

void RFTagObject::makeNewId()
{
    newId = RFTagRandom::NewId();
    newIdPending = true;
    idChanged = true;
}

void RFTagObject::checkFailed(int32_t& address, uint8_t*& data, int32_t& length, bool& more)
{
    ++readTries;
    if (readTries < MAX_TRIES)
    {
        TRACE_STREAM(RFTagTraceScope(), 1, "TagRfid, invalid data, reading tag again (" << readTries + 1 << ") ...");
        firstPiece(address, data, length);
        more = true;
        return;
    }
    if (RestoreFromBackup())
        TRACE_STREAM(RFTagTraceScope(), 1, "TagRfid, invalid data, restoring tag from backup");
    else
    {
        TRACE_STREAM(RFTagTraceScope(), 1, "TagRfid, invalid data, tag content ignored !!!");
        makeNewId();
        std::fill(transponderImage.begin() + CRC_OFFSET, transponderImage.begin() + FILLER_OFFSET, 0);
        std::fill(transponderImage.begin() + FILLER_OFFSET, transponderImage.end(), 0xAB);
        requestImage = transponderImage;
    }
    transponderId = TagBytes::GetBigEndian(&transponderImage[ID_OFFSET], 4);
    more = false;
}

void RFTagObject::GetReadResult(uint8_t& revision, uint8_t*& data, int32_t& capacity, int32_t& used) const
{
    revision = transponderImage[REVISION_OFFSET];
    capacity = Capacity();
    data = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(capacity), 1));
    used = static_cast<int32_t>(LengthOf(transponderImage));
    if (used != 0 && data != nullptr)
        std::memcpy(data, transponderImage.data() + HEADER_SIZE, static_cast<size_t>(capacity));
}

void RFTagObject::SetWriteData(uint8_t revision, const uint8_t* data, int32_t length)
{
    if (length > Capacity() || length < 0)
    {
        PANIC("RFTagObject, user data exceeds available memory");
        return;
    }
    TagBytes::PutBigEndian(&requestImage[ID_OFFSET], newIdPending ? newId : transponderId, 4);
    TagBytes::PutBigEndian(&requestImage[CRC_OFFSET], UserCrc(data, static_cast<uint32_t>(length)), 2);
    requestImage[REVISION_OFFSET] = revision;
    TagBytes::PutBigEndian(&requestImage[LENGTH_OFFSET], static_cast<uint32_t>(length), 4);
    std::fill(requestImage.begin() + FILLER_OFFSET, requestImage.begin() + HEADER_SIZE, 0xFF);
    if (length > 0)
        std::memcpy(requestImage.data() + HEADER_SIZE, data, static_cast<size_t>(length));
}

void RFTagObject::PrepareWrite()
{
    writeQueue.clear();
    // The request's length field may come from a restored backup: blocks beyond the image are none.
    const int64_t blocks = std::min<int64_t>(1 + (static_cast<int64_t>(LengthOf(requestImage)) + 15) / 16,
                                             ImageSize() / HEADER_SIZE);
    for (int32_t b = 0; b < blocks; ++b)
    {
        const auto begin = static_cast<ptrdiff_t>(b) * HEADER_SIZE;
        if (!std::equal(requestImage.begin() + begin, requestImage.begin() + begin + HEADER_SIZE,
                        transponderImage.begin() + begin))
        {
            std::copy_n(requestImage.begin() + begin, HEADER_SIZE, transponderImage.begin() + begin);
            writeQueue.push_back(b);
        }
    }
}

bool RFTagObject::NextWriteBlock(int32_t& address, uint8_t*& data, int32_t& length)
{
    if (writeQueue.empty())
    {
        if (newIdPending)
        {
            transponderId = newId;
            newIdPending = false;
        }
        return false;
    }
    const int32_t b = writeQueue.front();
    writeQueue.pop_front();
    address = b;
    data = transponderImage.data() + b * HEADER_SIZE;
    length = HEADER_SIZE;
    return true;
}

void RFTagObject::SetInitData(std::unique_ptr<uint8_t[]> data, int32_t length, int32_t index)
{
    initData = std::move(data);
    initDataLength = length;
    initDataProtocolIndex = index;
}

void RFTagObject::SetProtocolIndex(int32_t index)
{
    if (index < 0 || index >= PROTOCOLS)
        return;
    if (index != protocolIndex)
    {
        transponderImage.assign(static_cast<size_t>(ImageSizeOf(index)), 0);
        requestImage = transponderImage;
    }
    protocolIndex = index;
}

void RFTagObject::SetWait(uint32_t ms) { waitTime = OSUtil::GetMsTicks() + ms; }

uint32_t RFTagObject::WaitRemaining() const
{
    const auto left = static_cast<int32_t>(waitTime - OSUtil::GetMsTicks());
    return left > 0 ? static_cast<uint32_t>(left) : 0;
}

int32_t RFTagObject::Backup()
{
    backup.Stamp();
    if (backup.Size() == 0)
        return 0;
    uint8_t stored[HEADER_FIELDS] = {};
    if (!backup.Read(stored, HEADER_FIELDS))
        return -1;
    const uint32_t used = LengthOf(transponderImage);
    if (used == 0 || used + HEADER_SIZE > static_cast<uint32_t>(ImageSize()))
        return 0;
    const auto needed = static_cast<int32_t>(used) + HEADER_SIZE;
    if (needed > backup.Size())
    {
        TRACE_FORCE_STREAM("TagRfid, backup failed, tag = " << name << " (" << block << "), need " << needed
                                                             << " bytes, have " << backup.Size() << " bytes");
        return -1;
    }
    if (std::equal(stored, stored + HEADER_FIELDS, transponderImage.begin()))
        return 0;
    return backup.Write(transponderImage.data(), needed) ? 1 : -1;
}

bool RFTagObject::RestoreFromBackup()
{
    if (backup.Size() == 0 || backup.Size() > ImageSize() || LengthOf(transponderImage) == 0)
        return false;
    std::vector<uint8_t> copy(static_cast<size_t>(backup.Size()), 0);
    if (!backup.Read(copy.data(), backup.Size()) || copy.size() < HEADER_FIELDS ||
        !std::equal(copy.begin(), copy.begin() + 4, transponderImage.begin()))
        return false;
    // The length field comes from the backup: one that would take the CRC beyond the image or the
    // backup restores nothing.
    const uint32_t used = LengthOf(copy);
    if (used > static_cast<uint32_t>(Capacity()) || used + HEADER_SIZE > static_cast<uint32_t>(backup.Size()))
        return false;
    if (UserCrc(copy.data() + HEADER_SIZE, used) != TagBytes::GetBigEndian(&copy[CRC_OFFSET], 2))
        return false;
    std::copy(copy.begin(), copy.end(), requestImage.begin());
    restored = true;
    return true;
}

uint32_t RFTagObject::BackupAge() const
{
    if (backup.BackupTime() == 0)
        return 0;
    return static_cast<uint32_t>(OSUtil::GetTime()) - backup.BackupTime();
}
