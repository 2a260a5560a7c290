#pragma once

#include "ConcurrentTransportAction.h"
#include "ZAxisNcbCmd.h"

// A client's command for the needle's Z axis: Cmd as the client built it, Result the copy that the
// concurrent transport turns into absolute positions and completes. Used by the thread that holds it.
class ConcurrTrnspAct_MoveToolNeedle : public ConcurrentTransportAction
{
    TYPED_OBJECT(ConcurrTrnspAct_MoveToolNeedle)

public:
    ConcurrTrnspAct_MoveToolNeedle();
    ConcurrTrnspAct_MoveToolNeedle(int32_t handle, const ZAxisNcbCmd& command);
    ~ConcurrTrnspAct_MoveToolNeedle() override;

    // The base text, then the command and the result.
    std::string printParams(const std::string& indent) override;

    ZAxisNcbCmd Cmd;
    ZAxisNcbCmd Result;
};
