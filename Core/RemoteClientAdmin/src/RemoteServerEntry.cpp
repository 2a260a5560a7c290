/*
 * Gives the name of a connection status, or its decimal number if it has none.
 */
#include "RemoteServerEntry.h"

std::string RemoteServerEntry::statusName(int32_t status)
{
    // Indexed by the status, so the order must follow the constants.
    static const char* const names[] = {"NOT_CONNECTED", "CONNECT_REQUESTED", "CONNECT_SIG_SENT", "CONNECTED"};
    if (status >= NOT_CONNECTED && status <= CONNECTED)
        return names[status];
    return std::to_string(status);
}
