#pragma once

#include "PushSignal.h"

// The push of an analysis: marked 888, it saves the whole context of the source.
class AnalysisPushSignal : public PushSignal
{
    TYPED_OBJECT(AnalysisPushSignal)

public:
    static constexpr int32_t MARKER = 888;

    AnalysisPushSignal();
    AnalysisPushSignal(const std::string& source, int32_t stamp);
    ~AnalysisPushSignal() override;
};
