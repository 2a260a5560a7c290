#pragma once

#include "AppProcess.h"

class DiagnosisService;

// The main process of the module's static core: it owns the diagnosis objects and the object
// definition factory, adds the built-in plate and rack definitions in INIT phase 2 and sets the fan in
// INIT phase 5. Its handlers run on its own process's thread; other threads only make, start and end it.
class PelkoStaticMain : public AppProcess
{
public:
    PelkoStaticMain();
    // Waits for the object definition factory to end and deletes it and the diagnosis objects.
    ~PelkoStaticMain() override;

    void sigHandler(SigBase* signal) override { handleSystemSignal(signal); }
    void DefaultInitHandler(InitSignal* signal) override;

private:
    AppProcess* objectDefinitionFactory;
    // The service that made the diagnosis objects, which deletes them again; null when none did.
    DiagnosisService* diagnosis;
};
