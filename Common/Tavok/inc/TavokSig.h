#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// One protocol unit inside the module: the 4-byte frame head in wire order (frame length, socket
// number; both big-endian), its socket id and controller id, and its data bytes. The unit is copied in
// and out piece by piece through one position over the frame image (head followed by data), so a
// transport can fill it as bytes arrive.
//
// Threads: owned by one process at a time (it moves with the signal).
class TavokSig : public SigBase
{
    TYPED_OBJECT(TavokSig)

public:
    // What the unit means to its receiver.
    enum Kind : int32_t
    {
        KIND_DATA = 0,
        KIND_DONE = 1,
        KIND_TRANSMIT_ERROR = 2,
        KIND_WRONG_SOCKET = 3,
    };

    static constexpr uint16_t HEAD_SIZE = 4;
    // Socket numbers with a fixed meaning.
    static constexpr uint16_t SOCKET_NONE = 0xFFFC;
    static constexpr uint16_t SOCKET_CONTROL_FORWARD = 0xFFFD;
    static constexpr uint16_t SOCKET_CONTROL_ROUTED = 0xFFFE;
    static constexpr uint16_t SOCKET_FLOW = 0xFFFF;
    static constexpr uint32_t SID_NONE = 0xFFFCFFFF;

    TavokSig();
    ~TavokSig() override;
    TavokSig(const TavokSig&) = delete;
    TavokSig& operator=(const TavokSig&) = delete;

    // Replaces the data (deleting the old array when owned) and writes length + 4 into the head.
    void setData(uint8_t* newData, uint16_t newLength, bool owns);
    // Hands the data array to the caller, who then owns it; the unit is left empty (frame length 4).
    void takeData(uint8_t*& outData, uint16_t& outLength);
    std::string dataAsString() const;

    // Prepares an empty signal for an incoming unit whose first two bytes are given; answers the
    // frame length. The head is written by copyToSignal.
    uint16_t beginReceive(const uint8_t firstTwo[2]);
    // Writes the next count bytes of the frame image; an overflow copies nothing and is traced.
    void copyToSignal(const uint8_t* source, uint16_t count);
    // Rewinds to the start of the frame image; answers the frame length.
    uint16_t beginTransmit();
    // Reads the next count bytes of the frame image; an overflow copies nothing and is traced.
    void copyFromSignal(uint8_t* destination, uint16_t count);

    void setSid(uint32_t sid);
    void setSocket(uint16_t socket);
    void setSource(uint8_t source);
    void setNode(uint8_t node);

    int32_t getKind() const { return kind; }
    void setKind(int32_t value) { kind = value; }
    uint32_t getSid() const { return sid; }
    uint8_t getSource() const { return static_cast<uint8_t>(sid & 0xFF); }
    uint8_t getNode() const { return static_cast<uint8_t>((sid >> 8) & 0xFF); }
    uint16_t getSocket() const { return static_cast<uint16_t>(sid >> 16); }
    int32_t getCid() const { return cid; }
    void setCid(int32_t value) { cid = value; }
    int32_t getErr() const { return err; }
    void setErr(int32_t value) { err = value; }
    const uint8_t* getData() const { return data; }
    uint8_t* getData() { return data; }
    uint16_t getLength() const { return length; }
    uint16_t getPosition() const { return position; }
    bool ownsData() const { return owns; }
    // The head in wire order.
    const uint8_t* getHead() const { return head; }
    // The head's frame length in host order.
    uint16_t getFrameLength() const;

    // Exclusive-or of every data byte with one fixed mask; twice restores the data. It keeps the units
    // of scrambled sockets in the form the peers expect; it is no protection of their content.
    void scrambleData();

private:
    uint16_t remaining() const;
    void freeData();

    int32_t kind = KIND_DATA;
    uint8_t head[HEAD_SIZE] = {0, 0, 0, 0};
    uint32_t sid = SID_NONE;
    int32_t cid = -1;
    uint8_t* data = nullptr;
    uint16_t length = 0;
    uint16_t position = 0;
    bool owns = true;
    int32_t err = 0;
};
