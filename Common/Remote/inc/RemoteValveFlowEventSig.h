#pragma once

#include <cstdint>

#include "RemoteFieldsSig.h"
#include "RemoteSig.h"
#include "RemoteWrapperSig.h"

// The fields of a valve-flow event, shared by the plain signal and its wrapper twin. The peer modules that provide the
// service write and read them.
struct RemoteValveFlowEventFields
{
    int16_t value1 = 0;
    int16_t value2 = 0;
    int16_t value3 = 0;
    int16_t value4 = 0;
    int32_t value5 = 0;
    int32_t value6 = 0;

    // The fields in this order, big endian.
    void serializeFields(int32_t mode, uint8_t*& cursor, uint32_t& remaining);
};

// A valve-flow event as a plain remote signal, which travels whole. Only the process that holds the signal touches it.
class RemoteValveFlowEventSig : public RemoteFieldsSig<RemoteSig, RemoteValveFlowEventFields>
{
    TYPED_OBJECT(RemoteValveFlowEventSig)

public:
    explicit RemoteValveFlowEventSig(uint16_t socketId = 0, int16_t value1 = 0, int16_t value2 = 0, int16_t value3 = 0,
                                     int16_t value4 = 0, int32_t value5 = 0, int32_t value6 = 0);
};

// A valve-flow event as the wrapper event of the service "SwitchValve1". Only the process that holds the signal touches
// it.
class RemoteValveFlowEventWrapperSig : public RemoteFieldsSig<RemoteWrapperSig, RemoteValveFlowEventFields>
{
    TYPED_OBJECT(RemoteValveFlowEventWrapperSig)

public:
    explicit RemoteValveFlowEventWrapperSig(uint16_t socketId = 0, int16_t value1 = 0, int16_t value2 = 0,
                                            int16_t value3 = 0, int16_t value4 = 0, int32_t value5 = 0,
                                            int32_t value6 = 0);
};
