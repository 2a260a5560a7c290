#include "CoreFactory.h"

CoreFactory::CoreFactory(int32_t coreType) : coreType(coreType), mainProcess(nullptr) {}

CoreFactory::~CoreFactory() = default;

bool CoreFactory::preInit(CoreBase*)
{
    return false;
}

void CoreFactory::createMain(CoreBase*, InitSignal*) {}

void CoreFactory::postInit(CoreBase*, InitSignal*) {}

void CoreFactory::preDeinit(CoreBase*, DeInitSignal*) {}

void CoreFactory::destroyMain(CoreBase*, DeInitSignal*) {}
