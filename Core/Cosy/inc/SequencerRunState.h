#pragma once

#include <cstdint>

// What the sequencer reads of the calling block's run coordination: the current analysis stamp and
// the analysis-masters value (the start value of the analysis-phase counter when none is preset). The
// program installs it in ServiceSlot<SequencerRunState>; without one both read 0. Any thread may call it.
class SequencerRunState
{
public:
    virtual int32_t currentAnalysisStamp() = 0;
    virtual int32_t analysisMasters() = 0;

protected:
    ~SequencerRunState() = default;
};
