#pragma once

#include <cstdint>
#include <map>
#include <string>

// One connector mode: its name, who may drive the GPIO lines and the supply outputs in it, and the code
// that puts the connector hardware into it.
struct DQNModeEntry
{
    std::string name;
    bool gpioLocal;
    bool gpioRemote;
    bool voltageLocal;
    bool voltageRemote;
    int32_t hardwareCode;
};

// One device that can be attached to the connector.
struct DQNDeviceEntry
{
    std::string name;
    std::string model;
    int32_t hardwareCode;
    bool supply24V;
    bool noOvercurrentErrors;
    bool providesQtnLines;
};

// The device report: whether a device is attached, its model and the class it requires.
struct DQNDeviceReport
{
    bool present;
    std::string model;
    uint8_t requiredClass;
};

// The access pair of a service in a mode: the module itself may drive it; remote clients may connect.
struct DQNAccess
{
    bool localControl;
    bool remoteEnabled;
};

// The mode state of the connector: from the configured mode, the remote flag, the reported device and
// the module's class it computes the current mode and the recognised device.
class DQNMode
{
public:
    static constexpr int32_t MODE_GPIO = 0;
    static constexpr int32_t MODE_QTN = 1;
    static constexpr int32_t MODE_REMOTE = 2;
    static constexpr int32_t MODE_DEVICE = 3;
    static constexpr int32_t DEVICE_TEST = 0;
    static constexpr int32_t DEVICE_UNKNOWN = 3;

    // With the full table (local hardware) every device is known and the connector starts in QTN;
    // without it only the unknown device exists and it starts in GPIO.
    explicit DQNMode(bool fullTable);
    virtual ~DQNMode() = default;

    void setConfiguration(uint8_t configured);
    void setDevice(bool present, const std::string& model, uint8_t requiredClass);
    DQNDeviceReport getDevice() const { return {devicePresent, deviceModel, requiredClass}; }
    void setRemote(bool on);
    void setClass(uint8_t value) { moduleClass = value; }

    std::string currentName() const;
    int32_t hardwareCode() const;
    DQNAccess gpioAccess() const;
    DQNAccess voltageAccess() const;
    bool isDeviceMode() const { return mode == MODE_DEVICE; }
    bool isTestDevice() const { return isDeviceMode() && device == DEVICE_TEST; }
    bool isUnknownDevice() const { return isDeviceMode() && device == DEVICE_UNKNOWN; }
    bool supplies24V() const;
    bool noOvercurrentErrors() const;
    bool qtnLinesAvailable() const;
    bool isKnownModel(const std::string& model) const;
    bool isValidRequirement(const std::string& name) const;

private:
    void update();
    const DQNDeviceEntry& currentDevice() const { return devices.at(device); }

    int32_t mode;
    int32_t device = DEVICE_UNKNOWN;
    uint8_t configured;
    bool devicePresent = false;
    std::string deviceModel;
    uint8_t moduleClass = 0;
    uint8_t requiredClass = 0;
    bool remote = false;
    std::map<int32_t, DQNModeEntry> modes;
    std::map<int32_t, DQNDeviceEntry> devices;
};
