#pragma once

#include "CoreFactory.h"

// The module's core factories: the static core (type 2), the fraction-collector core and the sampler
// core (type 4). Each makes the main process of its core in createMain and deletes it, once it has
// ended, in destroyMain. The caller owns what the functions return.
CoreFactory* createStaticCoreFactory();
CoreFactory* createFracColCoreFactory();
CoreFactory* createSamplerCoreFactory();
// The factory of a hosted bus slave running its resident firmware (core type 5), for the resident model
// pattern "PxxxxK-R": its main process is the part "Resident".
CoreFactory* createResidentCoreFactory();
