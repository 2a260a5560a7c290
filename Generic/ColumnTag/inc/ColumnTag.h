#pragma once

#include "ColumnTagData.h"

#include <cstdint>
#include <string>
#include <vector>

class DiagBuffer;
class TagEventSig;

// One column location of a column compartment: the data record of the column, read from the location's
// RF tag ("Col" and the location number) and written back on change, or, without a tag, kept in two
// non-volatile blocks. It counts injections, records the highest temperature seen and keeps the sealing
// state. Operations that need the tag answer the not-present code while none is present (readers still
// deliver the record).
//
// Threads: owned by the column tag handler, whose thread runs every operation; tag access is synchronous.
class ColumnTag
{
public:
    static constexpr int32_t RESULT_SEALING_REFUSED = 626;
    static constexpr int32_t PEAK_TEMPERATURE_WAIT_S = 600;
    // Triggers of the location's conditions: installed, tag present, tag not present (+ index).
    static constexpr int32_t TRIGGER_INSTALLED = 469;
    static constexpr int32_t TRIGGER_PRESENT = 477;
    static constexpr int32_t TRIGGER_NOT_PRESENT = 485;

    // The initial image of the tag of the location 0..7: 80 bytes.
    static std::vector<uint8_t> defaultTagImage(int32_t index);

    // index 0..7; tagEnabled 0: the tag is never activated; reappearanceWait in seconds.
    ColumnTag(int32_t index, int32_t tagEnabled, int16_t reappearanceWait);

    // Registers the RF tag with its initial image and allocates the non-volatile blocks.
    void registerTag(int32_t tagHandlerPid, int32_t antennaBase, int32_t gain, uint8_t phase);
    // Stores the numbers and reports the column installed.
    void setEventParameters(int32_t eventBase, int32_t dataChangedEvent, int32_t third, int32_t usageEvent);
    void setDiagBuffer(DiagBuffer* buffer) { diag = buffer; }
    // Restores the record from the non-volatile copy and, with the tag enabled, activates the tag; its
    // events go to ownerPid.
    void start(int32_t ownerPid);
    void unregisterTag();

    void handleTagEvent(const TagEventSig& event);
    // Once a second; answers whether the tag is present.
    bool tick();
    void countInjection();
    void reportTemperature(double degrees);
    int32_t setData(const ColumnTagData::Values& values);
    int32_t setDataText(const std::string& json, std::string& errorKey);
    std::string dataText() const { return data.dataText(present); }
    // normal: the command form, which may leave only the unsealed state.
    int32_t setSealing(int32_t value, bool normal);
    int32_t reset();
    int32_t clear();

    const ColumnTagData& record() const { return data; }
    // The result of a reading operation.
    int32_t readResult() const { return present ? ColumnTagData::RESULT_OK : notPresentCode; }
    bool isPresent() const { return present; }
    const std::string& getTagName() const { return tagName; }

private:
    int32_t readTag();
    void removeColumn();
    void restore();
    void clearNonVolatile();
    void writeNonVolatile(const ColumnTagData& record);
    int32_t commit();
    void writePeakTemperature();
    void entry(const char* text, int32_t value) const;
    void usage() const;
    void changed() const;

    int32_t index;
    int32_t number;
    int32_t tagEnabled;
    int32_t notPresentCode = 0;
    int32_t dataChangedEvent = 0;
    int32_t thirdValue = 0;
    int32_t usageEvent = 0;
    ColumnTagData data;
    ColumnTagData edit;
    int32_t tagHandlerPid = -1;
    std::string tagName;
    std::vector<uint8_t> image;
    int32_t dataHandle = -1;
    int32_t dynDataHandle = -1;
    bool present = false;
    int16_t reappearanceWait;
    int32_t reappearanceCountdown = 0;
    int32_t peakCountdown = 0;
    uint8_t highestTemperature = 0;
    DiagBuffer* diag = nullptr;
};
