#pragma once

#include <memory>

class CosyManager;

// The sequencer processes of a block, created and started together by the core main and ended with the
// holder. It holds the manager "Cosy".
class CosyProcesses
{
public:
    CosyProcesses();
    ~CosyProcesses();
    CosyProcesses(const CosyProcesses&) = delete;
    CosyProcesses& operator=(const CosyProcesses&) = delete;

private:
    std::unique_ptr<CosyManager> manager;
};
