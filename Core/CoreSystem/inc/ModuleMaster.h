#pragma once

#include <string>

#include "CoreFactory.h"

class CoreManagement;

// The module master: what the module's firmware consists of. While the core management starts, it
// registers the simulated slave hosts this module may host, checks the board and registers the
// module's dynamic cores chosen by the module's model number.

// Version data of the module's firmware.
extern const char* const MODULE_DEFAULT_TYPE;
extern const char* const MODULE_REVISION;
extern const char* const MODULE_BUILD_NUMBER;
extern const char* const MODULE_BUILD_DATE;

// The create function of a simulated slave host of that type, installed by the host's library before
// the firmware starts (null: none).
void installSimulatedHost(const std::string& type, CoreFactoryFunction createFunction);

// Registers every simulated host whose create function is installed, in the module's order.
void registerSimulatedHosts(CoreManagement& coreManagement);
// Refuses a "Varneo" board, then registers the dynamic cores.
void checkBoardAndRegisterCores(CoreManagement& coreManagement);
// The dynamic cores of the module's model number; always true.
bool registerDynamicCores(CoreManagement& coreManagement);
void registerFracColCore(CoreManagement& coreManagement, const std::string& model);
void registerSamplerCore(CoreManagement& coreManagement, const std::string& model);

// The module type of the calling core: the stored type (default "P5103K"), then a "/TYPE" of the
// command line over it, so that a given type always wins.
void loadModuleType();

// Whether the first 6 characters of a model name the fraction-collector (or "P5104K") or the sampler
// (or "P5105K") core.
bool isFracColModel(const std::string& model);
bool isSamplerModel(const std::string& model);
// "4710".
std::string getFamilyId();
