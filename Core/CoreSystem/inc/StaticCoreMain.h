#pragma once

#include <string>

#include "StaticCoreBase.h"

// The firmware's static core object: the shared static core base of the main firmware (core type 2).
// The static core manager makes it through the core-manager hooks, which this library installs before
// main. Made, driven and destroyed on the static core manager's thread.
class StaticCoreMain : public StaticCoreBase
{
public:
    static constexpr int32_t CORE_TYPE = 2;

    explicit StaticCoreMain(const std::string& coreName);
    ~StaticCoreMain() override;
};
