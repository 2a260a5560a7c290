#pragma once

#include <cstddef>
#include <cstdint>

#include "SigBase.h"

// One message of the analysis channel between the modules: type, value and extra. On the bus it is an
// 8-byte payload, big-endian: type (2 bytes), value (4), extra (2). Owned by one thread at a time.
class AnaChannelSignal : public SigBase
{
    TYPED_OBJECT(AnaChannelSignal)

public:
    static constexpr size_t PAYLOAD_SIZE = 8;

    AnaChannelSignal();
    AnaChannelSignal(uint16_t type, int32_t value, uint16_t extra);
    ~AnaChannelSignal() override;

    uint16_t getMessageType() const { return messageType; }
    int32_t getValue() const { return value; }
    uint16_t getExtra() const { return extra; }

    // Writes the 8-byte payload.
    void encode(uint8_t* payload) const;
    // Reads a payload of length bytes; false (fields unchanged) when it is shorter than 8 bytes.
    bool decode(const uint8_t* payload, size_t length);

private:
    uint16_t messageType = 0;
    int32_t value = 0;
    uint16_t extra = 0;
};

// A remote start/stop line event of the module (kinds 1 to 8: prepare, start, shutdown, no shutdown,
// ready, not ready, stop, start request), to or from the line's process.
class QTNCanSignal : public SigBase
{
    TYPED_OBJECT(QTNCanSignal)

public:
    explicit QTNCanSignal(int32_t kind = 0);
    ~QTNCanSignal() override;

    int32_t getKind() const { return kind; }

private:
    int32_t kind;
};
