#pragma once

#include "MotorLink.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CARegEntry;
class DiagCounter;
class FPGADriver;
class OLStepperMotorOpSeqDev;
class OLStepperTargetUpdate;

// One metering pump: its open-loop stepper motor device, the encoder position and status registers
// (0 when it has none; bit 15 of the status: the index was seen), its counter range and counts per
// turn, the raw-data sources, its persisted nominal volume per turn and type, ten calibration registers
// (volume per turn and speed, not persisted), the motor link with the current volume model, and the
// turbo dead-move setting. Used on the pumps device's thread; fill reads the registers in the
// acquisition tick.
class MeteringPump
{
public:
    static constexpr int CALIBRATION_REGISTERS = 10;
    static constexpr uint32_t INDEX_SEEN = 0x8000;
    static constexpr int32_t NO_SOURCE = -1;

    struct Config
    {
        int32_t motorId;
        const char* name;
        uint32_t motorBlock;
        uint32_t positionRegister;
        uint32_t statusRegister;
        int countsPerTurn;
        int indexToleranceDivisor;
        std::array<int32_t, 4> sources;
        CARegEntry* nominalEntry;
        CARegEntry* typeEntry;
    };

    MeteringPump(const Config& config, FPGADriver* fpga);
    ~MeteringPump();
    MeteringPump(const MeteringPump&) = delete;
    MeteringPump& operator=(const MeteringPump&) = delete;

    // The register's value (0 for a pump without it).
    int32_t readPosition() const;
    uint32_t readStatus() const;
    bool indexSeen() const { return (readStatus() & INDEX_SEEN) != 0; }
    // Where the motor stands: its encoder (steps without one).
    int32_t motorPosition() const;
    // The motor's counters both set to the position.
    void setMotorPosition(int32_t position);
    // floor(counts per turn x rpm / 60 + 0.5).
    int32_t countsPerSecond(double rpm) const;
    // Whether the counter can hold the volume at the volume per turn (with two turns of margin); in
    // double, so that no volume overflows.
    bool volumeFits(double volume, double volumePerTurn) const;
    bool requiresIndex() const;

    void setNominalVolumePerTurn(double value);
    // Precision pump only (false without a type entry).
    bool setVolumeModelType(int type);
    double nominalVolumePerTurn() const { return link.limits.VolumePerTurn_ul_nom; }

    void createDiagCounter();

    std::unique_ptr<OLStepperMotorOpSeqDev> motor;
    FPGADriver* fpga;
    std::string name;
    OLStepperTargetUpdate* moveControl;
    uint32_t positionRegister;
    uint32_t statusRegister;
    bool direction = true;
    int counterBits = 30;
    uint32_t counterMask = 0x3FFFFFFF;
    int countsPerTurn;
    int indexToleranceDivisor;
    std::array<int32_t, 4> sources;
    CARegEntry* nominalEntry;
    CARegEntry* typeEntry;
    std::unique_ptr<DiagCounter> diagCounter;
    std::array<double, CALIBRATION_REGISTERS> calibrationSpeed{};
    std::array<double, CALIBRATION_REGISTERS> calibrationVolumePerTurn{};
    MotorLink link;
    int32_t lastEncoderPosition = 0;
    int32_t lastEncoderStatus = 0;
    bool turbo = false;
    double turboSpeed = 0;
};
