#pragma once

#include <string>

#include "CoreFactory.h"

class UniversalValveMain;

// The core factory of the hosted universal valve (core type 6): its main process is UniversalValveMain;
// the core's configuration takes the valve's model and family.
class UniversalValveCoreFactory : public CoreFactory
{
public:
    static constexpr int32_t CORE_TYPE = 6;

    UniversalValveCoreFactory();
    ~UniversalValveCoreFactory() override;

    void createMain(CoreBase* core, InitSignal* initSignal) override;
    // Ends the main process, without time limit, and deletes it.
    void destroyMain(CoreBase* core, DeInitSignal* deinitSignal) override;

private:
    UniversalValveMain* main = nullptr;
};

// A new factory; the caller owns it.
CoreFactory* createUniversalValveCoreFactory();
// Whether the model text begins with the valve's model "P5108K".
bool isUniversalValveModel(const std::string& model);
// The product family of the valve, "4730".
std::string getUniversalValveFamilyId();
