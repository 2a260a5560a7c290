#pragma once

#include <cstdint>

#include "RemoteFieldsSig.h"
#include "RemoteSig.h"
#include "RemoteWrapperSig.h"

// The fields of a count-volume event, shared by the plain signal and its wrapper twin. The peer modules that provide
// the service write and read them.
struct RemoteCountVolumeEventFields
{
    int8_t value1 = 0;
    int32_t value2 = 0;

    // The fields in this order, big endian.
    void serializeFields(int32_t mode, uint8_t*& cursor, uint32_t& remaining);
};

// A count-volume event as a plain remote signal, which travels whole. Only the process that holds the signal touches
// it.
class RemoteCountVolumeEventSig : public RemoteFieldsSig<RemoteSig, RemoteCountVolumeEventFields>
{
    TYPED_OBJECT(RemoteCountVolumeEventSig)

public:
    explicit RemoteCountVolumeEventSig(uint16_t socketId = 0, int8_t value1 = 0, int32_t value2 = 0);
};

// A count-volume event as the wrapper event of the service "CountVolume". Only the process that holds the signal
// touches it.
class RemoteCountVolumeEventWrapperSig : public RemoteFieldsSig<RemoteWrapperSig, RemoteCountVolumeEventFields>
{
    TYPED_OBJECT(RemoteCountVolumeEventWrapperSig)

public:
    explicit RemoteCountVolumeEventWrapperSig(uint16_t socketId = 0, int8_t value1 = 0, int32_t value2 = 0);
};
