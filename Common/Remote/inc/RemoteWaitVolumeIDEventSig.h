#pragma once

#include <cstdint>

#include "RemoteFieldsSig.h"
#include "RemoteSig.h"
#include "RemoteWrapperSig.h"

// The fields of a wait-volume event with ids, shared by the plain signal and its wrapper twin. The peer modules that
// provide the service write and read them.
struct RemoteWaitVolumeIDEventFields
{
    int8_t value1 = 0;
    int32_t value2 = 0;
    int32_t value3 = 0;
    int32_t value4 = 0;
    int32_t value5 = 0;

    // The fields in this order, big endian.
    void serializeFields(int32_t mode, uint8_t*& cursor, uint32_t& remaining);
};

// A wait-volume event with ids as a plain remote signal, which travels whole. Only the process that holds the signal
// touches it.
class RemoteWaitVolumeIDEventSig : public RemoteFieldsSig<RemoteSig, RemoteWaitVolumeIDEventFields>
{
    TYPED_OBJECT(RemoteWaitVolumeIDEventSig)

public:
    explicit RemoteWaitVolumeIDEventSig(uint16_t socketId = 0, int8_t value1 = 0, int32_t value2 = 0,
                                        int32_t value3 = 0, int32_t value4 = 0, int32_t value5 = 0);
};

// A wait-volume event with ids as the wrapper event of the service "WaitVolumeId2". Only the process that holds the
// signal touches it.
class RemoteWaitVolumeIDEventWrapperSig : public RemoteFieldsSig<RemoteWrapperSig, RemoteWaitVolumeIDEventFields>
{
    TYPED_OBJECT(RemoteWaitVolumeIDEventWrapperSig)

public:
    explicit RemoteWaitVolumeIDEventWrapperSig(uint16_t socketId = 0, int8_t value1 = 0, int32_t value2 = 0,
                                               int32_t value3 = 0, int32_t value4 = 0, int32_t value5 = 0);
};
