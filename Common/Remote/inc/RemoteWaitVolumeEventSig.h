#pragma once

#include <cstdint>

#include "RemoteSig.h"
#include "RemoteWrapperSig.h"

// The fields of a wait-volume event, shared by the plain signal and its wrapper twin. The peer modules
// that provide the service write and read them.
struct RemoteWaitVolumeEventFields
{
    int8_t value1 = 0;
    int32_t value2 = 0;
    int32_t value3 = 0;
};

// A wait-volume event as a plain remote signal, which travels whole. Only the process that holds the
// signal touches it.
class RemoteWaitVolumeEventSig : public RemoteSig, public RemoteWaitVolumeEventFields
{
    TYPED_OBJECT(RemoteWaitVolumeEventSig)

public:
    explicit RemoteWaitVolumeEventSig(uint16_t socketId = 0, int8_t value1 = 0, int32_t value2 = 0, int32_t value3 = 0);

    // The RemoteSig part, then value1 (1 byte), value2 and value3 (4 bytes each).
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
};

// A wait-volume event as the wrapper event of the service "WaitVolume". Unlike its plain twin it holds
// one more byte, carried second. Only the process that holds the signal touches it.
class RemoteWaitVolumeEventWrapperSig : public RemoteWrapperSig, public RemoteWaitVolumeEventFields
{
    TYPED_OBJECT(RemoteWaitVolumeEventWrapperSig)

public:
    explicit RemoteWaitVolumeEventWrapperSig(uint16_t socketId = 0, int8_t value1 = 0, int32_t value2 = 0,
                                             int32_t value3 = 0);

    // value1, extraByte (1 byte each), value2, value3 (4 bytes each).
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    int8_t extraByte = 32;
};
