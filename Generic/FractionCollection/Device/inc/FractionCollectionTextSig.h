#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// A shell command's request for a text of its block's fraction-collection device: sent synchronously
// to the fraction-collection process, which fills in the text on its own thread (the device has no
// lock) and returns the signal. Only the thread that holds it touches it.
class FractionCollectionTextSig : public SigBase
{
    TYPED_OBJECT(FractionCollectionTextSig)

public:
    enum Text : int32_t
    {
        CLUSTER,
        DEAD_VOLUMES,
        FORBIDDEN_POSITIONS,
        INTERNAL_POSITIONS,
        TRAY_CONFIGURATION,
        FRACTION_DATA_POINT,
        TRIGGER_LIST,
    };

    explicit FractionCollectionTextSig(Text text);
    ~FractionCollectionTextSig() override;

    Text getText() const { return text; }
    const std::string& getAnswer() const { return answer; }
    void setAnswer(const std::string& value) { answer = value; }

private:
    Text text;
    std::string answer;
};
