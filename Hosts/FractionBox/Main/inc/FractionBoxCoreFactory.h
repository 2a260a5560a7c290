#pragma once

#include <string>

#include "CoreFactory.h"

class FractionBoxMain;

// The core factory of the hosted fraction box (core type 6): its main process is FractionBoxMain; the
// core's configuration takes the box's models and family.
class FractionBoxCoreFactory : public CoreFactory
{
public:
    static constexpr int32_t CORE_TYPE = 6;

    FractionBoxCoreFactory();
    ~FractionBoxCoreFactory() override;

    void createMain(CoreBase* core, InitSignal* initSignal) override;
    // Ends the main process, without time limit, and deletes it.
    void destroyMain(CoreBase* core, DeInitSignal* deinitSignal) override;

private:
    FractionBoxMain* main = nullptr;
};

// A new factory; the caller owns it.
CoreFactory* createFractionBoxCoreFactory();
// Whether the model text is exactly "P5112K" or "P5106K".
bool isFractionBoxModel(const std::string& model);
// The product family of the box, "4740".
std::string getFractionBoxFamilyId();
