#pragma once

#include <cstdint>
#include <string>

class CoreBase;

// Makes a dynamic core object for a dynamic core manager; the caller owns it. serial is null for a
// dynamic core of the module itself. The two kinds of core object have their own interfaces derived
// from this one, and so their own slots. Called on the thread of the dynamic core manager.
class DynamicCoreMaker
{
public:
    virtual CoreBase* create(const std::string& coreName, int32_t coreType, const std::string& model,
                             const char* serial) = 0;

protected:
    ~DynamicCoreMaker() = default;
};
