#pragma once

#include "CompressBaseSignal.h"

// A request to the Parser to rebuild a command from the carried bytes; it comes back with the command
// set, or without one when the bytes could not be rebuilt.
class UncompressTotabSignal : public CompressBaseSignal
{
    TYPED_OBJECT(UncompressTotabSignal)

public:
    explicit UncompressTotabSignal(const std::string& bytes);
    ~UncompressTotabSignal() override;
};
