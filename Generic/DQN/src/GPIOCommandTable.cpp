#include "GPIOCommandTable.h"

#include "GpioInputPin.h"
#include "LibraryForm.h"

#include <array>
#include <deque>
#include <string>

namespace
{
constexpr int32_t O = LIBRARY_FORM ? 37500 : 0;
constexpr int32_t LINES = 8;
constexpr int32_t CONTACTS = 4;
constexpr const char* OWNER = "DQNProcess";
constexpr const char* TIME_TABLE = "TimeTable";
constexpr uint32_t QUERY = 0x1;
constexpr uint32_t CONTROL = 0x4000;
constexpr uint32_t WAIT = 0x80;
constexpr uint32_t NON_OFFICIALS = 0x400;
constexpr uint32_t TIMED = 0x10;
// The time table's own tokens of an "AT:" command, its query and its deletion.
constexpr int32_t AT_SET = 9000;
constexpr int32_t AT_QUERY = 9001;
constexpr int32_t AT_DELETE = 9002;

// Indexed by wait kind: high, low, rising, falling.
constexpr std::array<const char*, 4> KIND_NAMES = {"WH", "WL", "WR", "WF"};
constexpr std::array<int32_t, 4> STOP_BASE = {16640, 16632, 16624, 16616};
constexpr std::array<int32_t, 4> WAIT_LINE0 = {16679, 16680, 16678, 16677};
constexpr std::array<int32_t, 4> WAIT_BASE = {16771, 16764, 16757, 16750};
constexpr std::array<int32_t, 4> REMAINING_LINE0 = {16673, 16674, 16675, 16676};
constexpr std::array<int32_t, 4> REMAINING_BASE = {16687, 16694, 16701, 16680};
// The kinds in the order of their rows: stops, the remaining-time queries of lines 1 to 7, the waits of
// line 0 and of lines 1 to 7.
constexpr std::array<uint32_t, 4> STOP_ORDER = {GpioInputPin::FALLING, GpioInputPin::RISING, GpioInputPin::LOW,
                                                GpioInputPin::HIGH};
constexpr std::array<uint32_t, 4> REMAINING_ORDER = {GpioInputPin::FALLING, GpioInputPin::HIGH, GpioInputPin::LOW,
                                                     GpioInputPin::RISING};
constexpr std::array<uint32_t, 4> WAIT_ORDER_LINE0 = {GpioInputPin::FALLING, GpioInputPin::RISING, GpioInputPin::HIGH,
                                                      GpioInputPin::LOW};
constexpr std::array<uint32_t, 4> WAIT_ORDER = {GpioInputPin::FALLING, GpioInputPin::RISING, GpioInputPin::LOW,
                                                GpioInputPin::HIGH};

// Rows with the texts they point to; the texts never move once added.
class RowBuilder
{
public:
    void add(const std::string& syntax, int32_t token, const char* owner, uint32_t occupancy)
    {
        texts.push_back(syntax);
        rows.push_back(SyntaxTableEntry{texts.back().c_str(), token, owner, nullptr, occupancy});
    }
    // The time table's three rows of a timed command whose arguments are arguments.
    void addTimed(const std::string& name, const std::string& arguments)
    {
        add("AT:" + name + " <inout:Fixed_0_99999_2>" + arguments, AT_SET, TIME_TABLE, TIMED);
        add("AT:" + name + "? <inout:Fixed_0_99999_2>", AT_QUERY, TIME_TABLE, QUERY);
        add("AT:" + name + ":DEL [<inout:Fixed_0_99999_2>]", AT_DELETE, TIME_TABLE, TIMED);
    }

