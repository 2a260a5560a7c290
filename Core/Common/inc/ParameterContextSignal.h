#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// The parameter context of one analysis, as a push or a pop carries it to the parameter handler: the
// process it is for, the analysis stamp and the parameter list. The handler returns the signal to its
// sender when it is done.
class ParameterContextSignal : public SigBase
{
    TYPED_OBJECT(ParameterContextSignal)

public:
    ParameterContextSignal(int32_t source, uint16_t analysisStamp, const std::string& parameters);
    ~ParameterContextSignal() override;

    int32_t getSource() const { return source; }
    uint16_t getAnalysisStamp() const { return analysisStamp; }
    const std::string& getParameters() const { return parameters; }

private:
    int32_t source;
    uint16_t analysisStamp;
    std::string parameters;
};

// Pushes the parameter context of an analysis.
class PushSignal : public ParameterContextSignal
{
    TYPED_OBJECT(PushSignal)

public:
    using ParameterContextSignal::ParameterContextSignal;
};

// Pops the parameter context of an analysis.
class PopSignal : public ParameterContextSignal
{
    TYPED_OBJECT(PopSignal)

public:
    using ParameterContextSignal::ParameterContextSignal;
};
