#pragma once

#include <string>

#include "CoreFactory.h"

class YevMain;

// The core factory of the hosted interface box (core type 6): its main process is YevMain; the
// core's configuration takes the box's model and family.
class YevCoreFactory : public CoreFactory
{
public:
    static constexpr int32_t CORE_TYPE = 6;

    YevCoreFactory();
    ~YevCoreFactory() override;

    void createMain(CoreBase* core, InitSignal* initSignal) override;
    // Ends the main process, without time limit, and deletes it.
    void destroyMain(CoreBase* core, DeInitSignal* deinitSignal) override;

private:
    YevMain* main = nullptr;
};

// A new factory; the caller owns it.
CoreFactory* createYevCoreFactory();
// Whether the model text begins with the box's model "P5109K".
bool isYevModel(const std::string& model);
// The product family of the box, "4780".
std::string getYevFamilyId();
