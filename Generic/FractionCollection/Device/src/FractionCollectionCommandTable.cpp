/*
 * Builds the two constant tables that describe the fraction collection's instructions: the
 * parameters with their set, query, actual-value and time-table forms, and the remaining syntax
 * entries. A compact list of rows is expanded into parameter descriptions by Descriptions, which
 * composes the instruction texts, numbers the members of families and owns the strings the
 * descriptions point to. The syntax entries are written out in full and grouped into lists. Both
 * tables are made on the first call of their accessor and do not change afterwards, so pointers
 * into them stay valid. The tokens link an instruction text to the code that carries it out, which
 * repeats the same numbers.
 */
#include "FractionCollectionCommandTable.h"

#include <deque>
#include <string>

namespace
{
using Description = ParameterDescription;

// Each flag is a single bit, and every table entry here carries exactly one of them. Queries take
// QUERY whatever they ask for, and the set form of a parameter takes HOME_VALUES or
// SYSTEM_VARIABLES according to its row.
constexpr uint32_t QUERY = 0x1;
constexpr uint32_t HOME_VALUES = 0x4;
constexpr uint32_t SYSTEM_VARIABLES = 0x8;
constexpr uint32_t TIME_TABLES = 0x10;
constexpr uint32_t COSY_LISTS = 0x80;
// Carried by the entries whose text begins with "~", and by no others.
constexpr uint32_t NON_OFFICIALS = 0x400;
constexpr uint32_t STARTS = 0x800;
constexpr uint32_t CONTROL = 0x4000;
// Time argument put in front of a parameter's own arguments in its "AT:" form. The
// "AT:FRACCOL:TRIGGER" entries below spell out the same format, so a change has to be made in both
// places.
constexpr char TIME_ARGUMENT[] = "Fixed_0_99999_2";
// Written into the syntax entries only. The parameter descriptions hold no owner; theirs is passed
// when they are registered.
constexpr char OWNER[] = "FractionCollectionProcess";

// One row of the parameter table; a family's mnemonic holds "#" for its number 1 to 4. The tokens are
// set, query, actual-value query and time-table entry of each member (0: the form is absent).
struct ParameterRow
{
    // Without "?", "ACT:" or "AT:", which add() puts around it for each form.
    const char* mnemonic;
    // Value formats in argument order, without direction. The set and time-table forms use them as
    // inout, the two query forms as out.
    std::vector<const char*> arguments;
    // Decides both the category of the description and the flag of its set form.
    bool homeValue;
    // Kept apart from the tokens, so it must agree with them: true exactly where the fourth token
    // is not 0.
    bool timeTable;
    // One inner list for each member, always with four tokens, as add() reads indexes 0 to 3
    // unchecked. A mnemonic with "#" needs one inner list per number, and one without "#" needs a
    // single list, or the same text would be produced twice.
    std::vector<std::vector<int32_t>> tokens;
    // Comma-separated values, one for each argument and in the same order; add() puts the mnemonic
    // in front.
    const char* defaultValue;
};

// Non-family parameters without an actual-value query: set token, query token = set + 1.
std::vector<std::vector<int32_t>> plain(int32_t set)
{
    // The outer list has one member, for example plain(18600) gives {{18600, 18601, 0, 0}}. The
    // zeros suppress the "ACT:" and "AT:" forms.
    return {{set, set + 1, 0, 0}};
}

// A family whose members have set and query only, query = set + 1.
std::vector<std::vector<int32_t>> family(int32_t a, int32_t b, int32_t c, int32_t d)
{
    // All four set tokens are passed in because the families are not evenly spaced: the peak
    // detectors' DELAY uses 19023, 19101, 19103 and 19105.
    return {{a, a + 1, 0, 0}, {b, b + 1, 0, 0}, {c, c + 1, 0, 0}, {d, d + 1, 0, 0}};
}

// A time-table family numbered in fours from first: set, query, actual, time table.
std::vector<std::vector<int32_t>> fours(int32_t first)
{
    std::vector<std::vector<int32_t>> tokens;
    // For first = 19026 the second member (n = 1) gets 19030 set, 19031 query, 19032 actual and
    // 19033 time table. The peak parameter sets cannot use this, since their time-table token
    // comes before the actual-value one (19009, then 19010).
    for (int32_t n = 0; n < 4; ++n)
        tokens.push_back({first + 4 * n, first + 4 * n + 1, first + 4 * n + 2, first + 4 * n + 3});
    return tokens;
}

// Seven formats shared by all four peak parameter sets; the default text of that row must keep
// seven values to match.
const std::vector<const char*> PEAK_PARAMETERS = {"Int_1_3",         "Fixed_Min_Max_3", "Fixed_0_10000_2",
                                                   "Fixed_0_10000_2", "Fixed_Min_Max_3", "Int_0_1",
                                                   "Fixed_0_Max_3"};

// The order of the rows matters. Those with a time-table form stand first and expand to 1 + 4 + 4
// + 4 = 13 descriptions, and the registration tells time-table parameters from the others by their
// index alone. A new row of that kind belongs in this leading group, any other row behind it.
const std::vector<ParameterRow>& parameterRows()
{
    static const std::vector<ParameterRow> rows = {
        {"FRACCOL:TRIGGER:MODE",
         {"Int_0_10", "Fixed_0_10000_3", "Fixed_0_Max_3", "Int_1_65535", "Int_-1_2"},
         true, true, {{18602, 18603, 18604, 18605}}, "0,6.000,100.000,1,0"},
        {"FRACCOL:PEAKDET#:ON", {"Int_0_1"}, true, true, fours(19026), "0"},
        {"FRACCOL:PEAKDET#:PARAM", PEAK_PARAMETERS, true, true,
         {{19007, 19008, 19010, 19009}, {19011, 19012, 19014, 19013}, {19015, 19016, 19018, 19017},
          {19019, 19020, 19022, 19021}},
         "1,5.000,5.00,5.00,3000.000,0,30.000"},
        {"FRACCOL:QTN:PEAKTRIGGER#:ON", {"Int_0_1"}, true, true, fours(19042), "0"},
        {"FRACCOL:ENABLE:METHOD", {"Int_0_1"}, true, false, plain(18600), "1"},
        {"FRACCOL:PEAKDET#", {"String_20", "Int_0_100"}, true, false, family(19058, 19060, 19062, 19064), "\"\",0"},
        {"FRACCOL:PEAKDET#:DELAY", {"Fixed_0_Max_3"}, true, false, family(19023, 19101, 19103, 19105), "0.001"},
        {"FRACCOL:PEAKDET#:DEADVOLUME", {"Fixed_0_Max_3"}, true, false, family(19091, 19093, 19095, 19097), "1.000"},
        {"FRACCOL:QTN:PEAKTRIGGER#:DELAY", {"Fixed_0_Max_3"}, true, false, family(19069, 19073, 19077, 19081), "0.0"},
        {"FRACCOL:PEAKDET#:DELAYMODE", {"Int_0_3"}, true, false, family(19107, 19000, 19002, 19004), "2"},
        {"FRACCOL:QTN:PEAKTRIGGER#:DELAYMODE", {"Int_0_2"}, true, false, family(19071, 19075, 19079, 19083), "0"},
        {"FRACCOL:FLOW", {"Fixed_0_Max_3"}, true, false, {{18700, 18701, 18702, 0}}, "0.0"},
        {"FRACCOL:MAXFILL", {"Fixed_0_Max_3"}, true, false, {{18707, 18708, 18709, 0}}, "0.0"},
        {"FRACCOL:MAXFILL:MODE", {"Int_0_1"}, true, false, plain(18712), "0"},
        {"FRACCOL:ADDITIONAL:DELAY", {"Fixed_0_100000_3"}, true, false, plain(19087), "0"},
        {"FRACCOL:OUTOFPOSITIONS", {"Int_0_2"}, false, false, plain(19329), "0"},
        {"FRACCOL:OUTOFPOSITIONS:PREPARE", {"Int_0_1"}, false, false, plain(19327), "0"},
        {"FRACCOL:SCHEME", {"int"}, false, false, plain(19303), "1"},
        {"FRACCOL:FORBIDDEN:ON", {"Int_-32k_32k"}, false, false, plain(19306), "0"},
        {"FRACCOL:RESERVED:ON", {"Int_-32k_32k"}, false, false, plain(19313), "0"},
        {"FRACCOL:COLLECTIONMODE", {"Int_0_1"}, false, false, plain(18703), "0"},
        {"FRACCOL:NEEDLEPOSITION", {"Int_0_2"}, false, false, plain(18705), "0"},
        {"FRACCOL:NEEDLEPOSITION:OFFSET:TOP", {"Fixed_-100_100_1"}, false, false, plain(18714), "0.0"},
        {"FRACCOL:NEEDLEPOSITION:OFFSET:SURFACE", {"Fixed_-100_100_1"}, false, false, plain(18716), "0.0"},
        {"FRACCOL:VOLUME:AUTORESET", {"Int_0_1"}, false, false, plain(18710), "0"},
        {"FRACCOL:RECOVERY", {"Int_0_1"}, false, false, plain(18800), "0"},
        {"FRACCOL:RECOVERY:OVERFILL", {"Int_0_2"}, false, false, plain(18806), "0"},
        {"FRACCOL:RECOVERY:OUTOFPOSITIONS", {"Int_0_1"}, false, false, plain(18808), "0"},
        {"FRACCOL:CLUSTER:TOPOLOGY", {"Int_0_1"}, false, false, plain(19200), "1"},
        {"FRACCOL:OVERFILL", {"Int_0_2"}, true, false, plain(19325), "0"},
        {"FRACCOL:RINSE:PROGRAM", {"Int_1_100", "Int_-1024_1024"}, false, false, plain(18900), "1,1"},
        {"FRACCOL:MSD_INSTALLED", {"Int_0_1"}, false, false, plain(19089), "0"},
    };
    return rows;
}

std::string argumentText(const char* direction, const std::vector<const char*>& arguments)
{
    // For "out" and {"Int_1_100", "Int_-1024_1024"} the result is
    // "<out:Int_1_100><out:Int_-1024_1024>". No blank is placed between arguments, and an empty
    // list gives an empty text.
    std::string text;
    for (const char* argument : arguments)
        text += std::string("<") + direction + ":" + argument + ">";
    return text;
}

// The descriptions with the texts they point into (a deque keeps its elements in place).
struct Descriptions
{
    // A vector would not do here: growing it moves the strings, and a short string may hold its
    // characters inside the object, so pointers from c_str() would dangle.
    std::deque<std::string> texts;
    // A description refers to its default through a pointer to a pointer, so the pointer itself
    // needs a lasting address too.
    std::deque<const char*> defaults;
    // May move its elements while it grows, because nothing points into it until the constructor
    // has finished. Adding to it later would break the addresses handed out at registration.
    std::vector<Description> list;

