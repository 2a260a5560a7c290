#pragma once

#include "PushSignal.h"

// Restores the parameter context that a PushSignal of the same source saved, with the same fields.
// Owned by one thread at a time.
class PopSignal : public PushSignal
{
    TYPED_OBJECT(PopSignal)

public:
    PopSignal();
    PopSignal(const std::string& source, int32_t stamp, const std::string& list);
    ~PopSignal() override;

protected:
    PopSignal(const std::string& source, int32_t stamp, const std::string& list, int32_t marker);
};
