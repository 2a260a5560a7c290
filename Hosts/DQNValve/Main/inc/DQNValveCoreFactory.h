#pragma once

#include <string>

#include "CoreFactory.h"

class DQNValveMain;

// The core factory of the hosted cluster valve (core type 7): its main process is DQNValveMain; the
// core's configuration takes the valve's model and family.
class DQNValveCoreFactory : public CoreFactory
{
public:
    static constexpr int32_t CORE_TYPE = 7;

    DQNValveCoreFactory();
    ~DQNValveCoreFactory() override;

    void createMain(CoreBase* core, InitSignal* initSignal) override;
    // Ends the main process, without time limit, and deletes it.
    void destroyMain(CoreBase* core, DeInitSignal* deinitSignal) override;

private:
    DQNValveMain* main = nullptr;
};

// A new factory; the caller owns it.
CoreFactory* createDQNValveCoreFactory();
// Whether the model text begins with the valve's model "P5101K".
bool isDQNValveModel(const std::string& model);
// The product family of the valve, "4730".
std::string getDQNValveFamilyId();
