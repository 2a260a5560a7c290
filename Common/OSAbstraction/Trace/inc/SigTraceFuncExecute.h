#pragma once

#include "SigBase.h"

#include <string>

// Carries a "call" command of the trace server to another process ("xcall"). The command runs when
// the signal is destroyed, that is in the process that frees it, so the function runs in that
// process's thread and block. Only the thread that holds it touches it: its maker until it is sent, then
// its receiver.
class SigTraceFuncExecute : public SigBase
{
    TYPED_OBJECT(SigTraceFuncExecute)

public:
    explicit SigTraceFuncExecute(const std::string& command);
    ~SigTraceFuncExecute() override;

    const std::string& getCommand() const { return mCommand; }

private:
    std::string mCommand;
};
