#pragma once

#include <string>

#include "CoreFactory.h"

class FennoMain;

// The core factory of the hosted column thermostat (core type 6) for one of its two models, "P5110K" or
// "P5111K": its main process is FennoMain; the core's configuration takes the thermostat's model check
// and family.
class FennoCoreFactory : public CoreFactory
{
public:
    static constexpr int32_t CORE_TYPE = 6;

    explicit FennoCoreFactory(const std::string& model);
    ~FennoCoreFactory() override;

    bool preInit(CoreBase* core) override;
    void createMain(CoreBase* core, InitSignal* initSignal) override;
    // Ends the main process, without time limit, and deletes it.
    void destroyMain(CoreBase* core, DeInitSignal* deinitSignal) override;

private:
    std::string model;
    FennoMain* main = nullptr;
};

// New factories of the two models; the caller owns them.
CoreFactory* createFennoCoreFactoryA();
CoreFactory* createFennoCoreFactoryB();
// Whether the model is one the module may host: only "P5110K" with the board option "FUME", else
// "P5110K" and "P5111K". Hosting "P5110K" where "P5111K" was stored asks for a cold start.
bool isFennoModel(const std::string& model);
// The product family of the thermostat, "4730".
std::string getFennoFamilyId();