    // Stores the text and returns a pointer that lasts as long as this object. A copy of the
    // object would still point into the strings of the first one.
    const char* keep(std::string text)
    {
        texts.push_back(std::move(text));
        return texts.back().c_str();
    }

    // Appends the description of one member. FRACCOL:FLOW, for example, gets "FRACCOL:FLOW
    // <inout:Fixed_0_Max_3>" with 18700, "FRACCOL:FLOW? <out:Fixed_0_Max_3>" with 18701 and
    // "ACT:FRACCOL:FLOW? <out:Fixed_0_Max_3>" with 18702. Its fourth token is 0, so rowCount ends
    // at 3.
    void add(const ParameterRow& row, const std::string& mnemonic, const std::vector<int32_t>& tokens)
    {
        Description description{};
        description.kind = Description::KIND_BASIC;
        description.category = row.homeValue ? Description::CATEGORY_HOME : Description::CATEGORY_SYSTEM;
        description.defaultCount = 1;
        description.timeTableable = row.timeTable ? 1 : 0;
        const std::string in = argumentText("inout", row.arguments);
        const std::string out = argumentText("out", row.arguments);
        // Also the index of the next free row. Absent forms leave no gap, so readers have to tell
        // the forms by their role and not by their position.
        uint32_t count = 0;
        description.rows[count++] = {Description::ROLE_SET, keep(mnemonic + " " + in),
                                     row.homeValue ? HOME_VALUES : SYSTEM_VARIABLES, tokens[0]};
        description.rows[count++] = {Description::ROLE_QUERY, keep(mnemonic + "? " + out), QUERY, tokens[1]};
        if (tokens[2] != 0)
            description.rows[count++] = {Description::ROLE_ACTUAL, keep("ACT:" + mnemonic + "? " + out), QUERY,
                                         tokens[2]};
        // The time comes first, as in "AT:FRACCOL:PEAKDET1:ON
        // <inout:Fixed_0_99999_2><inout:Int_0_1>" with token 19029.
        if (tokens[3] != 0)
            description.rows[count++] = {Description::ROLE_TIME_TABLE,
                                         keep("AT:" + mnemonic + " <inout:" + TIME_ARGUMENT + ">" + in),
                                         TIME_TABLES, tokens[3]};
        description.rowCount = count;
        description.format = 2;
        // The default is kept as a complete instruction, such as "FRACCOL:FLOW 0.0", and not as a
        // bare value.
        defaults.push_back(keep(mnemonic + " " + row.defaultValue));
        description.factoryDefaults = &defaults.back();
        list.push_back(description);
    }