    std::deque<std::string> texts;
    std::vector<SyntaxTableEntry> rows;
};

std::string input(int32_t line)
{
    return "GPI" + std::to_string(line);
}

void addPulse(RowBuilder& table, int32_t line)
{
    const std::string name = "GPO" + std::to_string(line) + ":PULS";
    const std::string arguments = "<inout:Int_0_1><inout:Fixed_0_10_3>";
    table.add(name + " " + arguments, GPIOCommandTable::pulseToken(line), OWNER, CONTROL);
    table.addTimed(name, arguments);
}

void addRemaining(RowBuilder& table, uint32_t kind, int32_t line)
{
    table.add("ACT:" + input(line) + ":" + KIND_NAMES[kind] + "? <out:Fixed_0_99999_2>",
              GPIOCommandTable::remainingToken(kind, line), OWNER, QUERY);
}

void addWait(RowBuilder& table, uint32_t kind, int32_t line)
{
    table.add(input(line) + ":" + KIND_NAMES[kind] + " <inout:Fixed_0_99999_2>", GPIOCommandTable::waitToken(kind, line),
              OWNER, WAIT);
}

void addLevelQuery(RowBuilder& table, int32_t line)
{
    table.add("ACT:" + input(line) + "? <out:Int_0_1>", GPIOCommandTable::levelQueryToken(line), OWNER, QUERY);
}

RowBuilder buildMain()
{
    RowBuilder table;
    for (uint32_t kind : STOP_ORDER)
        for (int32_t line = 0; line < LINES; ++line)
            table.add(input(line) + ":" + KIND_NAMES[kind] + ":STOP", GPIOCommandTable::stopToken(kind, line), OWNER, WAIT);
    for (int32_t line = 0; line < LINES; ++line)
        table.add(input(line) + ":EVNT <inout:Int_0_1>", GPIOCommandTable::eventsToken(line), OWNER, CONTROL);
    for (int32_t line = 0; line < LINES; ++line)
        table.add(input(line) + ":EVNT? <out:Int_0_1>", GPIOCommandTable::eventsQueryToken(line), OWNER, QUERY);
    table.add("ACT:GPIO:LCKR? <out:String_20>", GPIOCommandTable::lockQueryToken(), OWNER, QUERY);
    table.add("GPI:SYNTHETIC:EVENT:SET <inout:Fixed_0_Max_3><inout:Int_1_10><inout:Int_0_3>",
              GPIOCommandTable::syntheticSetToken(), OWNER, NON_OFFICIALS);
    table.add("GPI:SYNTHETIC:EVENT:CLEAR", GPIOCommandTable::syntheticClearToken(), OWNER, NON_OFFICIALS);
    addPulse(table, 0);
    addLevelQuery(table, 0);
    for (uint32_t kind : {GpioInputPin::HIGH, GpioInputPin::LOW, GpioInputPin::RISING, GpioInputPin::FALLING})
        addRemaining(table, kind, 0);
    for (uint32_t kind : WAIT_ORDER_LINE0)
        addWait(table, kind, 0);
    for (uint32_t kind : REMAINING_ORDER)
        for (int32_t line = 1; line < LINES; ++line)
            addRemaining(table, kind, line);
    for (int32_t line = 1; line < LINES; ++line)
        addLevelQuery(table, line);
    for (int32_t line = 1; line < LINES; ++line)
        addPulse(table, line);
    for (uint32_t kind : WAIT_ORDER)
        for (int32_t line = 1; line < LINES; ++line)
            addWait(table, kind, line);
    return table;
}

RowBuilder buildContacts()
{
    RowBuilder table;
    for (int32_t contact = 0; contact < CONTACTS; ++contact)
    {
        const std::string name = "ECP" + std::to_string(contact);
        table.add(name + " <inout:Fixed_0_100_1>", GPIOCommandTable::contactPulseToken(contact), OWNER, CONTROL);
        table.addTimed(name, "<inout:Fixed_0_100_1>");
    }
    return table;
}
}  // namespace

const std::vector<SyntaxTableEntry>& GPIOCommandTable::mainRows()
{
    static const RowBuilder built = buildMain();
    return built.rows;
}

const std::vector<SyntaxTableEntry>& GPIOCommandTable::contactRows()
{
    static const RowBuilder built = buildContacts();
    return built.rows;
}

int32_t GPIOCommandTable::stopToken(uint32_t kind, int32_t line)
{
    return STOP_BASE[kind] + line + O;
}

int32_t GPIOCommandTable::waitToken(uint32_t kind, int32_t line)
{
    return (line == 0 ? WAIT_LINE0[kind] : WAIT_BASE[kind] + line) + O;
}

int32_t GPIOCommandTable::remainingToken(uint32_t kind, int32_t line)
{
    return (line == 0 ? REMAINING_LINE0[kind] : REMAINING_BASE[kind] + line) + O;
}

int32_t GPIOCommandTable::levelQueryToken(int32_t line)
{
    return (line == 0 ? 16672 : 16708 + line) + O;
}

int32_t GPIOCommandTable::eventsToken(int32_t line)
{
    return 16648 + line + O;
}

int32_t GPIOCommandTable::eventsQueryToken(int32_t line)
{
    return 16656 + line + O;
}

int32_t GPIOCommandTable::pulseToken(int32_t line)
{
    return (line == 0 ? 16671 : 16743 + line) + O;
}

int32_t GPIOCommandTable::contactPulseToken(int32_t contact)
{
    return 21926 + contact + O;
}

int32_t GPIOCommandTable::lockQueryToken()
{
    return 16664 + O;
}

int32_t GPIOCommandTable::syntheticSetToken()
{
    return 16665 + O;
}

int32_t GPIOCommandTable::syntheticClearToken()
{
    return 16666 + O;
}
