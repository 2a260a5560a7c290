#pragma once

#include <cstdint>

#include "SigBase.h"

// A result unit's buffer on its way to the result data process and back: empty when the unit asks for
// the next record, holding the record when it comes back. Only the thread that holds it touches it; it
// frees a buffer it owns when it is deleted.
class SendResultDataSignal : public SigBase
{
    TYPED_OBJECT(SendResultDataSignal)

public:
    SendResultDataSignal();
    explicit SendResultDataSignal(int32_t cuId);
    ~SendResultDataSignal() override;
    SendResultDataSignal(const SendResultDataSignal&) = delete;
    SendResultDataSignal& operator=(const SendResultDataSignal&) = delete;

    // Frees an owned previous buffer and keeps the new one; a length above the capacity panics
    // "SendResultDataSignal::AttachMessage" and is cut to the capacity.
    void AttachMessage(uint8_t* buffer, uint16_t length, uint16_t capacity, bool owns);
    // Hands the buffer, its length, capacity and owns flag out and holds none.
    void TakeMessage(uint8_t*& buffer, uint16_t& length, uint16_t& capacity, bool& owns);

    uint16_t GetCapacity() const { return capacity; }
    uint16_t GetLength() const { return length; }
    const uint8_t* GetBuffer() const { return buffer; }
    int32_t GetCuId() const { return cuId; }
    void SetCuId(int32_t id) { cuId = id; }

private:
    void FreeOwnedBuffer();

    int32_t cuId = 0;
    bool owns = false;
    uint16_t capacity = 0;
    uint16_t length = 0;
    uint8_t* buffer = nullptr;
};
