#include "VersionRecordSlaveSimulator.h"

#include "SlaveImageFile.h"
#include "TraceForced.h"

#include <cctype>
#include <cstring>

namespace
{
constexpr const char* READER = "VersionRecordSlaveSimulator";

struct Default
{
    uint8_t index;
    const char* text;
};

constexpr Default TEXT_DEFAULTS[] = {
    {0, "B.06.20"},
    {1, "0001"},
    {2, "B.06.20"},
    {3, "0001"},
    {6, "Thu 09/24/2009 12:00:00.30"},
    {7, "/build/slave/release"},
    {8, "builder on buildhost"},
    {10, "0"},
    {11, "Pxxxx-65000, MFG=XYZ, SER=0001"},
    {12, "TARGET=SLAVE"},
};

constexpr uint8_t REVISION_FIELDS[] = {0, 2};

// The fields that hold one byte: cold-start flag, main and resident firmware available.
bool IsByteField(uint8_t index)
{
    return index == 9 || index == 14 || index == 15;
}

// A revision ("B.06.20", "A", "R.02", "009.01-001.03"): letters, digits, points and hyphens, beginning
// with a letter or digit.
bool IsRevision(const char* text)
{
    if (std::isalnum(static_cast<unsigned char>(text[0])) == 0)
        return false;
    for (; *text != 0; ++text)
        if (std::isalnum(static_cast<unsigned char>(*text)) == 0 && *text != '.' && *text != '-')
            return false;
    return true;
}

// Why a stored record cannot be used: a text field that holds no text ended within it, a revision that is
// none.
std::string RecordFault(const uint8_t* image, size_t)
{
    constexpr size_t SIZE = VersionRecordSlaveSimulator::FIELD_SIZE;
    for (uint8_t index = 0; index < VersionRecordSlaveSimulator::FIELD_COUNT; ++index)
        if (!IsByteField(index) && !SlaveImageFile::HoldsText(image + index * SIZE, SIZE))
            return "its field " + std::to_string(index) + " holds no text";
    for (const uint8_t index : REVISION_FIELDS)
        if (!IsRevision(reinterpret_cast<const char*>(image + index * SIZE)))
            return "its field " + std::to_string(index) + " holds no revision";
    return "";
}
}  // namespace

VersionRecordSlaveSimulator::VersionRecordSlaveSimulator()
    : recordFile(SlaveImageFile::PathOf(getTypeText(), getSerialText(), "_VersionInfo.bin"), READER)
{
    std::memset(record, 0, sizeof record);
    for (const Default& each : TEXT_DEFAULTS)
        std::memcpy(record[each.index], each.text, std::strlen(each.text) + 1);
    record[14][0] = 1;
    record[15][0] = 1;
    if (!SlaveImageFile::Read(recordFile.path(), &record[0][0], sizeof record, READER,
                              "the record holds its defaults", RecordFault))
        save();
}

void VersionRecordSlaveSimulator::save()
{
    (void)recordFile.write(&record[0][0], sizeof record);
}

void VersionRecordSlaveSimulator::handleMessage(uint8_t group, uint8_t command, const uint8_t* data,
                                                uint8_t length)
{
    if (group != GROUP)
        return;
    switch (command)
    {
    case 0:
        writeField(data, length);
        break;
    case 1:
        readField(data, length);
        break;
    case 2:
        // The host's identity: nothing to keep.
        break;
    default:
        TRACE_FORCE_STREAM("unexpected command");
        break;
    }
}

void VersionRecordSlaveSimulator::writeField(const uint8_t* data, uint8_t length)
{
    if (length < 1 || data[0] >= FIELD_COUNT || length - 1u > FIELD_SIZE)
    {
        TRACE_FORCE_STREAM("VersionRecordSlaveSimulator: write outside the record, length "
                           << static_cast<int>(length));
        return;
    }
    uint8_t* field = record[data[0]];
    std::memset(field, 0, FIELD_SIZE);
    std::memcpy(field, data + 1, length - 1u);
    (void)sendMessage(GROUP, 0, data, length);
    save();
}

void VersionRecordSlaveSimulator::readField(const uint8_t* data, uint8_t length) const
{
    if (length < 1 || data[0] >= FIELD_COUNT)
    {
        TRACE_FORCE_STREAM("VersionRecordSlaveSimulator: read outside the record, length "
                           << static_cast<int>(length));
        return;
    }
    const uint8_t index = data[0];
    const uint8_t* field = record[index];
    uint8_t reply[1 + FIELD_SIZE + 1] = {index};
    // A text field: its text and zero, even when it fills the whole field.
    const size_t count = IsByteField(index) ? 1 : strnlen(reinterpret_cast<const char*>(field), FIELD_SIZE) + 1;
    std::memcpy(reply + 1, field, IsByteField(index) ? 1 : count - 1);
    (void)sendMessage(GROUP, 1, reply, static_cast<uint8_t>(1 + count));
}
