#pragma once

#include <functional>
#include <string>

class AppProcess;

// What the module's master and its core mains need of the hardware, diagnosis, object-definition,
// robot, sampler and fraction-collector services, which are built on top of this library. Those
// libraries install their parts before the firmware starts. A part that is not installed is not done:
// the step says so in a forced trace line and nothing claims it happened. Installed before the firmware
// starts; then any thread may read them.
struct ModuleServices
{
    // The static core's FPGA driver and its simulated FPGA (with the robot's and the sampler's), and
    // their removal.
    std::function<void()> installFpga;
    std::function<void()> removeFpga;
    // The diagnosis ADC and PWM objects of the static main (PWM channel set-up and start included),
    // and their deletion.
    std::function<void()> createDiagnosis;
    std::function<void()> destroyDiagnosis;
    // The object definition factory process (started), the start-up step and one built-in plate
    // definition added to the module's object container.
    std::function<AppProcess*()> createObjectDefinitionFactory;
    std::function<void()> startObjectDefinitions;
    std::function<void(const std::string& plate)> addPlateDefinition;
    // The robot's default rack definitions.
    std::function<void()> registerDefaultRacks;
    // A fan setting for the fan handler.
    std::function<void(int fan, int value)> sendFanSetting;
    // The main processes of the sampler and of the fraction-collector core (not yet started).
    std::function<AppProcess*()> createSamplerMain;
    std::function<AppProcess*()> createFracColMain;
};

void setModuleServices(const ModuleServices& services);
const ModuleServices& getModuleServices();
// The forced trace line of a step whose service is not installed.
void traceServiceMissing(const char* step);
