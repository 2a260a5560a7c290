/*
 * Keeps one column's record in step with two stores: the RF tag while present is set, and two
 * non-volatile blocks while it is not. Registration has to come before start, which restores the
 * stored record and activates the tag; from then on tag events set or clear present, and tick
 * drives one countdown for a vanished tag and one that spaces the writes of the peak temperature.
 * A change is prepared apart from data, written to the store in force, and taken over into data
 * only once the tag has accepted it. Counting, temperature, sealing, reset, clear and commit all
 * follow that order and report through the diagnostic buffer and events.
 */
#include "ColumnTag.h"

#include "CoreConfiguration.h"
#include "DiagBuffer.h"
#include "EventController.h"
#include "NVRAMHandler.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "RFTagHandler.h"
#include "TagAccess.h"
#include "TagClientRegistrationSig.h"
#include "TagEventSig.h"
#include "Trace.h"
#include "TraceScope.h"

#include <cstring>
#include <functional>

namespace
{
TraceScope scope("ColumnTag");

constexpr int32_t MEMORY_SIZE = 184;
constexpr uint8_t PROTOCOL = 3;
constexpr int32_t TAG_TYPE = 1;
// Decides in hostedCore how the tag is registered, and whether unregisterTag takes it out again at
// all.
constexpr int32_t HOSTED_CORE_TYPE = 6;
// The tag has no such field. readTag passes over this result, while each other error ends the
// read.
constexpr int32_t RESULT_NO_FIELD = 613;

bool hostedCore()
{
    // Exists is asked first, so Current is dereferenced only when there is a configuration.
    return CoreConfiguration::Exists() && CoreConfiguration::Current()->GetType() == HOSTED_CORE_TYPE;
}

// Appends one field of the tag's stream: key, type, size, values most significant byte first.
void appendField(std::vector<uint8_t>& image, const char* key, uint8_t type, size_t width,
                 std::initializer_list<uint32_t> values)
{
    image.push_back(static_cast<uint8_t>(key[0]));
    image.push_back(static_cast<uint8_t>(key[1]));
    image.push_back(type);
    // The size counts bytes, not values: the four 2-byte values of GM give 8. It is a single byte,
    // so the values of one field may take no more than 255 bytes.
    image.push_back(static_cast<uint8_t>(width * values.size()));
    // The inner loop runs from the highest byte down to byte 0: 4600 with width 2 becomes 0x11,
    // 0xF8.
    for (const uint32_t value : values)
        for (size_t i = width; i-- > 0;)
            image.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Uses the same layout as appendField, with the characters as they are and no terminating zero;
// the one-byte size limits a text to 255 bytes.
void appendText(std::vector<uint8_t>& image, const char* key, const std::string& text)
{
    image.push_back(static_cast<uint8_t>(key[0]));
    image.push_back(static_cast<uint8_t>(key[1]));
    image.push_back(static_cast<uint8_t>(TagAccess::TYPE_STRING));
    image.push_back(static_cast<uint8_t>(text.size()));
    image.insert(image.end(), text.begin(), text.end());
}

// A text field: 613 leaves it empty.
int32_t getText(int32_t pid, const std::string& tag, const char* key, std::string& field, size_t width)
{
    std::string value;
    const int32_t result = TagAccess::GetFieldString(pid, tag, key, value);
    // The field is touched only on success, and a longer text is cut to the width its non-volatile
    // image can hold.
    if (result == TagAccess::RESULT_OK)
        field = value.substr(0, width);
    return result;
}

// Up to count values of an array field; only those delivered are taken.
template <class T, size_t N>
int32_t getArray(int32_t pid, const std::string& tag, const char* key, T (&values)[N], uint32_t& count)
{
    // The count goes in as the capacity of the array; after the call it says how many values the
    // callers may copy.
    count = N;
    return TagAccess::GetArray<T>(pid, tag, key, count, values);
}
}  // namespace

// Builds the content handed to the tag handler as initial data in registerTag. The serial number
// follows the position: index 0 gives "1", index 7 gives "8".
std::vector<uint8_t> ColumnTag::defaultTagImage(int32_t index)
{
    std::vector<uint8_t> image;
    appendText(image, "PN", "1");
    appendText(image, "SN", std::to_string(index + 1));
    appendText(image, "BN", "1");
    appendText(image, "DS", "C8");
    appendText(image, "CM", "ok!");
    // The values are in stored scale and in the order readTag expects; dataText shows them as LEN
    // 100, DIA 4.6, PTSZ 5 and VVOL 1.16.
    appendField(image, "GM", TagAccess::TYPE_U16, 2, {100, 4600, 50, 1160});
    // The highest pH stands before the lowest: 85 and 50 mean 8.5 and 5.0. The first value is in
    // tens, so 120 is shown as MPRS 1200.
    appendField(image, "MX", TagAccess::TYPE_U8, 1, {120, 60, 85, 50});
    appendField(image, "SL", TagAccess::TYPE_U8, 1, {0});
    appendField(image, "PK", TagAccess::TYPE_U8, 1, {0});
    // Only mfgd is set; the zero in fusd lets countInjection enter the time of the first
    // injection.
    appendField(image, "DT", TagAccess::TYPE_U32, 4, {1400000000, 0, 0});
    appendField(image, "IC", TagAccess::TYPE_U16, 2, {0});
    return image;
}

// The index counts from 0 and selects antenna, triggers and result code; number counts from 1 and
// appears in names, traces and events. Index 2 becomes number 3 and tag name "Col3".
ColumnTag::ColumnTag(int32_t index, int32_t tagEnabled, int16_t reappearanceWait)
    : index(index), number(index + 1), tagEnabled(tagEnabled), tagName("Col" + std::to_string(index + 1)),
      image(defaultTagImage(index)), reappearanceWait(reappearanceWait)
{
}

// Has to run before start, which needs the handler's pid and the block handles set here.
void ColumnTag::registerTag(int32_t pid, int32_t antennaBase, int32_t gain, uint8_t phase)
{
    tagHandlerPid = pid;
    RFTagHandler* tags = RFTagHandler::Instance();
    tags->RegisterTag(tagName.c_str(), antennaBase + index, gain, phase, 0, !hostedCore(), MEMORY_SIZE, PROTOCOL);
    // The image is a member, so the buffer passed here stays valid after this call returns.
    tags->SetInitData(tagName.c_str(), image.data(), static_cast<int32_t>(image.size()), TAG_TYPE);
    NVRAMHandler* nvram = NVRAMHandler::instanceForCore();
    // Two blocks hold the record, for example "Col3Data" and "Col3DynData": descriptive values in
    // the first; dates of use, injections and peak temperature in the second.
    dataHandle = nvram->allocate(tagName + "Data", ColumnTagData::DATA_SIZE, nullptr, NVRAMHandler::CLASS_IMMEDIATE);
    dynDataHandle =
        nvram->allocate(tagName + "DynData", ColumnTagData::DYN_DATA_SIZE, nullptr, NVRAMHandler::CLASS_IMMEDIATE);
}

void ColumnTag::setEventParameters(int32_t eventBase, int32_t dataChanged, int32_t third, int32_t usageNumber)
{
    // Each column has its own code, two apart: with an eventBase of 100, index 0 gets 101 and
    // index 3 gets 107. Commands that need a tag return it when there is none.
    notPresentCode = eventBase + 2 * index + 1;
    dataChangedEvent = dataChanged;
    thirdValue = third;
    usageEvent = usageNumber;
    EventController::sendTrigger(TRIGGER_INSTALLED + index);
}

void ColumnTag::start(int32_t ownerPid)
{
    // The stored record is loaded before anything else, so a column with its tag disabled, or one
    // whose tag never appears, still has its data.
    restore();
    if (tagEnabled == 0)
        return;
    // The owner is put forward as client before the activation, so that it is known when the tag
    // begins to report.
    OSUtil::Send(new TagClientRegistrationSig(tagName, ownerPid), tagHandlerPid);
    const int32_t result = TagAccess::Activate(tagHandlerPid, tagName);
    // A failed activation is only traced; the column carries on with the restored record.
    if (result != TagAccess::RESULT_OK)
        TRACE_STREAM(scope, 1, "ColumnTag, column tag " << number << " activation failed, error = " << result);
}

void ColumnTag::unregisterTag()
{
    if (hostedCore())
        RFTagHandler::Instance()->UnregisterTag(tagName.c_str());
}

void ColumnTag::entry(const char* text, int32_t value) const
{
    if (diag != nullptr)
        diag->enter(nullptr, number, text, value);
}

// Sent after the column's use has altered the record or its seal has changed; edits of the record,
// reset and clear send changed instead.
void ColumnTag::usage() const { EventController::sendEvent('V', usageEvent, number); }

void ColumnTag::changed() const { EventController::sendEvent('V', dataChangedEvent, number); }

// Moves the column between present and not present. A tag that comes back during its wait keeps
// the record in memory, a newly read one replaces it, and a lost one is removed at once or after
// the wait.
void ColumnTag::handleTagEvent(const TagEventSig& event)
{
    switch (event.getEvent())
    {
    case TagEventSig::EVENT_REAPPEARED:
        // The tag is back before its wait ran out: it stays the column's.
        if (present)
        {
            TRACE_STREAM(scope, 1, "ColumnTag, column tag " << number << " reappeared");
            // Stopping the countdown is enough: present stayed true during the wait and data still
            // belongs to this tag.
            reappearanceCountdown = 0;
            break;
        }
        // A column without a record from its tag reads a known tag all the same: after a restart, and
        // for a fresh tag the reader has just given its image, the tag is the one read before.
        [[fallthrough]];
    case TagEventSig::EVENT_READ:
    {
        // A read during the wait means that the old tag did not simply come back. The old column
        // is removed first, so its not-present trigger goes out before the present trigger of the
        // new one.
        const bool waiting = reappearanceCountdown > 0;
        if (waiting)
        {
            removeColumn();
            // removeColumn leaves the countdown alone; if it ran on, tick would later remove the
            // newly read column.
            reappearanceCountdown = 0;
        }
        TRACE_STREAM(scope, 1, "ColumnTag, column tag " << number << " appeared first time");
        // The peak seen so far belongs to the column before and must not be written to this tag.
        highestTemperature = 0;
        // On failure no present trigger is sent and data is not replaced, because readTag assigns
        // it only after a complete read.
        const int32_t result = readTag();
        if (result != TagAccess::RESULT_OK)
        {
            TRACE_STREAM(scope, 1, "ColumnTag, column tag " << number << " read failed, error = " << result);
            entry("read failed", result);
            break;
        }
        const std::string list = event.getFieldNames().empty() ? "empty" : event.getFieldNames();
        TRACE_STREAM(scope, 1,
                     "ColumnTag, column tag " << number << " read (" << list << "), sealing = " << int(data.seal));
        if (!waiting)
            entry(("tag read (" + list + ")").c_str(), data.seal);
        EventController::sendTrigger(TRIGGER_PRESENT + index);
        present = true;
        reappearanceCountdown = 0;
        // From here the tag holds the record. With the blocks blanked, a later removeColumn
        // restores an empty record instead of values of an earlier column.
        clearNonVolatile();
        break;
    }
    case TagEventSig::EVENT_ERROR:
        if (reappearanceWait > 0)
        {
            TRACE_STREAM(scope, 1, "ColumnTag, column tag " << number << " disappeared, waiting for reappearance...");
            // present stays true while tick counts this down, so writes still go to the tag. With
            // a wait of 5 the column is removed at the fifth tick, unless the tag is back before;
            // another error starts the wait again.
            reappearanceCountdown = reappearanceWait;
        }
        else
        {
            TRACE_STREAM(scope, 1, "ColumnTag, column tag " << number << " disappeared");
            removeColumn();
        }
        break;
    default:
        break;
    }
}

// Reads the tag field by field into edit and replaces data only when all steps have passed, so a
// half-read record is never seen by the other methods.
int32_t ColumnTag::readTag()
{
    // Starting from a blank record keeps values of the previous content out of fields this tag
    // does not have.
    edit = ColumnTagData{};
    const int32_t pid = tagHandlerPid;
    uint16_t gm[4] = {};
    uint8_t mx[4] = {};
    uint8_t sl[1] = {};
    uint8_t pk[1] = {};
    uint32_t dt[3] = {};
    uint16_t ic[1] = {};
    uint32_t count = 0;
    // Each step fetches one field into the edit copy; 613 (no such field) leaves it zero.
    const std::vector<std::function<int32_t()>> steps = {
        [&] { return getText(pid, tagName, "PN", edit.prod, ColumnTagData::PROD_WIDTH); },
        [&] { return getText(pid, tagName, "SN", edit.ser, ColumnTagData::SER_WIDTH); },
        [&] { return getText(pid, tagName, "BN", edit.bat, ColumnTagData::BAT_WIDTH); },
        [&] { return getText(pid, tagName, "DS", edit.desc, ColumnTagData::DESC_WIDTH); },
        [&] { return getText(pid, tagName, "CM", edit.cmnt, ColumnTagData::CMNT_WIDTH); },
        [&] {
            const int32_t result = getArray(pid, tagName, "GM", gm, count);
            // The position in the array decides the field, in the same order as commit writes
            // them. If only two values are delivered, len and dia are set and the other two stay
            // zero.
            uint16_t* fields[] = {&edit.len, &edit.dia, &edit.ptsz, &edit.vvol};
            for (uint32_t i = 0; result == TagAccess::RESULT_OK && i < count; ++i)
                *fields[i] = gm[i];
            return result;
        },
        [&] {
            const int32_t result = getArray(pid, tagName, "MX", mx, count);
            // On the tag the highest pH comes before the lowest, the reverse of the non-volatile
            // image.
            uint8_t* fields[] = {&edit.mprs, &edit.mtmp, &edit.highestPh, &edit.lowestPh};
            for (uint32_t i = 0; result == TagAccess::RESULT_OK && i < count; ++i)
                *fields[i] = mx[i];
            return result;
        },
        [&] {
            const int32_t result = getArray(pid, tagName, "SL", sl, count);
            if (result == TagAccess::RESULT_OK && count > 0)
                edit.seal = sl[0];
            return result;
        },
        [&] {
            const int32_t result = getArray(pid, tagName, "PK", pk, count);
            if (result == TagAccess::RESULT_OK && count > 0)
                edit.ptmp = pk[0];
            return result;
        },
        [&] {
            const int32_t result = getArray(pid, tagName, "DT", dt, count);
            uint32_t* fields[] = {&edit.mfgd, &edit.fusd, &edit.lusd};
            for (uint32_t i = 0; result == TagAccess::RESULT_OK && i < count; ++i)
                *fields[i] = dt[i];
            return result;
        },
        [&] {
            const int32_t result = getArray(pid, tagName, "IC", ic, count);
            if (result == TagAccess::RESULT_OK && count > 0)
                edit.inj = ic[0];
            return result;
        },
    };
    for (const auto& step : steps)
    {
        const int32_t result = step();
        // A missing field is no error, so a tag with few fields still reads well; any other result
        // stops at once and leaves data untouched.
        if (result != TagAccess::RESULT_OK && result != RESULT_NO_FIELD)
            return result;
    }
    data = edit;
    return TagAccess::RESULT_OK;
}

// Ends the presence of a tag. present is cleared and the record then comes from the non-volatile
// blocks, which the last successful read blanked; what has been stored since without a tag would
// be found there.
void ColumnTag::removeColumn()
{
    TRACE_STREAM(scope, 1, "ColumnTag, column tag " << number << " removed");
    entry("tag removed", 0);
    EventController::sendTrigger(TRIGGER_NOT_PRESENT + index);
    present = false;
    restore();
}

void ColumnTag::restore()
{
    // Both images start zeroed, so without a store or an allocated block the record comes out
    // empty. Comment and seal are not part of the images and are empty in each restored record.
    ColumnTagData::DataImage dataImage{};
    ColumnTagData::DynDataImage dynDataImage{};
    NVRAMHandler* nvram = NVRAMHandler::instanceForCore();
    if (nvram != nullptr && dataHandle >= 0)
    {
        (void)nvram->read(dataHandle, dataImage.data(), dataImage.size());
        (void)nvram->read(dynDataHandle, dynDataImage.data(), dynDataImage.size());
    }
    data = ColumnTagData::fromImages(dataImage, dynDataImage);
}

void ColumnTag::clearNonVolatile() { writeNonVolatile(ColumnTagData{}); }

void ColumnTag::writeNonVolatile(const ColumnTagData& record)
{
    NVRAMHandler* nvram = NVRAMHandler::instanceForCore();
    // Without a store or a block nothing is written, and the caller is not told; the record then
    // lives in memory only.
    if (nvram == nullptr || dataHandle < 0)
        return;
    const ColumnTagData::DataImage dataImage = record.dataImage();
    const ColumnTagData::DynDataImage dynDataImage = record.dynDataImage();
    (void)nvram->write(dataHandle, dataImage.data(), dataImage.size());
    (void)nvram->write(dynDataHandle, dynDataImage.data(), dynDataImage.size());
}

// Advances both countdowns by one and returns the presence after a possible removal, so the caller
// sees the change in the same tick.
bool ColumnTag::tick()
{
    // The test for above zero keeps an idle countdown at 0 and makes the action run just once, on
    // the step from 1 to 0.
    if (reappearanceCountdown > 0 && --reappearanceCountdown == 0)
        removeColumn();
    // Writes a higher peak gathered during the wait. If there is none, the countdown stays at 0
    // and the next rise is written at once.
    if (peakCountdown > 0 && --peakCountdown == 0)
        writePeakTemperature();
    return present;
}

// Works on a copy, so a failed tag write leaves the count and dates in data as they were. Without
// a tag the new record goes to the non-volatile blocks.
void ColumnTag::countInjection()
{
    const auto now = static_cast<uint32_t>(OSUtil::GetTime());
    ColumnTagData next = data;
    // The first use is entered once, while fusd is still 0; the last use moves with each
    // injection.
    next.fusd = data.fusd != 0 ? data.fusd : now;
    next.lusd = now;
    // The count stops at 65535, since one more would wrap the 16-bit field to 0 and make a worn
    // column look new.
    next.inj = data.inj == 0xFFFF ? data.inj : static_cast<uint16_t>(data.inj + 1);
    if (present)
    {
        const uint32_t dt[3] = {next.mfgd, next.fusd, next.lusd};
        int32_t result = TagAccess::SetArrayU32(tagHandlerPid, tagName, "DT", 3, dt);
        if (result == TagAccess::RESULT_OK)
            result = TagAccess::SetFieldU16(tagHandlerPid, tagName, "IC", next.inj);
        if (result != TagAccess::RESULT_OK)
        {
            TRACE_STREAM(scope, 1, "ColumnTag, column tag " << number << ", write injections failed, error = " << result);
            entry("write injections failed", result);
            return;
        }
    }
    else
        writeNonVolatile(next);
    data = next;
    TRACE_STREAM(scope, 1, "ColumnTag, column tag " << number << ", injections = " << next.inj);
    entry("injections", next.inj);
    usage();
}

void ColumnTag::reportTemperature(double degrees)
{
    // Written as a negation so that NaN is refused too. The upper bound keeps the rounded value
    // within a byte: 254.9 becomes 255, which still fits.
    if (!(degrees > 0.0 && degrees < 255.0))
        return;
    // Adding a half rounds to the nearest degree: 40.6 becomes 41 and 40.4 becomes 40.
    const auto rounded = static_cast<uint8_t>(degrees + 0.5);
    if (rounded <= highestTemperature)
        return;
    highestTemperature = rounded;
    // During the wait only highestTemperature rises. While heating up, 41 may be written at once,
    // 42 and 45 are just remembered, and the end of the wait writes 45 in one go.
    if (peakCountdown == 0)
        writePeakTemperature();
}

void ColumnTag::writePeakTemperature()
{
    // The record may hold a higher peak from earlier use of the column; it is never lowered here,
    // and an equal value costs no write.
    if (data.ptmp >= highestTemperature)
        return;
    ColumnTagData next = data;
    next.ptmp = highestTemperature;
    if (present)
    {
        const int32_t result = TagAccess::SetArrayU8(tagHandlerPid, tagName, "PK", 1, &next.ptmp);
        if (result != TagAccess::RESULT_OK)
        {
            TRACE_STREAM(scope, 1, "ColumnTag, column tag " << number << " write peak temp failed, error = " << result);
            entry("write peak temp failed", result);
            return;
        }
    }
    else
        writeNonVolatile(next);
    data = next;
    TRACE_STREAM(scope, 1, "ColumnTag, column tag " << number << " peak temp = " << int(data.ptmp) << "deg");
    entry("peak temp", data.ptmp);
    usage();
    // Only a successful write starts the wait, which limits how often a rising temperature writes
    // to the store.
    peakCountdown = PEAK_TEMPERATURE_WAIT_S;
}

int32_t ColumnTag::setData(const ColumnTagData::Values& values)
{
    // The values go into a copy, so a refusal in applyValues leaves the current record alone;
    // commit then compares the two.
    edit = data;
    const int32_t result = edit.applyValues(values);
    if (result != ColumnTagData::RESULT_OK)
        return result;
    TRACE_STREAM(scope, 1, "ColumnTag, column tag " << number << " data: " << ColumnTagData::valuesText(values));
    return commit();
}

int32_t ColumnTag::setDataText(const std::string& json, std::string& errorKey)
{
    edit = data;
    // present decides whether the text may set dates of use, injections and peak temperature: with
    // a tag they are passed over.
    const int32_t result = edit.applyDataText(json, present, errorKey);
    if (result != ColumnTagData::RESULT_OK)
        return result;
    TRACE_STREAM(scope, 1, "ColumnTag, column tag " << number << " data: " << json);
    return commit();
}

// Brings edit into force: to the tag if present, otherwise to the non-volatile blocks. setData and
// setDataText must have filled edit from data beforehand, as the comparison and the complete write
// rely on it.
int32_t ColumnTag::commit()
{
    // An edit that changes nothing writes nothing and sends no event.
    if (edit == data)
        return readResult();
    if (!present)
    {
        writeNonVolatile(edit);
        changed();
        // The non-volatile images carry neither comment nor seal; clearing both makes data equal
        // to what restore would deliver.
        edit.cmnt.clear();
        edit.seal = 0;
        data = edit;
        // The values are stored all the same; the code tells the caller that they did not go to a
        // tag.
        return notPresentCode;
    }
    const int32_t pid = tagHandlerPid;
    // The arrays are written whole, so their order has to match the pointer tables in readTag.
    const uint16_t gm[4] = {edit.len, edit.dia, edit.ptsz, edit.vvol};
    const uint8_t mx[4] = {edit.mprs, edit.mtmp, edit.highestPh, edit.lowestPh};
    const uint32_t dt[3] = {edit.mfgd, edit.fusd, edit.lusd};
    const std::vector<std::function<int32_t()>> writes = {
        [&] { return TagAccess::SetFieldString(pid, tagName, "PN", edit.prod); },
        [&] { return TagAccess::SetFieldString(pid, tagName, "SN", edit.ser); },
        [&] { return TagAccess::SetFieldString(pid, tagName, "BN", edit.bat); },
        [&] { return TagAccess::SetArrayU16(pid, tagName, "GM", 4, gm); },
        [&] { return TagAccess::SetArrayU8(pid, tagName, "MX", 4, mx); },
        [&] { return TagAccess::SetFieldString(pid, tagName, "DS", edit.desc); },
        [&] { return TagAccess::SetFieldString(pid, tagName, "CM", edit.cmnt); },
        [&] { return TagAccess::SetFieldU8(pid, tagName, "SL", edit.seal); },
        [&] { return TagAccess::SetArrayU8(pid, tagName, "PK", 1, &edit.ptmp); },
        [&] { return TagAccess::SetArrayU32(pid, tagName, "DT", 3, dt); },
        [&] { return TagAccess::SetFieldU16(pid, tagName, "IC", edit.inj); },
    };
    for (const auto& write : writes)
    {
        const int32_t result = write();
        // The first failure ends the sequence with its result, and data keeps the old record.
        if (result != TagAccess::RESULT_OK)
        {
            TRACE_STREAM(scope, 1, "ColumnTag, column tag " << number << " modify failed, error = " << result);
            entry("modify failed", result);
            return result;
        }
    }
    data = edit;
    changed();
    TRACE_STREAM(scope, 1, "ColumnTag, column tag " << number << " modified");
    entry("tag modified", 0);
    return ColumnTagData::RESULT_OK;
}

// Sealing exists on the tag only, so a present tag is needed. In the normal case a seal may be set
// but not altered: 0 to 1 passes, 1 to 0 is refused; without normal, both pass.
int32_t ColumnTag::setSealing(int32_t value, bool normal)
{
    if (!present)
        return notPresentCode;
    // Asked before the refusal, so repeating the current value succeeds on a sealed tag as well.
    if (value == data.seal)
        return ColumnTagData::RESULT_OK;
    if (normal && data.seal != 0)
        return RESULT_SEALING_REFUSED;
    const auto seal = static_cast<uint8_t>(value);
    const int32_t result = TagAccess::SetFieldU8(tagHandlerPid, tagName, "SL", seal);
    if (result != TagAccess::RESULT_OK)
    {
        TRACE_STREAM(scope, 1, "ColumnTag, column tag " << number << " write sealing failed, error = " << result);
        entry("write sealing failed", result);
        return result;
    }
    data.seal = seal;
    TRACE_STREAM(scope, 1, "ColumnTag, column tag " << number << " sealing = " << value);
    entry("sealing", value);
    usage();
    return ColumnTagData::RESULT_OK;
}

int32_t ColumnTag::reset()
{
    if (!present)
        return notPresentCode;
    // The array is written as a whole, so mfgd is sent along unchanged while both dates of use
    // become 0.
    const uint32_t dt[3] = {data.mfgd, 0, 0};
    const uint8_t peak = 0;
    int32_t result = TagAccess::SetArrayU32(tagHandlerPid, tagName, "DT", 3, dt);
    if (result == TagAccess::RESULT_OK)
        result = TagAccess::SetFieldU16(tagHandlerPid, tagName, "IC", uint16_t{0});
    if (result == TagAccess::RESULT_OK)
        result = TagAccess::SetArrayU8(tagHandlerPid, tagName, "PK", 1, &peak);
    if (result != TagAccess::RESULT_OK)
    {
        TRACE_STREAM(scope, 1, "ColumnTag, column tag " << number << " reset failed, error = " << result);
        entry("reset failed", result);
        return result;
    }
    // The record follows only after all three tag writes have succeeded; each write is skipped
    // once one before it has failed.
    data.fusd = 0;
    data.lusd = 0;
    data.inj = 0;
    data.ptmp = 0;
    TRACE_STREAM(scope, 1, "ColumnTag, column tag " << number << " reset");
    entry("reset", 0);
    changed();
    return ColumnTagData::RESULT_OK;
}

int32_t ColumnTag::clear()
{
    if (!present)
        return notPresentCode;
    const int32_t result = TagAccess::ClearFields(tagHandlerPid, tagName);
    if (result != TagAccess::RESULT_OK)
    {
        TRACE_STREAM(scope, 1, "ColumnTag, column tag " << number << " clear failed, error = " << result);
        entry("clear failed", result);
        return result;
    }
    // The blank record also has no seal, so later edits reach the members a sealed record keeps
    // closed.
    data = ColumnTagData{};
    TRACE_STREAM(scope, 1, "ColumnTag, column tag " << number << " clear");
    entry("clear", 0);
    changed();
    return ColumnTagData::RESULT_OK;
}