    Descriptions()
    {
        // Keeps the order of the rows, with the members of a family next to each other in rising
        // number.
        for (const ParameterRow& row : parameterRows())
        {
            const std::string mnemonic = row.mnemonic;
            const size_t number = mnemonic.find('#');
            // Members count from 1 in the text but from 0 in the tokens: "FRACCOL:PEAKDET#:DELAY"
            // with n = 1 becomes "FRACCOL:PEAKDET2:DELAY" with set token 19101. Only the first "#"
            // is replaced.
            for (size_t n = 0; n < row.tokens.size(); ++n)
                add(row,
                    number == std::string::npos
                        ? mnemonic
                        : mnemonic.substr(0, number) + std::to_string(n + 1) + mnemonic.substr(number + 1),
                    row.tokens[n]);
        }
    }
};

// Entries with this owner or with TIME_TABLE have tokens for which FractionCollectionCommands has
// no case.
constexpr char EVENT_CONTROLLER[] = "EventController";
constexpr char TIME_TABLE[] = "TimeTable";
// These argument groups are macros because adjacent string literals are joined at compile time,
// which a constexpr array would not allow.
#define FIVE_OUT_POSITIVE                                                                              \
    "<out:Int_0_2147483647><out:Int_0_2147483647><out:Int_0_2147483647><out:Int_0_2147483647>"          \
    "<out:Int_0_2147483647>"
// Five numbers that make up a position; the last starts at 1, the others at 0.
#define POSITION_IN                                                                                     \
    "<inout:Int_0_2147483647><inout:Int_0_2147483647><inout:Int_0_2147483647><inout:Int_0_2147483647>"  \
    "<inout:Int_1_2147483647>"
// Nine arguments, all of them required. The handler of the ADD instructions reads them in this
// order into one array.
#define LIST_ENTRY_ARGUMENTS                                                                            \
    "<inout:Int_-32k_32k><inout:Int_0_5><inout:Int_0_2147483647><inout:Int_0_2147483647>"               \
    "<inout:Int_0_2147483647><inout:Int_0_2147483647><inout:Int_0_2147483647><inout:Int_0_2147483647>"  \
    "<inout:Int_0_2147483647>"

// Each inner list is registered by a call of its own. An entry gives the syntax, the token, the
// owner and the flag, and the tokens rise within each list. Square brackets mark arguments that
// may be left out: FRACCOL:VOLUME:ZERO nests them, so it takes 0, 1, 2, 3 or 5 numbers, the last
// two only together.
std::vector<std::vector<SyntaxTableEntry>> buildSyntaxLists()
{
    return {
        {
            {"ACT:FRACCOL:CLUSTER:ACTIVE? <out:Int_-2_7>", 19202, OWNER, nullptr, QUERY},
            {"FRACCOL:CLUSTER:ACTIVE <inout:Int_1_6>", 19203, OWNER, nullptr, CONTROL},
        },
        {
            {"FRACCOL:CALIBRATION:START", 19006, EVENT_CONTROLLER, nullptr, CONTROL},
            {"FRACCOL:PEAKINFO? <out:Int_0_2147483647><out:Int_0_2147483647>", 19025, OWNER, nullptr, QUERY},
            {"~FRACCOL:INTERNAL:DEADVOLUMES <inout:Fixed_Min_Max_3><inout:Fixed_0_Max_3>", 19066, OWNER, nullptr,
             NON_OFFICIALS},
            {"FRACCOL:INTERNAL:DEADVOLUMES? <out:Fixed_Min_Max_3><out:Fixed_0_Max_3>", 19067, OWNER, nullptr, QUERY},
            {"FRACCOL:QTN:PEAKTRIGGER <inout:Int_1_4><inout:Int_0_1>", 19068, OWNER, nullptr, COSY_LISTS},
            {"FRACCOL:DEADVOLUME:ADD <inout:String_255>", 19085, OWNER, nullptr, SYSTEM_VARIABLES},
            {"FRACCOL:DEADVOLUME:DEL [<inout:String_255>]", 19086, OWNER, nullptr, SYSTEM_VARIABLES},
            {"FRACCOL:INTERNAL:DEADVOLUMES_2? <out:Fixed_Min_Max_3><out:Fixed_0_Max_3>", 19099, OWNER, nullptr,
             QUERY},
            {"FRACCOL:CALIBRATION:DONE", 19100, EVENT_CONTROLLER, nullptr, CONTROL},
        },
        {
            {"FRACCOL:RECOVERY:MODE? <out:Int_0_2>", 18802, OWNER, nullptr, QUERY},
            {"FRACCOL:RECOVERY:MODE <inout:Int_0_2>", 18803, OWNER, nullptr, CONTROL},
            {"FRACCOL:RECOVERY:POSITION " POSITION_IN, 18804, OWNER, nullptr, CONTROL},
            {"FRACCOL:RECOVERY:POSITION? " FIVE_OUT_POSITIVE, 18805, OWNER, nullptr, QUERY},
        },
        {
            {"FRACCOL:RINSE <inout:Int_0_10>", 18902, OWNER, nullptr, CONTROL},
            {"FRACCOL:RINSE:SWITCHVALVE <inout:Int_0_1>", 18903, OWNER, nullptr, CONTROL},
            {"FRACCOL:RINSE:INCLOOPCOUNTER <inout:Int_1_2147483647>", 18904, OWNER, nullptr, CONTROL},
            {"FRACCOL:RINSE:WAIT <inout:Int_0_1>", 18905, OWNER, nullptr, CONTROL},
            {"FRACCOL:RINSE:END", 18906, OWNER, nullptr, CONTROL},
            {"FRACCOL:RINSE:BEGIN", 18907, OWNER, nullptr, CONTROL},
            {"ACT:FRACCOL:RINSE? <out:Int_0_2147483647>", 18908, OWNER, nullptr, QUERY},
            {"FRACCOL:RINSE:ABORT", 18909, OWNER, nullptr, CONTROL},
        },
        {
            {"FRACCOL:PREP:START", 19300, EVENT_CONTROLLER, nullptr, CONTROL},
            {"FRACCOL:PREP:DONE", 19301, EVENT_CONTROLLER, nullptr, CONTROL},
            {"FRACCOL:PREP:FIRSTPOSITION", 19302, OWNER, nullptr, CONTROL},
            {"FRACCOL:FORBIDDEN:CLEARALL", 19305, OWNER, nullptr, CONTROL},
            {"FRACCOL:FORBIDDEN:ADD " LIST_ENTRY_ARGUMENTS, 19308, OWNER, nullptr, CONTROL},
            {"FRACCOL:FORBIDDEN:CLEAR <inout:Int_-32k_32k>", 19309, OWNER, nullptr, CONTROL},
            {"FRACCOL:RESERVED:ADD " LIST_ENTRY_ARGUMENTS, 19310, OWNER, nullptr, CONTROL},
            {"FRACCOL:RESERVED:CLEAR <inout:Int_-32k_32k>", 19311, OWNER, nullptr, CONTROL},
            {"FRACCOL:RESERVED:CLEARALL", 19312, OWNER, nullptr, CONTROL},
            {"FRACCOL:END_RUN:DONE", 19315, OWNER, nullptr, COSY_LISTS},
            {"~FRACCOL:LOCKTRAY <inout:Int_1_100><inout:Int_1_100><inout:Int_1_100><inout:Int_0_1>", 19316, OWNER,
             nullptr, NON_OFFICIALS},
            {"~FRACCOL:ANAENDOK <inout:Int_0_2>", 19317, OWNER, nullptr, NON_OFFICIALS},
            {"ACT:FRACCOL:POSITION? <out:Int_-1024_1024><out:Int_0_2147483647><out:Int_0_2147483647>"
             "<out:Int_0_2147483647><out:Int_0_2147483647>",
             19318, OWNER, nullptr, QUERY},
            {"FRACCOL:FIRSTPOSITION:LASTANALYSIS? " FIVE_OUT_POSITIVE, 19319, OWNER, nullptr, QUERY},
            {"FRACCOL:LASTPOSITION:LASTANALYSIS? " FIVE_OUT_POSITIVE, 19320, OWNER, nullptr, QUERY},
            {"FRACCOL:FIRSTPOSITION:MODE <inout:Int_0_6>", 19321, OWNER, nullptr, CONTROL},
            {"FRACCOL:FIRSTPOSITION:MODE? <out:Int_0_6>", 19322, OWNER, nullptr, QUERY},
            {"FRACCOL:FIRSTPOSITION " POSITION_IN, 19323, OWNER, nullptr, CONTROL},
            {"FRACCOL:FIRSTPOSITION? " FIVE_OUT_POSITIVE, 19324, OWNER, nullptr, QUERY},
        },
        {
            {"AT:FRACCOL:TRIGGER <inout:Fixed_0_99999_2><inout:Int_0_1>[<inout:String_20>]", 9000, TIME_TABLE,
             nullptr, TIME_TABLES},
            {"AT:FRACCOL:TRIGGER? <inout:Fixed_0_99999_2>", 9001, TIME_TABLE, nullptr, QUERY},
            {"AT:FRACCOL:TRIGGER:DEL [<inout:Fixed_0_99999_2>]", 9002, TIME_TABLE, nullptr, TIME_TABLES},
            {"FRACCOL:TRIGGER <inout:Int_0_1>[<inout:String_20>]", 18606, OWNER, nullptr, STARTS},
        },
        {
            {"FRACCOL:VOLUME:SET " POSITION_IN "<inout:Fixed_0_Max_3>", 18718, OWNER, nullptr, CONTROL},
            {"FRACCOL:VOLUME:ZERO [<inout:Int_1_2147483647>[<inout:Int_1_2147483647>[<inout:Int_1_2147483647>"
             "[<inout:Int_0_2147483647><inout:Int_1_2147483647>]]]]",
             18719, OWNER, nullptr, CONTROL},
            {"FRACCOL:VOLUME? " POSITION_IN "<out:Fixed_0_Max_3><out:Fixed_0_Max_3><out:Fixed_0_Max_3>", 18720,
             OWNER, nullptr, QUERY},
        },
    };
}
}  // namespace

const std::vector<ParameterDescription>& FractionCollectionCommandTable::parameters()
{
    // The whole object is static, not just its list, because the list points into the strings
    // beside it.
    static const Descriptions descriptions;
    return descriptions.list;
}

const std::vector<std::vector<SyntaxTableEntry>>& FractionCollectionCommandTable::syntaxLists()
{
    // Built once, so the data pointers passed to the parser at registration stay valid.
    static const std::vector<std::vector<SyntaxTableEntry>> lists = buildSyntaxLists();
    return lists;
}
