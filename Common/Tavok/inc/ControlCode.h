#pragma once

#include <cstdint>

// The command codes of the control messages. Every code not listed (0, 12, 13, 20 to 22, 25 to 164,
// 168 to 255) is unknown and is answered with ERROR, code ControlError::UNKNOWN_COMMAND.
namespace ControlCode
{
enum : uint8_t
{
    FIRST_MOD_DESC = 1,
    NEXT_MOD_DESC = 2,
    MOD_IDENTIFICATION = 3,
    FIRST_CU_DESC = 4,
    NEXT_CU_DESC = 5,
    SPECIFIC_CU_DESC = 6,
    DISCONNECT = 7,
    CONTROLLER = 8,
    OPEN = 9,
    CLOSE = 10,
    OPENSOCKETS = 11,
    ERROR = 14,
    EVENT = 15,
    HEARTBEAT = 16,
    VERSION = 17,
    FIRST_SLAVE_DESC = 18,
    NEXT_SLAVE_DESC = 19,
    OPENSOCKETS_EX = 23,
    OBFUSCATION = 24,
    NEW_HOST = 0xA5,
    REMOVED_CU = 0xA6,
    REMOVED_HOST = 0xA7,
};
} // namespace ControlCode

// The error codes that ERROR carries.
namespace ControlError
{
enum : uint16_t
{
    UNKNOWN_COMMAND = 2,
    WRONG_FORMAT = 3,
    UNKNOWN_CU = 5,
    LAST_CU = 6,
    NO_CU = 7,
    LAST_MODULE = 8,
    UNKNOWN_MODULE = 9,
    NO_SOCKET = 10,
    CU_REFUSED = 11,
    UNKNOWN_SOCKET = 12,
};
} // namespace ControlError

// The event numbers that EVENT carries.
namespace ControlEvent
{
enum : uint16_t
{
    WRONG_SOCKET = 3,
    CONFIG_CHANGE = 5,
};
} // namespace ControlEvent
