#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class AppProcess;
class VeltoMain;

// A diagnostic buffer as the static core fills it: each entry is the text made by the buffer's header.
// Called by the processes of the static core.
class DiagRecorder
{
public:
    virtual ~DiagRecorder() = default;
    virtual void enter(const std::string& entry) = 0;
};

// What the static core needs of services that are built on top of this library: the bus main, the
// CAN-slave administration, diagnostic buffers and the host dialog's id text. The library that builds a service installs
// its maker before the static core is built. A service whose maker is missing does not exist: the
// static core skips it and everything that would use it. Installed before the static core is built; then
// any thread may read them.
struct StaticCoreHooks
{
    // The bus main of the program, made in INIT phase 1; the static core owns it.
    std::function<VeltoMain*()> createVeltoMain;
    // The CAN-slave administration process (not yet started); it registers as "CanSlaveAdmin".
    std::function<AppProcess*()> createCanSlaveAdministrator;
    // A diagnostic buffer: name, header text, storage kind (2 FLASH) and its three size parameters.
    std::function<std::unique_ptr<DiagRecorder>(const std::string& name, const std::string& header, int storage,
                                                int size1, int size2, int size3)>
        createDiagBuffer;
    // Hands the module's id text to the host dialog.
    std::function<void(const std::string& idText)> handIdTextToHost;
};

// Replaces the installed hooks.
void setStaticCoreHooks(const StaticCoreHooks& hooks);
const StaticCoreHooks& getStaticCoreHooks();
