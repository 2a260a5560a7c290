#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SigBase.h"
#include "SigConsumer.h"

// Signal classes of the signal tests, with fixed numbers of their own below 1028.

// A signal with one field of every codec kind.
class SigTestPayload : public SigBase {
    TYPED_OBJECT(SigTestPayload)

public:
    static constexpr uint32_t CLASS_ID = 1001;

    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    uint16_t word = 0;
    int32_t number = 0;
    std::string text;
    bool flag = false;
};

// A signal that holds a signal field followed by a trailing word.
class SigTestHolder : public SigBase {
    TYPED_OBJECT(SigTestHolder)

public:
    static constexpr uint32_t CLASS_ID = 1002;

    SigTestHolder() = default;
    SigTestHolder(const SigTestHolder&) = delete;
    SigTestHolder& operator=(const SigTestHolder&) = delete;
    ~SigTestHolder() override;
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    SigBase* inner = nullptr;
    uint32_t trailer = 0;
};

// A signal class registered with a fixed number but without factory.
class SigTestNoFactory : public SigBase {
    TYPED_OBJECT(SigTestNoFactory)

public:
    static constexpr uint32_t CLASS_ID = 1003;
};

// A consumer that records what it was given.
class SigTestConsumer : public SigConsumer {
public:
    bool consume(SigBase* signal) override
    {
        consumed = signal;
        return true;
    }
    SigBase* consumed = nullptr;
};

// A signal that counts its destruction.
class SigTestProbe : public SigBase {
public:
    explicit SigTestProbe(int& destroyed) : mDestroyed(destroyed) {}
    ~SigTestProbe() override { ++mDestroyed; }

private:
    int& mDestroyed;
};

// Sets every field of payload: sender 0x01020304, addressee 5, the two consumers, FLAG_SYNCHRONOUS,
// sync waiter 6, word 0x1234, number -2, text "hi" and flag true.
void fillTestPayload(SigTestPayload& payload, SigConsumer* replyConsumer, SigConsumer* consumer);

// Appends word in big-endian order.
void appendWord(std::vector<uint8_t>& bytes, uint32_t word);
