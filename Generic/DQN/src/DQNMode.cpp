/*
 * Chooses the connector's mode from three stored inputs and answers questions about it from lookup
 * tables. Each setter stores its input and calls update(), which ranks them: a present device wins
 * over remote control, and remote control over the configuration. The getters then read the row of
 * the resulting mode or, for several of them in device mode, the row of the matched device.
 */
#include "DQNMode.h"

#include "Assertion.h"

namespace
{
constexpr size_t MODE_COUNT = 4;

const std::pair<int32_t, DQNModeEntry> MODE_TABLE[] = {
    {DQNMode::MODE_GPIO, {"GPIO", true, true, true, true, 1}},
    {DQNMode::MODE_QTN, {"QTN", false, false, true, true, 2}},
    {DQNMode::MODE_REMOTE, {"Remote", false, true, true, true, 1}},
    {DQNMode::MODE_DEVICE, {"Device", false, false, false, false, 0}},
};

// The devices a module with local hardware knows, before the unknown device.
const std::pair<int32_t, DQNDeviceEntry> KNOWN_DEVICES[] = {
    {DQNMode::DEVICE_TEST, {"Test", "P5147K", 0, true, false, false}},
    {1, {"ClusterValve", "P5101K", 3, true, true, false}},
    {2, {"LeakExtension", "P5102K", 4, true, false, true}},
};

const DQNDeviceEntry UNKNOWN_DEVICE = {"Unknown", "", 0, false, false, false};
}  // namespace

DQNMode::DQNMode(bool fullTable)
    : mode(fullTable ? MODE_QTN : MODE_GPIO), configured(fullTable ? 1 : 0)
{
    for (const auto& [key, entry] : MODE_TABLE)
        modes.emplace(key, entry);
    if (fullTable)
    {
        for (const auto& [key, entry] : KNOWN_DEVICES)
            devices.emplace(key, entry);
    }
    devices.emplace(DEVICE_UNKNOWN, UNKNOWN_DEVICE);
    // A repeated key in the mode table would leave fewer than four entries, so the mismatch stops
    // the process here instead of failing in a later lookup.
    if (modes.size() != MODE_COUNT)
        PANIC("Not all modes registered!");
}

// The value must be 0 for GPIO or 1 for QTN; update() panics on any other as soon as neither a
// device nor remote control decides the mode.
void DQNMode::setConfiguration(uint8_t value)
{
    configured = value;
    update();
}

void DQNMode::setDevice(bool present, const std::string& model, uint8_t required)
{
    devicePresent = present;
    deviceModel = model;
    requiredClass = required;
    update();
}

void DQNMode::setRemote(bool on)
{
    remote = on;
    update();
}

void DQNMode::update()
{
    // Resetting first means that a removed, unmatched or refused device ends up as unknown rather
    // than keeping the previous match.
    device = DEVICE_UNKNOWN;
    if (devicePresent)
    {
        mode = MODE_DEVICE;
        for (const auto& [key, entry] : devices)
        {
            if (key == DEVICE_UNKNOWN)
                break;
            if (entry.model == deviceModel)
            {
                // The first matching model ends the search even if its class is refused. With
                // module class 1 and required class 2, P5101K stays unknown; the test device skips
                // this comparison.
                if (key == DEVICE_TEST || moduleClass >= requiredClass)
                    device = key;
                break;
            }
        }
    }
    else if (remote)
        mode = MODE_REMOTE;
    else if (configured == 0)
        mode = MODE_GPIO;
    else if (configured == 1)
        mode = MODE_QTN;
    else
        PANIC("Invalid DQN configuration!");
}

std::string DQNMode::currentName() const
{
    return isDeviceMode() ? currentDevice().name : modes.at(mode).name;
}

int32_t DQNMode::hardwareCode() const
{
    return isDeviceMode() ? currentDevice().hardwareCode : modes.at(mode).hardwareCode;
}

// In device mode this reads the shared device row, so the access flags do not depend on which
// device is attached.
DQNAccess DQNMode::gpioAccess() const
{
    const DQNModeEntry& entry = modes.at(mode);
    return {entry.gpioLocal, entry.gpioRemote};
}

DQNAccess DQNMode::voltageAccess() const
{
    const DQNModeEntry& entry = modes.at(mode);
    return {entry.voltageLocal, entry.voltageRemote};
}

bool DQNMode::supplies24V() const
{
    return isDeviceMode() && currentDevice().supply24V;
}

bool DQNMode::noOvercurrentErrors() const
{
    return isDeviceMode() && currentDevice().noOvercurrentErrors;
}

bool DQNMode::qtnLinesAvailable() const
{
    return isDeviceMode() ? currentDevice().providesQtnLines : mode == MODE_QTN;
}

// Looks at the model alone and ignores the class, which lets a caller tell an unsupported class
// from an unsupported device.
bool DQNMode::isKnownModel(const std::string& model) const
{
    for (const auto& [key, entry] : devices)
    {
        if (key == DEVICE_UNKNOWN)
            break;
        if (entry.model == model)
            return true;
    }
    return false;
}

// Accepts names that can be met: "Remote" or "LeakExtension" pass if listed, while the generic
// "Device" and the placeholder "Unknown" are refused.
bool DQNMode::isValidRequirement(const std::string& name) const
{
    for (int32_t key : {MODE_GPIO, MODE_QTN, MODE_REMOTE})
    {
        if (modes.at(key).name == name)
            return true;
    }
    for (const auto& [key, entry] : devices)
    {
        if (key == DEVICE_UNKNOWN)
            break;
        if (entry.name == name)
            return true;
    }
    return false;
}
