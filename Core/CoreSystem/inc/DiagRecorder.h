#pragma once

#include <string>

// A diagnostic buffer as the static core fills it: each entry is the text made by the buffer's header.
// Called by the process that owns the buffer.
class DiagRecorder
{
public:
    virtual ~DiagRecorder() = default;
    virtual void enter(const std::string& entry) = 0;
};
