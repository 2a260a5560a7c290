#include "RFTagMessage.h"

#include "RFTagJobSig.h"
#include "TagBytes.h"

#include <algorithm>
#include <cstring>

std::vector<uint8_t> RFTagMessage::EncodeLong(const RFTagJobSig& job, uint16_t length, const uint8_t* data,
                                              size_t count, size_t areaBytes)
{
    // The message holds a data area of DATA_BYTES at most: a wider area asked for would leave the message
    // (and, near the size limit, wrap its length round to fewer bytes than the fields take).
    const size_t area = std::min(areaBytes, DATA_BYTES);
    std::vector<uint8_t> bytes(LONG_LENGTH + area, 0);
    const std::string& name = job.getTagName();
    std::memcpy(bytes.data(), name.data(), std::min(name.size(), NAME_BYTES));
    TagBytes::PutBigEndian(&bytes[10], static_cast<uint32_t>(job.getBlock()), 4);
    TagBytes::PutBigEndian(&bytes[ID_OFFSET], job.getId(), 4);
    bytes[18] = static_cast<uint8_t>(job.getAntenna());
    bytes[19] = static_cast<uint8_t>(job.getProtocolIndex());
    bytes[20] = static_cast<uint8_t>((job.getOption() != 0 ? FLAG_OPTION : 0) | (job.getNewId() != 0 ? FLAG_NEW_ID : 0) |
                                     (job.getVerify() != 0 ? FLAG_VERIFY : 0) | (job.getPresent() != 0 ? FLAG_PRESENT : 0));
    bytes[21] = static_cast<uint8_t>(job.getGain());
    bytes[22] = job.getPhase();
    bytes[23] = static_cast<uint8_t>(job.getAddress());
    TagBytes::PutBigEndian(&bytes[LENGTH_OFFSET], length, 2);
    if (data != nullptr)
        std::memcpy(bytes.data() + LONG_LENGTH, data, std::min(count, area));
    return bytes;
}

std::vector<uint8_t> RFTagMessage::EncodePoll(const RFTagJobSig& job)
{
    std::vector<uint8_t> bytes(SHORT_LENGTH, 0);
    TagBytes::PutBigEndian(&bytes[0], job.getId(), 4);
    bytes[4] = static_cast<uint8_t>(job.getAntenna());
    bytes[5] = static_cast<uint8_t>(job.getProtocolIndex());
    return bytes;
}

bool RFTagMessage::Decode(const uint8_t* bytes, size_t count, Request& request)
{
    if (count < LONG_LENGTH)
        return false;
    request.name.assign(bytes, std::find(bytes, bytes + NAME_BYTES, 0));
    request.block = static_cast<int32_t>(TagBytes::GetBigEndian(&bytes[10], 4));
    request.protocolIndex = bytes[19];
    request.address = bytes[23];
    request.length = static_cast<uint16_t>(TagBytes::GetBigEndian(&bytes[LENGTH_OFFSET], 2));
    return true;
}
