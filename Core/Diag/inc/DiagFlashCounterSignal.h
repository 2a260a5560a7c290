#pragma once

#include <map>
#include <string>

#include "SigBase.h"

class FlashCntDesc;

// Rewrites the file of the FLASH counter totals from the counters, in name order. The counters are
// referred to, not owned: they live as long as the diagnosis process, which outlives its flash process.
// Sent by the diagnosis process to its block's flash process, which deletes it.
class DiagFlashCounterSignal : public SigBase
{
    TYPED_OBJECT(DiagFlashCounterSignal)

public:
    using Counters = std::map<std::string, FlashCntDesc*>;

    DiagFlashCounterSignal(const std::string& path = {}, Counters counters = {});
    ~DiagFlashCounterSignal() override;

    const std::string& getPath() const { return path; }
    const Counters& getCounters() const { return counters; }

private:
    std::string path;
    Counters counters;
};
