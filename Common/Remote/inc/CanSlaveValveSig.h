#pragma once

#include <cstdint>

#include "RemoteFieldsSig.h"
#include "RemoteSig.h"
#include "RemoteWrapperSig.h"

// The fields and operations that the command and the event of the service "CanSlaveValve" share: a
// code and its parameter.
class CanSlaveValveFields
{
public:
    CanSlaveValveFields(uint16_t code, int32_t parameter) : code(code), parameter(parameter) {}

    uint16_t getCode() const { return code; }
    void setCode(uint16_t value) { code = value; }
    int32_t getParameter() const { return parameter; }
    void setParameter(int32_t value) { parameter = value; }

protected:
    // code (2 bytes), parameter (4 bytes).
    void serializeFields(int32_t mode, uint8_t*& cursor, uint32_t& remaining);

private:
    uint16_t code;
    int32_t parameter;
};

// A command to a valve on a CAN slave. Only the process that holds the signal touches it.
class CanSlaveValveCommandSig : public RemoteFieldsSig<RemoteWrapperSig, CanSlaveValveFields>
{
    TYPED_OBJECT(CanSlaveValveCommandSig)

public:
    enum Command : uint16_t
    {
        RS_CS_VALVE_INIT = 0,
        RS_CS_VALVE_POS = 1,  // parameter: the position to switch to
        RS_CS_VALVE_CLEAR_ERROR = 2,
    };

    CanSlaveValveCommandSig();
    CanSlaveValveCommandSig(uint16_t socketId, uint16_t code, int32_t parameter);
};

// An event of a valve on a CAN slave. Only the process that holds the signal touches it.
class CanSlaveValveEventSig : public RemoteFieldsSig<RemoteWrapperSig, CanSlaveValveFields>
{
    TYPED_OBJECT(CanSlaveValveEventSig)

public:
    enum Event : uint16_t
    {
        RS_CS_VALVE_SWITCHED_FAILED = 1,
        RS_CS_VALVE_POS_DONE = 2,
        RS_CS_VALVE_ACT_POS = 3,  // parameter: the actual position
        RS_CS_VALVE_STATE = 4,    // parameter: one of the states below
    };
    enum State : int32_t
    {
        RS_CS_VALVE_STATE_READY = 0,
        RS_CS_VALVE_STATE_RUNNING = 1,
        RS_CS_VALVE_STATE_NOT_READY = 2,
        RS_CS_VALVE_STATE_ERROR = 3,
    };

    CanSlaveValveEventSig();
    CanSlaveValveEventSig(uint16_t socketId, uint16_t code, int32_t parameter);
};
