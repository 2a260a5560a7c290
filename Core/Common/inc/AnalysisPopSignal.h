#pragma once

#include "PopSignal.h"

// The pop of an analysis: marked 999, it restores the whole context of the source.
class AnalysisPopSignal : public PopSignal
{
    TYPED_OBJECT(AnalysisPopSignal)

public:
    static constexpr int32_t MARKER = 999;

    AnalysisPopSignal();
    AnalysisPopSignal(const std::string& source, int32_t stamp);
    ~AnalysisPopSignal() override;
};
