#pragma once

#include <cstdint>
#include <memory>
#include <string>

class DiagBuffer;
class InitSignal;
class TagDataCmdSig;
class TagEventSig;

// The fraction tubing from the delay sensor to the fraction valve and its EEPROM tag "TUBING": when the
// tag handler reports the tag, the tubing reads its fields into the tubing record, puts the module's
// fixed tubing in their place, and reports the dead volume between sensor and valve to the block's
// fraction collection as its delay-sensor configuration. While no valid record is known the block's
// "TubingInvalid" condition stays set (trigger 568; 567 clears it). Every read and activation goes into
// the log "PTF_TUBING". A member of the module's automation device: used on the thread of the module main.
class PelkoFracTubing
{
public:
    static constexpr const char* TAG_NAME = "TUBING";
    static constexpr int32_t TRIGGER_TUBING_VALID = 567;
    static constexpr int32_t TRIGGER_TUBING_INVALID = 568;
    // The module's fixed tubing (µm and side of the sensor).
    static constexpr const char* FIXED_PRODUCTION_NUMBER = "P5120-60591";
    static constexpr int32_t FIXED_OUTLET_DIAMETER = 2500;
    static constexpr int32_t FIXED_INLET_DIAMETER = 1200;
    static constexpr uint32_t FIXED_SENSOR_DISTANCE = 59000;
    static constexpr int32_t FIXED_SENSOR_POSITION = 1;
    // The rest of the delay-sensor configuration.
    static constexpr double VALVE_TO_TIP = 40.0;
    static constexpr double CANCEL_ADVANCE = 0.8;
    static constexpr int32_t CAPABILITIES = 1;

    // No tag handler yet and an invalid record.
    PelkoFracTubing();
    ~PelkoFracTubing();
    PelkoFracTubing(const PelkoFracTubing&) = delete;
    PelkoFracTubing& operator=(const PelkoFracTubing&) = delete;

    // Takes the pids of "TagHandler" and "FractionCollectionProcess" and creates the log.
    void setup(const InitSignal& signal);
    void activateTubingTag();
    // Deactivates the tag and forgets the record.
    void deactivateTubingTag();
    // Empties the record and sets "TubingInvalid".
    void reset();
    void handleTagEvent(const TagEventSig& signal);
    void handleTagDataCmd(const TagDataCmdSig& signal);

    // One field of the tag each, logged and traced: true when it was read.
    bool ProductionNumber();
    bool InnerDia();
    // False too when the position read is neither 0 nor 1.
    bool Sensor();
    // Reports the dead volume of a valid record.
    void processTubingData();

    bool isValid() const { return innerDiametersValid != 0 && sensorDataValid != 0; }
    const std::string& getProductionNumber() const { return productionNumber; }
    // The dead volume (µl) of a tube of that length and inner diameter (µm).
    static double tubeVolume(uint32_t length, int32_t diameter);

private:
    void log(const std::string& field, int32_t reply, const std::string& info);
    // Logs and traces the read of operation; true on reply 0.
    bool noteRead(const char* field, const char* operation, int32_t reply, const std::string& info);

    std::unique_ptr<DiagBuffer> tubingLog;
    int32_t tagHandler = -1;
    int32_t collectionProcess = -1;
    std::string productionNumber;
    uint8_t innerDiametersValid = 0;
    int32_t outletInnerDiameter = 0;
    int32_t inletInnerDiameter = 0;
    uint8_t sensorDataValid = 0;
    uint32_t sensorDistance = 0;
    int32_t sensorPosition = 0;
};
