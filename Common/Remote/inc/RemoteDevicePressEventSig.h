#pragma once

#include <cstdint>
#include <string>

#include "RemoteFieldsSig.h"
#include "RemoteSig.h"
#include "RemoteWrapperSig.h"

// The fields of a device-pressure event with the name of its device, shared by the plain signal and its wrapper twin.
// The peer modules that provide the service write and read them.
struct RemoteDevicePressEventFields
{
    uint32_t value1 = 0;
    uint32_t value2 = 0;
    std::string deviceName;

    // The fields in this order, big endian.
    void serializeFields(int32_t mode, uint8_t*& cursor, uint32_t& remaining);
};

// A device-pressure event with the name of its device as a plain remote signal, which travels whole. Only the process
// that holds the signal touches it.
class RemoteDevicePressEventSig : public RemoteFieldsSig<RemoteSig, RemoteDevicePressEventFields>
{
    TYPED_OBJECT(RemoteDevicePressEventSig)

public:
    explicit RemoteDevicePressEventSig(uint16_t socketId = 0, uint32_t value1 = 0, uint32_t value2 = 0,
                                       const std::string& deviceName = std::string());
};

// A device-pressure event with the name of its device as the wrapper event of the service "DevicePressLim". Only the
// process that holds the signal touches it.
class RemoteDevicePressEventWrapperSig : public RemoteFieldsSig<RemoteWrapperSig, RemoteDevicePressEventFields>
{
    TYPED_OBJECT(RemoteDevicePressEventWrapperSig)

public:
    explicit RemoteDevicePressEventWrapperSig(uint16_t socketId = 0, uint32_t value1 = 0, uint32_t value2 = 0,
                                              const std::string& deviceName = std::string());
};
