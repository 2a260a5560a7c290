#pragma once

#include <cstdint>

class TavokSig;

// The end point inside the module of one socket that a controller opened: the base of every command
// unit. Its process (a CuProcess) creates one per socket, keeps it while the socket is pending or open,
// and hands it the protocol units of its socket. Runs on its process's thread only.
class CuBase
{
public:
    CuBase(uint32_t socketId, int32_t controllerId, int32_t tavokPid, uint16_t outBufferSize, uint16_t inBufferSize);
    virtual ~CuBase();
    CuBase(const CuBase&) = delete;
    CuBase& operator=(const CuBase&) = delete;

    // Takes a protocol unit of the socket; the unit owns the signal from then on.
    virtual void handle(TavokSig* signal) = 0;
    // The connection is established.
    virtual void onOpen();
    // The connection ends; the unit is deleted right after.
    virtual void onClose();

    uint32_t getSocketId() const { return socketId; }
    int32_t getControllerId() const { return controllerId; }
    int32_t getTavokPid() const { return tavokPid; }
    uint16_t getOutBufferSize() const { return outBufferSize; }
    uint16_t getInBufferSize() const { return inBufferSize; }

private:
    uint32_t socketId;
    int32_t controllerId;
    int32_t tavokPid;
    uint16_t outBufferSize;
    uint16_t inBufferSize;
};
