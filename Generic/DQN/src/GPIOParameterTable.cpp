#include "GPIOParameterTable.h"

#include "LibraryForm.h"
#include "ParameterDescription.h"

#include <array>
#include <deque>
#include <string>

namespace
{
constexpr int32_t O = LIBRARY_FORM ? 37500 : 0;
constexpr int32_t LINES = 8;
constexpr int32_t CONTACTS = 4;
constexpr uint32_t QUERY = 0x1;
constexpr uint32_t SETPOINT = 0x4;
constexpr uint32_t NAME = 0x8;
constexpr uint32_t METHOD = 0x20;
constexpr uint32_t CONTROL = 0x4000;
constexpr std::array<int32_t, CONTACTS> CONTACT_SET = {21908, 21914, 21918, 21922};

using D = ParameterDescription;

// The descriptors with the texts they point to; neither moves once added.
class Descriptions
{
public:
    // A level with its query, actual query and time-table form.
    const D* addLevel(const std::string& name, const std::string& range, uint32_t occupancy, int32_t setToken,
                      int32_t queryToken, int32_t actualToken, const std::string& home)
    {
        const char* set = text(name + " <inout:" + range + ">");
        const char* query = text(name + "? <out:" + range + ">");
        const char* actual = text("ACT:" + name + "? <out:" + range + ">");
        return add(D{D::KIND_BASIC, D::CATEGORY_HOME, 1, 1, 3,
                     {{D::ROLE_SET, set, occupancy, setToken}, {D::ROLE_QUERY, query, QUERY, queryToken},
                      {D::ROLE_ACTUAL, actual, QUERY, actualToken}, {}},
                     2, nullptr},
                   home);
    }
    // A setting with its query; arguments are the syntax's parameter words after the name.
    const D* addSetting(const std::string& name, const std::string& inputs, const std::string& outputs,
                        uint32_t occupancy, int32_t setToken, const std::string& home)
    {
        const char* set = text(name + " " + inputs);
        const char* query = text(name + "? " + outputs);
        return add(D{D::KIND_BASIC, D::CATEGORY_HOME, 1, 0, 2,
                     {{D::ROLE_SET, set, occupancy, setToken}, {D::ROLE_QUERY, query, QUERY, setToken + 1}, {}, {}},
                     2, nullptr},
                   home);
    }

private:
    const char* text(const std::string& value)
    {
        texts.push_back(value);
        return texts.back().c_str();
    }
    const D* add(D description, const std::string& home)
    {
        homes.push_back(text(home));
        description.factoryDefaults = &homes.back();
        all.push_back(description);
        return &all.back();
    }

    std::deque<std::string> texts;
    std::deque<const char*> homes;
    std::deque<D> all;
};

struct Table
{
    Descriptions descriptions;
    std::array<const D*, LINES> outputs{};
    std::array<const D*, LINES> methods{};
    const D* runPulse = nullptr;
    std::array<const D*, CONTACTS> contacts{};
    std::array<const D*, CONTACTS> contactMethods{};
    std::array<const D*, CONTACTS> contactNames{};

    Table()
    {
        for (int32_t n = 0; n < LINES; ++n)
        {
            const std::string name = "GPO" + std::to_string(n);
            const int32_t set = GPIOParameterTable::outputSetToken(n);
            outputs[n] = descriptions.addLevel(name, "Int_0_1", CONTROL, set, set - 2, set - 1, name + " 1");
        }
        for (int32_t n = 0; n < LINES; ++n)
        {
            const std::string name = "GP" + std::to_string(n) + ":METH";
            methods[n] = descriptions.addSetting(name, "<inout:Int_0_1>", "<out:Int_0_1>", METHOD,
                                                 GPIOParameterTable::methodToken(n), name + " 1");
        }
        runPulse = descriptions.addSetting("RUPA", "<inout:Int_0_2><inout:int><inout:Fixed_0_10_3>",
                                           "<out:Int_0_2><out:int><out:Fixed_0_10_3>", METHOD,
                                           GPIOParameterTable::runPulseToken(), "RUPA 0,0,1.0");
        for (int32_t c = 0; c < CONTACTS; ++c)
        {
            const std::string name = "EC" + std::to_string(c);
            const int32_t set = GPIOParameterTable::contactSetToken(c);
            contacts[c] = descriptions.addLevel(name, "Int_-1_1", SETPOINT, set, set + 1, set + 2, name + " 0");
        }
        for (int32_t c = 0; c < CONTACTS; ++c)
        {
            const std::string name = "EC" + std::to_string(c) + ":METH";
            contactMethods[c] = descriptions.addSetting(name, "<inout:Int_0_1>", "<out:Int_0_1>", METHOD,
                                                        GPIOParameterTable::contactMethodToken(c), name + " 1");
        }
        for (int32_t c = 0; c < CONTACTS; ++c)
        {
            const std::string name = "EC" + std::to_string(c) + ":NAME";
            contactNames[c] = descriptions.addSetting(name, "<inout:String_20>", "<out:String_20>", NAME,
                                                      GPIOParameterTable::contactNameToken(c), name + " \"\"");
        }
    }
};

const Table& table()
{
    static const Table built;
    return built;
}
}  // namespace

std::vector<GPIOParameterTable::Entry> GPIOParameterTable::registrationOrder(bool contacts)
{
    const Table& all = table();
    std::vector<Entry> order;
    for (const D* each : all.outputs)
        order.push_back({each, true, false});
    for (const D* each : all.methods)
        order.push_back({each, false, false});
    order.push_back({all.runPulse, false, true});
    if (!contacts)
        return order;
    for (const D* each : all.contacts)
        order.push_back({each, true, false});
    for (const D* each : all.contactMethods)
        order.push_back({each, false, false});
    for (const D* each : all.contactNames)
        order.push_back({each, false, false});
    return order;
}

const ParameterDescription* GPIOParameterTable::output(int32_t line)
{
    return table().outputs[line];
}

const ParameterDescription* GPIOParameterTable::contact(int32_t contact)
{
    return table().contacts[contact];
}

int32_t GPIOParameterTable::setToken(const ParameterDescription* description)
{
    return description->rows[0].token;
}

int32_t GPIOParameterTable::outputSetToken(int32_t line)
{
    return (line == 0 ? 16669 : 16714 + 4 * line) + O;
}

int32_t GPIOParameterTable::outputActualToken(int32_t line)
{
    return outputSetToken(line) - 1;
}

int32_t GPIOParameterTable::methodToken(int32_t line)
{
    return 16600 + 2 * line + O;
}

int32_t GPIOParameterTable::runPulseToken()
{
    return 21912 + O;
}

int32_t GPIOParameterTable::contactSetToken(int32_t contact)
{
    return CONTACT_SET[contact] + O;
}

int32_t GPIOParameterTable::contactActualToken(int32_t contact)
{
    return contactSetToken(contact) + 2;
}

int32_t GPIOParameterTable::contactMethodToken(int32_t contact)
{
    return 21930 + 2 * contact + O;
}

int32_t GPIOParameterTable::contactNameToken(int32_t contact)
{
    return 21900 + 2 * contact + O;
}
