#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// Saves (PushSignal) or restores (PopSignal) the parameter context of an analysis at the parameter
// handler: the source of the home values, the analysis stamp and the parameter list ("*" for all).
// The parameter handler returns the signal when it is done. Owned by one thread at a time.
class ParameterContextSignal : public SigBase
{
    TYPED_OBJECT(ParameterContextSignal)

public:
    ParameterContextSignal();
    ParameterContextSignal(const std::string& source, uint16_t stamp, const std::string& list);
    ~ParameterContextSignal() override;

    const std::string& getSource() const { return source; }
    uint16_t getStamp() const { return stamp; }
    const std::string& getList() const { return list; }
    // The command unit the request is made for (0: none), to which the changes it makes are reported.
    int32_t getCuId() const { return cuId; }
    void setCuId(int32_t value) { cuId = value; }

private:
    std::string source;
    uint16_t stamp = 0;
    std::string list;
    int32_t cuId = 0;
};

class PushSignal : public ParameterContextSignal
{
    TYPED_OBJECT(PushSignal)

public:
    using ParameterContextSignal::ParameterContextSignal;
    ~PushSignal() override;
};

class PopSignal : public ParameterContextSignal
{
    TYPED_OBJECT(PopSignal)

public:
    using ParameterContextSignal::ParameterContextSignal;
    ~PopSignal() override;
};
