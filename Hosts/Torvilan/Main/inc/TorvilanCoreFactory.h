#pragma once

#include <string>

#include "CoreFactory.h"

class TorvilanMain;

// The core factory of the hosted solvent and valve module (core type 6): its main process is
// TorvilanMain; the core's configuration takes the module's models and family.
class TorvilanCoreFactory : public CoreFactory
{
public:
    static constexpr int32_t CORE_TYPE = 6;

    TorvilanCoreFactory();
    ~TorvilanCoreFactory() override;

    void createMain(CoreBase* core, InitSignal* initSignal) override;
    // Ends the main process, without time limit, and deletes it.
    void destroyMain(CoreBase* core, DeInitSignal* deinitSignal) override;

private:
    TorvilanMain* main = nullptr;
};

// A new factory; the caller owns it.
CoreFactory* createTorvilanCoreFactory();
// Whether the model text begins with the module's model "P5107K".
bool isTorvilanModel(const std::string& model);
// The product family of the simulated hosts, "4730".
std::string getTorvilanFamilyId();
