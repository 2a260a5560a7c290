#pragma once

#include <string>

#include "CoreFactory.h"

class ActiveSplitterMain;

// The core factory of the hosted active splitter (core type 6): its main process is ActiveSplitterMain;
// the core's configuration takes the splitter's model and family.
class ActiveSplitterCoreFactory : public CoreFactory
{
public:
    static constexpr int32_t CORE_TYPE = 6;

    ActiveSplitterCoreFactory();
    ~ActiveSplitterCoreFactory() override;

    void createMain(CoreBase* core, InitSignal* initSignal) override;
    // Ends the main process, without time limit, and deletes it.
    void destroyMain(CoreBase* core, DeInitSignal* deinitSignal) override;

private:
    ActiveSplitterMain* main = nullptr;
};

// A new factory; the caller owns it.
CoreFactory* createActiveSplitterCoreFactory();
// Whether the model text begins with the splitter's model "P5113K".
bool isActiveSplitterModel(const std::string& model);
// The product family of the splitter, "4730".
std::string getActiveSplitterFamilyId();
