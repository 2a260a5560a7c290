#include "CommandRefusal.h"

#include "ParsedCommand.h"
#include "TraceForced.h"

void RefuseCommand(ParsedCommand& command, int32_t replyCode, const std::string& stopText)
{
    TRACE_FORCE_STREAM(stopText);
    command.setReplyCode(replyCode);
    command.setAck(0);
}
