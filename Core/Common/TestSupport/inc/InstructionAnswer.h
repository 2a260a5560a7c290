#pragma once

#include "InstructionSignal.h"

#include <cstdio>
#include <string>

// The answer line of an instruction as a controller reads it: "RA" or "RE", the reply code in five digits
// and, after a blank, the reply text when there is one.
inline std::string AnswerLine(const InstructionSignal& answer)
{
    char head[16];
    std::snprintf(head, sizeof head, "%s %05d", answer.isAccepted() != 0 ? "RA" : "RE",
                  static_cast<int>(answer.getReplyCode()));
    return head + (answer.getReplyText().empty() ? "" : " " + answer.getReplyText());
}
