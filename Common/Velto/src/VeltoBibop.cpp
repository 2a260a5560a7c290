#include "VeltoBibop.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Assertion.h"
#include "TextHelper.h"

namespace
{
std::atomic<VeltoBibop*> instance{nullptr};

const char REVISION[] = "A.08.15";
const char IDENTITY[] = "TYPE=P5126-66500,REV=A3522,SER=00038";
const char TYPE_MARKER[] = "TYPE=\"";
constexpr uint8_t ERASED = 0xFF;
constexpr uint32_t ADDRESS_BYTES = 4;

// The simulated memory byte at address: the identity block, erased memory everywhere else.
uint8_t MemoryByte(uint32_t address)
{
    if (address < VeltoBibop::IDENTITY_ADDRESS || address >= VeltoBibop::IDENTITY_ADDRESS + VeltoBibop::IDENTITY_SIZE)
        return ERASED;
    const uint32_t offset = address - VeltoBibop::IDENTITY_ADDRESS;
    return offset < sizeof IDENTITY - 1 ? static_cast<uint8_t>(IDENTITY[offset]) : ERASED;
}

void PutBigEndian(uint8_t* bytes, uint32_t value, uint32_t width)
{
    for (uint32_t i = 0; i < width; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
}

uint32_t GetBigEndian32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0] << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3]);
}
} // namespace

VeltoBibop::VeltoBibop(int32_t router) : routerPid(router)
{
    VeltoBibop* expected = nullptr;
    if (!instance.compare_exchange_strong(expected, this))
        PANIC("VeltoBibop: second instance");
}

VeltoBibop::~VeltoBibop()
{
    VeltoBibop* expected = this;
    instance.compare_exchange_strong(expected, nullptr);
}

VeltoBibop* VeltoBibop::getInstance()
{
    VeltoBibop* bibop = instance.load();
    if (bibop == nullptr)
        PANIC("getInstance: no such instance");
    return bibop;
}

bool VeltoBibop::transferMessage(uint8_t command, const uint8_t* request, uint32_t requestLength, uint8_t* answer,
                                 uint32_t* answerLength)
{
    *answerLength = 0;
    switch (command & 0xF0)
    {
    case REV:
        std::memcpy(answer, REVISION, sizeof REVISION - 1);
        *answerLength = sizeof REVISION - 1;
        return true;
    case ADR:
    case SIZE:
    case FLAGS:
    case JUMP:
        return true;
    case BEGIN:
    case SEG:
    case END:
        PutBigEndian(answer, 0, 2);
        *answerLength = 2;
        return true;
    case DUMP:
    {
        if (requestLength < ADDRESS_BYTES + 1)
            return false;
        const uint32_t address = GetBigEndian32(request);
        const uint32_t count = std::min<uint32_t>(request[ADDRESS_BYTES], MESSAGE_BYTES);
        for (uint32_t i = 0; i < count; ++i)
            answer[i] = MemoryByte(address + i);
        *answerLength = count;
        return true;
    }
    default:
        // RESTART included: the simulated boot loader does not answer it.
        PANIC("transferMessage: unknown command");
        return false;
    }
}

int VeltoBibop::plainExchange(uint8_t command, const uint8_t* request, uint32_t requestLength)
{
    uint8_t answer[MESSAGE_BYTES];
    uint32_t answerLength = 0;
    return transferMessage(command, request, requestLength, answer, &answerLength) ? RESULT_OK
                                                                                   : RESULT_EXCHANGE_FAILED;
}

int VeltoBibop::statusExchange(uint8_t command, const uint8_t* request, uint32_t requestLength)
{
    uint8_t answer[MESSAGE_BYTES];
    uint32_t answerLength = 0;
    if (!transferMessage(command, request, requestLength, answer, &answerLength) || answerLength < 2)
        return RESULT_EXCHANGE_FAILED;
    return answer[0] << 8 | answer[1];
}

int VeltoBibop::readRevision(std::string& revision)
{
    uint8_t answer[MESSAGE_BYTES];
    uint32_t answerLength = 0;
    if (!transferMessage(REV, nullptr, 0, answer, &answerLength))
        return RESULT_EXCHANGE_FAILED;
    revision.assign(reinterpret_cast<const char*>(answer), std::min(answerLength, MESSAGE_BYTES));
    return RESULT_OK;
}

int VeltoBibop::prepareDownload(uint32_t address, uint32_t size, bool firstFlag, bool secondFlag)
{
    uint8_t request[ADDRESS_BYTES];
    PutBigEndian(request, address, ADDRESS_BYTES);
    if (plainExchange(ADR, request, ADDRESS_BYTES) != RESULT_OK)
        return RESULT_EXCHANGE_FAILED;
    PutBigEndian(request, size, ADDRESS_BYTES);
    if (plainExchange(SIZE, request, ADDRESS_BYTES) != RESULT_OK)
        return RESULT_EXCHANGE_FAILED;
    PutBigEndian(request, (firstFlag ? 1u : 0u) | (secondFlag ? 2u : 0u), 2);
    if (plainExchange(FLAGS, request, 2) != RESULT_OK)
        return RESULT_EXCHANGE_FAILED;
    return statusExchange(BEGIN, nullptr, 0);
}

int VeltoBibop::sendImage(const uint8_t* image, uint32_t length)
{
    for (uint32_t sent = 0; sent < length;)
    {
        const uint32_t piece = std::min(MESSAGE_BYTES, length - sent);
        const int status = statusExchange(SEG, image + sent, piece);
        if (status != RESULT_OK)
            return status;
        sent += piece;
    }
    return RESULT_OK;
}

int VeltoBibop::endDownload()
{
    return statusExchange(END, nullptr, 0);
}

int VeltoBibop::startImage()
{
    const uint8_t request[1] = {0};
    return plainExchange(JUMP, request, 1);
}

int VeltoBibop::readMemory(uint8_t* buffer, uint32_t address, uint32_t length)
{
    while (length > 0)
    {
        uint8_t request[ADDRESS_BYTES + 1];
        PutBigEndian(request, address, ADDRESS_BYTES);
        request[ADDRESS_BYTES] = static_cast<uint8_t>(std::min(MESSAGE_BYTES, length));
        uint8_t answer[MESSAGE_BYTES];
        uint32_t answerLength = 0;
        // An empty answer would never advance.
        if (!transferMessage(DUMP, request, sizeof request, answer, &answerLength) || answerLength == 0)
            return RESULT_EXCHANGE_FAILED;
        answerLength = std::min(answerLength, length);
        std::memcpy(buffer, answer, answerLength);
        buffer += answerLength;
        address += answerLength;
        length -= answerLength;
    }
    return RESULT_OK;
}

int VeltoBibop::readIdentity(std::string& identity)
{
    uint8_t block[IDENTITY_SIZE];
    const int result = readMemory(block, IDENTITY_ADDRESS, IDENTITY_SIZE);
    if (result != RESULT_OK)
        return result;
    const uint8_t* end = std::find(block, block + IDENTITY_SIZE, ERASED);
    identity.assign(reinterpret_cast<const char*>(block), static_cast<size_t>(end - block));
    return RESULT_OK;
}

int VeltoBibop::readType(std::string& type)
{
    std::string identity;
    const int result = readIdentity(identity);
    if (result != RESULT_OK)
        return result;
    identity = ToUpper(identity);
    const size_t marker = identity.find(TYPE_MARKER);
    if (marker == std::string::npos)
        return RESULT_NO_TYPE;
    const size_t start = marker + sizeof TYPE_MARKER - 1;
    const size_t end = identity.find('-', start);
    type = identity.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return RESULT_OK;
}
