#pragma once

class AppProcess;

// Makes one process of a higher subsystem, not yet started; the caller owns it. Each process has its
// own interface derived from this one, and so its own slot. Called on the thread of the manager of the
// core that the process belongs to.
class ProcessMaker
{
public:
    virtual AppProcess* create() = 0;

protected:
    ~ProcessMaker() = default;
};
