/*
 * Checks the fraction collector's commands at three levels: the static command table, the device
 * and parameter-set objects called directly, and whole signals passed through
 * FractionCollectionCommands. Table tests compare the registered descriptions with a literal copy
 * kept here, so a changed token, syntax or default has to be changed in both places. Dispatch
 * tests build an instruction from plain numbers, hand it to the handler and read the reply code
 * back from the same object, which therefore has to outlive the call. Within a test the steps
 * share one device and build on one another, so their order matters.
 */
#include "DeviceFractionCollection.h"
#include "ExternalTriggerSources.h"
#include "FractionBedConfigurationSig.h"
#include "FixedPoint.h"
#include "FractionCollectionCommandTable.h"
#include "FractionCollectionCommands.h"
#include "OSUtilReceive.h"
#include "ParElemKinds.h"
#include "ParameterRegistrationSignals.h"
#include "PeakDetectorParamsComplete.h"
#include "TimePatternSig.h"
#include "TotabSignal.h"
#include "TraceServer.h"
#include "TraceTestSupport.h"
#include "TriggerModeComplete.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The FRACCOL command set: its parameter descriptions, the dispatch of commands to the device with their
// reply codes, the verification of the trigger mode and the peak-detector parameter sets.
namespace
{
// H and S fill the homeValue column below. H expects CATEGORY_HOME and occupy mask 4 for the set
// form, S expects CATEGORY_SYSTEM and mask 8.
constexpr bool H = true;
constexpr bool S = false;

// One row of the literal copy of the parameter table. Rows are matched to the registered
// descriptions by position, not by mnemonic, so a new parameter has to be inserted here at the
// same index.
struct ExpectedParameter
{
    const char* mnemonic;
    bool homeValue;
    // True exactly where the fourth token is present; such parameters have to form one block at
    // the start of the table.
    bool timeTable;
    // The index selects the form, and the numbers need not ascend: the PEAKDET PARAM rows carry
    // 19010 for the actual-value query and 19009 for the time table.
    int32_t tokens[4];
    // The value part as text, so the number of decimals counts: "0" and "0.0" are different
    // defaults.
    const char* defaultValue;
};

// The parameters in their registration order: set, query, actual-value query and time-table tokens (0:
// the form is absent) and the default's value part.
const ExpectedParameter PARAMETERS[] = {
    {"FRACCOL:TRIGGER:MODE", H, true, {18602, 18603, 18604, 18605}, "0,6.000,100.000,1,0"},
    {"FRACCOL:PEAKDET1:ON", H, true, {19026, 19027, 19028, 19029}, "0"},
    {"FRACCOL:PEAKDET2:ON", H, true, {19030, 19031, 19032, 19033}, "0"},
    {"FRACCOL:PEAKDET3:ON", H, true, {19034, 19035, 19036, 19037}, "0"},
    {"FRACCOL:PEAKDET4:ON", H, true, {19038, 19039, 19040, 19041}, "0"},
    {"FRACCOL:PEAKDET1:PARAM", H, true, {19007, 19008, 19010, 19009}, "1,5.000,5.00,5.00,3000.000,0,30.000"},
    {"FRACCOL:PEAKDET2:PARAM", H, true, {19011, 19012, 19014, 19013}, "1,5.000,5.00,5.00,3000.000,0,30.000"},
    {"FRACCOL:PEAKDET3:PARAM", H, true, {19015, 19016, 19018, 19017}, "1,5.000,5.00,5.00,3000.000,0,30.000"},
    {"FRACCOL:PEAKDET4:PARAM", H, true, {19019, 19020, 19022, 19021}, "1,5.000,5.00,5.00,3000.000,0,30.000"},
    {"FRACCOL:QTN:PEAKTRIGGER1:ON", H, true, {19042, 19043, 19044, 19045}, "0"},
    {"FRACCOL:QTN:PEAKTRIGGER2:ON", H, true, {19046, 19047, 19048, 19049}, "0"},
    {"FRACCOL:QTN:PEAKTRIGGER3:ON", H, true, {19050, 19051, 19052, 19053}, "0"},
    {"FRACCOL:QTN:PEAKTRIGGER4:ON", H, true, {19054, 19055, 19056, 19057}, "0"},
    {"FRACCOL:ENABLE:METHOD", H, false, {18600, 18601, 0, 0}, "1"},
    {"FRACCOL:PEAKDET1", H, false, {19058, 19059, 0, 0}, "\"\",0"},
    {"FRACCOL:PEAKDET2", H, false, {19060, 19061, 0, 0}, "\"\",0"},
    {"FRACCOL:PEAKDET3", H, false, {19062, 19063, 0, 0}, "\"\",0"},
    {"FRACCOL:PEAKDET4", H, false, {19064, 19065, 0, 0}, "\"\",0"},
    {"FRACCOL:PEAKDET1:DELAY", H, false, {19023, 19024, 0, 0}, "0.001"},
    {"FRACCOL:PEAKDET2:DELAY", H, false, {19101, 19102, 0, 0}, "0.001"},
    {"FRACCOL:PEAKDET3:DELAY", H, false, {19103, 19104, 0, 0}, "0.001"},
    {"FRACCOL:PEAKDET4:DELAY", H, false, {19105, 19106, 0, 0}, "0.001"},
    {"FRACCOL:PEAKDET1:DEADVOLUME", H, false, {19091, 19092, 0, 0}, "1.000"},
    {"FRACCOL:PEAKDET2:DEADVOLUME", H, false, {19093, 19094, 0, 0}, "1.000"},
    {"FRACCOL:PEAKDET3:DEADVOLUME", H, false, {19095, 19096, 0, 0}, "1.000"},
    {"FRACCOL:PEAKDET4:DEADVOLUME", H, false, {19097, 19098, 0, 0}, "1.000"},
    {"FRACCOL:QTN:PEAKTRIGGER1:DELAY", H, false, {19069, 19070, 0, 0}, "0.0"},
    {"FRACCOL:QTN:PEAKTRIGGER2:DELAY", H, false, {19073, 19074, 0, 0}, "0.0"},
    {"FRACCOL:QTN:PEAKTRIGGER3:DELAY", H, false, {19077, 19078, 0, 0}, "0.0"},
    {"FRACCOL:QTN:PEAKTRIGGER4:DELAY", H, false, {19081, 19082, 0, 0}, "0.0"},
    {"FRACCOL:PEAKDET1:DELAYMODE", H, false, {19107, 19108, 0, 0}, "2"},
    {"FRACCOL:PEAKDET2:DELAYMODE", H, false, {19000, 19001, 0, 0}, "2"},
    {"FRACCOL:PEAKDET3:DELAYMODE", H, false, {19002, 19003, 0, 0}, "2"},
    {"FRACCOL:PEAKDET4:DELAYMODE", H, false, {19004, 19005, 0, 0}, "2"},
    {"FRACCOL:QTN:PEAKTRIGGER1:DELAYMODE", H, false, {19071, 19072, 0, 0}, "0"},
    {"FRACCOL:QTN:PEAKTRIGGER2:DELAYMODE", H, false, {19075, 19076, 0, 0}, "0"},
    {"FRACCOL:QTN:PEAKTRIGGER3:DELAYMODE", H, false, {19079, 19080, 0, 0}, "0"},
    {"FRACCOL:QTN:PEAKTRIGGER4:DELAYMODE", H, false, {19083, 19084, 0, 0}, "0"},
    {"FRACCOL:FLOW", H, false, {18700, 18701, 18702, 0}, "0.0"},
    {"FRACCOL:MAXFILL", H, false, {18707, 18708, 18709, 0}, "0.0"},
    {"FRACCOL:MAXFILL:MODE", H, false, {18712, 18713, 0, 0}, "0"},
    {"FRACCOL:ADDITIONAL:DELAY", H, false, {19087, 19088, 0, 0}, "0"},
    {"FRACCOL:OUTOFPOSITIONS", S, false, {19329, 19330, 0, 0}, "0"},
    {"FRACCOL:OUTOFPOSITIONS:PREPARE", S, false, {19327, 19328, 0, 0}, "0"},
    {"FRACCOL:SCHEME", S, false, {19303, 19304, 0, 0}, "1"},
    {"FRACCOL:FORBIDDEN:ON", S, false, {19306, 19307, 0, 0}, "0"},
    {"FRACCOL:RESERVED:ON", S, false, {19313, 19314, 0, 0}, "0"},
    {"FRACCOL:COLLECTIONMODE", S, false, {18703, 18704, 0, 0}, "0"},
    {"FRACCOL:NEEDLEPOSITION", S, false, {18705, 18706, 0, 0}, "0"},
    {"FRACCOL:NEEDLEPOSITION:OFFSET:TOP", S, false, {18714, 18715, 0, 0}, "0.0"},
    {"FRACCOL:NEEDLEPOSITION:OFFSET:SURFACE", S, false, {18716, 18717, 0, 0}, "0.0"},
    {"FRACCOL:VOLUME:AUTORESET", S, false, {18710, 18711, 0, 0}, "0"},
    {"FRACCOL:RECOVERY", S, false, {18800, 18801, 0, 0}, "0"},
    {"FRACCOL:RECOVERY:OVERFILL", S, false, {18806, 18807, 0, 0}, "0"},
    {"FRACCOL:RECOVERY:OUTOFPOSITIONS", S, false, {18808, 18809, 0, 0}, "0"},
    {"FRACCOL:CLUSTER:TOPOLOGY", S, false, {19200, 19201, 0, 0}, "1"},
    {"FRACCOL:OVERFILL", H, false, {19325, 19326, 0, 0}, "0"},
    {"FRACCOL:RINSE:PROGRAM", S, false, {18900, 18901, 0, 0}, "1,1"},
    {"FRACCOL:MSD_INSTALLED", S, false, {19089, 19090, 0, 0}, "0"},};

// One argument of a parsed instruction: an integer, a fixed-point number with its decimals or a text.
struct Argument
{
    // Integers travel as double too and are cast back to int32_t when the element is built.
    double value;
    int32_t decimals;  // -1 for an integer
};

// Builds a command as the parser would deliver it, with its arguments chained in the order given.
// The caller owns the returned object: most tests wrap it in a unique_ptr, while the time patterns
// are given the raw pointer.
TotabSignal* Instruction(int32_t token, const std::vector<Argument>& arguments)
{
    auto* instruction = new TotabSignal(token);
    // head owns the first element and through it the whole chain; last merely points at the tail,
    // so that appending needs no walk through the list.
    std::unique_ptr<ParElem> head;
    ParElem* last = nullptr;
    for (const Argument& argument : arguments)
    {
        // Any negative decimals value selects an integer element. The cast on the first branch
        // gives both branches of the conditional the common type ParElem*.
        ParElem* element = argument.decimals < 0
                               ? static_cast<ParElem*>(new ParElemInt(static_cast<int32_t>(argument.value),
                                                                      ParElem::DIR_INOUT, false, 1, false))
                               : new ParElemFixed(argument.value, ParElem::DIR_INOUT, false, 1, false, argument.decimals);
        // The first element goes to head, a later one to its predecessor. Ownership passes on
        // here, before last moves to the new element.
        if (last == nullptr)
            head.reset(element);
        else
            last->setNext(std::unique_ptr<ParElem>(element));
        last = element;
    }
    // Without arguments head is still null, and the instruction gets an empty list.
    instruction->setArgList(std::move(head));
    return instruction;
}

// Asks the device directly, without FractionCollectionCommands in between, so the result is the
// return value of the check and not a reply code stored in the instruction. 18602 is the set token
// of FRACCOL:TRIGGER:MODE.
int32_t Verify(DeviceFractionCollection& device, bool timeTableEntry, const std::vector<Argument>& arguments)
{
    std::unique_ptr<TotabSignal> command(Instruction(18602, arguments));
    return device.verifyFractionCollectionTRIGGER_MODE(*command, timeTableEntry);
}
}  // namespace

// Walks the registered descriptions and the literal copy in parallel and rebuilds the expected
// syntax heads and defaults from the mnemonic.
TEST(FractionCollectionCommandsTest, TheParametersAreDescribedInRegistrationOrder)
{
    const auto& parameters = FractionCollectionCommandTable::parameters();
    // Has to stop the test on a mismatch, because the loop indexes PARAMETERS with the size of the
    // other table.
    ASSERT_EQ(std::size(PARAMETERS), parameters.size());
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const ExpectedParameter& expected = PARAMETERS[i];
        const ParameterDescription& description = parameters[i];
        // Adds the mnemonic to a failure message inside the loop, which otherwise would show just
        // the differing values.
        SCOPED_TRACE(expected.mnemonic);
        EXPECT_EQ(ParameterDescription::KIND_BASIC, description.kind);
        EXPECT_EQ(expected.homeValue ? ParameterDescription::CATEGORY_HOME : ParameterDescription::CATEGORY_SYSTEM,
                  description.category);
        EXPECT_EQ(expected.timeTable, description.timeTableable != 0);
        // Ties the flag to the position: the thirteen time-table parameters, indices 0 to 12, have
        // to come before the others, because the constant TIME_TABLE_PARAMETERS marks the boundary
        // by count alone.
        EXPECT_EQ(i < FractionCollectionCommandTable::TIME_TABLE_PARAMETERS, expected.timeTable);
        const std::string mnemonic = expected.mnemonic;
        // The four forms stand in the same order as the tokens array, since one index serves both.
        // The head is just the start of the syntax; the argument types after it are not compared.
        const struct
        {
            uint32_t role;
            std::string head;
            uint32_t mask;
        } forms[] = {{ParameterDescription::ROLE_SET, mnemonic + " <inout:", expected.homeValue ? 4u : 8u},
                     {ParameterDescription::ROLE_QUERY, mnemonic + "? <out:", 1},
                     {ParameterDescription::ROLE_ACTUAL, "ACT:" + mnemonic + "? <out:", 1},
                     {ParameterDescription::ROLE_TIME_TABLE, "AT:" + mnemonic + " <inout:Fixed_0_99999_2><inout:", 16}};
        // row counts the forms that exist, form those that could. FRACCOL:FLOW has tokens 18700,
        // 18701, 18702 and 0, so it fills rows 0 to 2 and its rowCount has to be 3.
        uint32_t row = 0;
        for (uint32_t form = 0; form < 4; ++form)
        {
            if (expected.tokens[form] == 0)
                continue;
            // Guards the accesses below if a description has fewer rows than tokens are expected.
            ASSERT_LT(row, description.rowCount);
            EXPECT_EQ(forms[form].role, description.rows[row].role);
            // rfind with start position 0 can match at the very beginning only, so a result of 0
            // means that the syntax starts with the head.
            EXPECT_EQ(0u, std::string(description.rows[row].syntax).rfind(forms[form].head, 0)) << description.rows[row].syntax;
            EXPECT_EQ(forms[form].mask, description.rows[row].occupyMask);
            EXPECT_EQ(expected.tokens[form], description.rows[row].token);
            ++row;
        }
        EXPECT_EQ(row, description.rowCount);
        // Rows beyond rowCount have to hold a null syntax, up to the four that a description has
        // room for.
        for (; row < 4; ++row)
            EXPECT_EQ(nullptr, description.rows[row].syntax);
        ASSERT_EQ(1, description.defaultCount);
        // The default is a complete instruction, for example "FRACCOL:MAXFILL:MODE 0", not the
        // bare value.
        EXPECT_EQ(mnemonic + " " + expected.defaultValue, description.factoryDefaults[0]);
    }
}

// Pins the number of rows in each list and how many of them belong to another process.
TEST(FractionCollectionCommandsTest, TheDirectCommandsStandInSevenListsWithTheirOwners)
{
    const auto& lists = FractionCollectionCommandTable::syntaxLists();
    std::vector<size_t> sizes;
    size_t others = 0;
    for (const auto& list : lists)
    {
        sizes.push_back(list.size());
        for (const SyntaxTableEntry& row : list)
        {
            EXPECT_EQ(nullptr, row.handler);
            // The comparison yields 0 or 1, so others counts the rows with a different owner.
            others += std::string(row.ownerProcessName) != "FractionCollectionProcess";
        }
    }
    // The sizes add up to 49 rows; with 7 owned elsewhere, 42 remain for
    // FractionCollectionProcess.
    EXPECT_EQ((std::vector<size_t>{2, 9, 4, 8, 19, 4, 3}), sizes);
    // Calibration and preparation belong to the event controller, the manual trigger's table forms to the
    // time table.
    EXPECT_EQ(7u, others);
}

TEST(FractionCollectionCommandsTest, TheTriggerModeVerificationTellsTableEntriesFromHomeValues)
{
    // One device serves both kinds of instruction, so timeTableEntry alone tells the check which
    // rules apply.
    DeviceFractionCollection device;
    const struct
    {
        // The last argument shows the difference: -1 is accepted in a table entry and refused in a
        // home value, while 0 is accepted at home and refused in the table.
        bool timeTableEntry;
        std::vector<Argument> arguments;
        int32_t reply;
    } cases[] = {
        // The default instruction, and a home value with another combination.
        {false, {{0, -1}, {6, 3}, {100, 3}, {1, -1}, {0, -1}}, 0},
        {false, {{0, -1}, {6, 3}, {100, 3}, {1, -1}, {2, -1}}, 0},
        {false, {{1, -1}, {6, 3}, {100, 3}, {1, -1}, {0, -1}}, 502},
        {false, {{0, -1}, {7, 3}, {100, 3}, {1, -1}, {0, -1}}, 502},
        {false, {{0, -1}, {6, 3}, {100, 3}, {2, -1}, {0, -1}}, 502},
        {false, {{0, -1}, {6, 3}, {100, 3}, {1, -1}, {-1, -1}}, 502},
        {false, {{9, -1}, {6, 3}, {100, 3}, {1, -1}, {0, -1}}, 502},
        // Table entries: the smallest accepted values, and each limit crossed.
        {true, {{1, -1}, {1, 3}, {0.001, 3}, {1, -1}, {-1, -1}}, 0},
        {true, {{1, -1}, {10000, 3}, {2000000, 3}, {10000, -1}, {-1, -1}}, 0},
        {true, {{1, -1}, {6, 3}, {100, 3}, {1, -1}, {0, -1}}, 502},
        {true, {{1, -1}, {0.999, 3}, {100, 3}, {1, -1}, {-1, -1}}, 502},
        {true, {{1, -1}, {6, 3}, {0, 3}, {1, -1}, {-1, -1}}, 502},
        {true, {{1, -1}, {6, 3}, {100, 3}, {10001, -1}, {-1, -1}}, 502},
        {true, {{9, -1}, {6, 3}, {100, 3}, {1, -1}, {-1, -1}}, 502},
    };
    // The message prints the flag and the first, second and fifth arguments; cases that differ in
    // the third or fourth alone look alike in it.
    for (const auto& each : cases)
        EXPECT_EQ(each.reply, Verify(device, each.timeTableEntry, each.arguments))
            << each.timeTableEntry << " " << each.arguments[0].value << "," << each.arguments[1].value << ","
            << each.arguments[4].value;
}

TEST(FractionCollectionCommandsTest, DuringAnAnalysisTheSystemVariablesOfTheGroupAnswer851AndKeepTheirValue)
{
    DeviceFractionCollection device;
    FractionCollectionCommands commands(device);
    // Has to precede the commands, as the replies of 851 depend on this state.
    device.setInAnalysis(true);
    const struct
    {
        // The tokens are the set tokens of the table above, apart from 18902, which is no
        // parameter, and 18701, which is the query of FRACCOL:FLOW.
        int32_t token;
        std::vector<Argument> arguments;
        int32_t reply;
    } cases[] = {
        {18703, {{1, -1}}, 851},          // COLLECTIONMODE
        {19303, {{3, -1}}, 851},          // SCHEME
        {18714, {{5, 1}}, 851},           // NEEDLEPOSITION:OFFSET:TOP
        {18900, {{5, -1}, {-1, -1}}, 851},  // RINSE:PROGRAM
        {19313, {{2, -1}}, 851},          // RESERVED:ON
        {19306, {{4, -1}}, 0},            // FORBIDDEN:ON is applied
        {19329, {{1, -1}}, 0},            // OUTOFPOSITIONS
        {19327, {{1, -1}}, 0},            // OUTOFPOSITIONS:PREPARE
        {18600, {{0, -1}}, 851},          // ENABLE:METHOD refuses a change itself
        {18902, {{1, -1}}, 101},          // no rinse during an analysis
        {18701, {{1, -1}}, 506},          // a query the parameter handler answers
    };
    for (const auto& each : cases)
    {
        // The test keeps ownership: handleTotab gets the raw pointer and leaves its reply in the
        // object, which is read afterwards.
        std::unique_ptr<TotabSignal> command(Instruction(each.token, each.arguments));
        commands.handleTotab(command.get());
        EXPECT_EQ(each.reply, command->getReplyCode()) << each.token;
        // The acknowledge flag has to agree with the reply: 1 with reply 0, and 0 with any other
        // code.
        EXPECT_EQ(each.reply == 0 ? 1 : 0, command->getAck()) << each.token;
    }
    // The refused values must not have reached the device: the rinse interval is still 1 although
    // 5 was sent. The forbidden list, whose command was accepted, has moved to 4.
    EXPECT_EQ(0, device.getCollectionMode());
    EXPECT_EQ(0, device.getFractionCollectionScheme());
    EXPECT_EQ(0, device.getNeedleOffsetTop());
    EXPECT_EQ(1, device.getRinseInterval());
    EXPECT_EQ(1, device.getEnableMethod());
    EXPECT_EQ(4, device.getForbiddenLists().getActiveList());

    // The same command as the first case now succeeds, which shows that the analysis state caused
    // the refusal and not the value.
    device.setInAnalysis(false);
    std::unique_ptr<TotabSignal> command(Instruction(18703, {{1, -1}}));
    commands.handleTotab(command.get());
    EXPECT_EQ(0, command->getReplyCode());
    EXPECT_EQ(1, device.getCollectionMode());
}

// Covers the two other entry points of the handler, time patterns and verifications; both answer
// 506 for a parameter that the device does not examine here.
TEST(FractionCollectionCommandsTest, TimePatternsAndVerificationsOfOtherParametersAreNotTheDevicesToAccept)
{
    DeviceFractionCollection device;
    FractionCollectionCommands commands(device);
    // The flow is not programmable in the time table.
    TimePatternSig flow(1);
    // The pattern has no entries from which a token could be known, so it is set by hand.
    flow.setToken(18700);
    commands.handleTTSig(&flow);
    EXPECT_EQ(506, flow.getReplyCode());
    // An ON parameter is accepted whatever its value; a peak-parameter set by its checks.
    const struct
    {
        // The refused 19015 set differs from the factory default in its fifth value alone, 5
        // instead of 3000. The accepted one reaches as far as -10000 in the second value and 10000
        // in the fifth.
        int32_t token;
        std::vector<Argument> arguments;
        int32_t reply;
    } cases[] = {
        {19034, {{7, -1}}, 0},
        {19046, {{1, -1}}, 0},
        {19015, {{1, -1}, {5, 3}, {5, 2}, {5, 2}, {5, 3}, {0, -1}, {30, 3}}, 502},
        {19015, {{1, -1}, {-10000, 3}, {5, 2}, {5, 2}, {10000, 3}, {0, -1}, {30, 3}}, 0},
        {18700, {{1, 3}}, 506},
    };
    for (const auto& each : cases)
    {
        // The verification signal refers to this instruction, and the reply is read from the
        // instruction, not from the signal.
        std::unique_ptr<TotabSignal> examined(Instruction(each.token, each.arguments));
        VerifySig verification(examined.get(), nullptr, false, VerifySig::FORM_PLAIN);
        commands.handleVerify(&verification);
        EXPECT_EQ(each.reply, examined->getReplyCode()) << each.token;
    }
}

// Follows one parameter set through assignment, repetition, query and reset. The setters return
// whether anything changed, so repeating the same input has to give false.
TEST(FractionCollectionCommandsTest, APeakDetectorSetKeepsItsServerUpperCaseAndItsDownSlopeNegated)
{
    PeakDetectorParamsComplete set(2);
    std::unique_ptr<TotabSignal> named(new TotabSignal(19060));
    named->setArgList(std::make_unique<ParElemStr>("det_a", ParElem::DIR_INOUT, false, 1, false));
    named->getArgList()->setNext(std::make_unique<ParElemInt>(3, ParElem::DIR_INOUT, false, 1, false));
    EXPECT_TRUE(set.setPeakDetector(*named));
    EXPECT_EQ("DET_A", set.getServer());
    // The name is sent again as "det_a" while "DET_A" is stored, so the comparison must not take
    // the difference in case for a change.
    EXPECT_FALSE(set.setPeakDetector(*named));

    auto pattern = std::make_unique<TimePatternSig>(2);
    const std::vector<Argument> defaults = {{1, -1}, {5, 3}, {5, 2}, {5, 2}, {3000, 3}, {0, -1}, {30, 3}};
    // Entry, home value and the pattern's own argument list each get a separate instruction or
    // copy. The test does not free the first two, which are left to the pattern.
    pattern->add(0, Instruction(19011, defaults));
    pattern->addHome(Instruction(19011, defaults));
    std::unique_ptr<TotabSignal> own(Instruction(19011, defaults));
    pattern->setArgList(own->cloneArgList());
    // A new set holds the down slope as +5; the sign turns when parameters are taken over, even
    // though the numbers equal the defaults. The first call therefore reports a change.
    EXPECT_DOUBLE_EQ(5.0, set.getDownSlope());
    EXPECT_TRUE(set.setPeakDetectionParameters(*pattern));
    EXPECT_DOUBLE_EQ(-5.0, set.getDownSlope());
    // The instruction still says 5 and the set holds -5, yet this is no change: the comparison has
    // to allow for the sign.
    EXPECT_FALSE(set.setPeakDetectionParameters(*pattern));
    std::unique_ptr<TotabSignal> query(Instruction(19014, {{0, -1}, {0, 3}, {0, 2}, {0, 2}, {0, 3}, {0, -1}, {0, 3}}));
    set.writeParameters(*query);
    // The query turns the sign back, so a client reads the 5 that it sent.
    EXPECT_FLOAT_EQ(5.0f, query->getFloat(3, 0));

    // Only the on state and the peak state stay out of the comparison; an empty server resets all.
    PeakDetectorParamsComplete fresh(2);
    // Both states left out of the comparison are set to 1 first, so that the reset further down
    // has something to clear.
    set.setPeakState(1);
    std::unique_ptr<TotabSignal> on(Instruction(19030, {{1, -1}}));
    EXPECT_TRUE(set.setOn(*on));
    EXPECT_FALSE(set == fresh);
    named->setStr("", 0, 0);
    EXPECT_TRUE(set.setPeakDetector(*named));
    EXPECT_TRUE(set == fresh);
    // Equality says nothing about these two states, so they are read one by one. The detector
    // number is identity, not setting, and survives the reset.
    EXPECT_EQ(0, set.getOn());
    EXPECT_EQ(0, set.getPeakState());
    EXPECT_EQ(2, set.getNumber());
}

// Builds two trays with four positions each and follows one position, tray 1, row 2, column 1,
// from filling to emptying.
TEST(FractionCollectionCommandsTest, TheFillVolumesAreSetQueriedEmptiedAndListedInTableOrder)
{
    DeviceFractionCollection device;
    ODF_PlateGrid grid;
    grid.grid_idx = 1;
    grid.grid_num_points = ODF_Vector2I{2, 2};
    grid.volume = 1500.0;
    // Tray 2 is registered first on purpose: the listing below still has to begin with tray 1.
    for (int32_t tray : {2, 1})
        device.getPositions().processTrayConfigurationChanged(
            FractionBedConfigurationSig(15, grid, "Plate", tray, 1, FractionCollectionPosition::NORMAL_POS));
    // The five indices are tray, rack, unit, row and column.
    const int32_t position[] = {1, 1, 1, 2, 1};
    // 1500.5 exceeds the position's volume of 1500 and is refused, before 0.5 is accepted.
    EXPECT_EQ(3810, device.doFractionCollectionVOLUME_SET(position, 1500.5));
    EXPECT_EQ(0, device.doFractionCollectionVOLUME_SET(position, 0.5));
    // Row 3 does not exist in a grid of two by two; the reply is the same 3810 as for too large a
    // volume.
    const int32_t missing[] = {1, 1, 1, 3, 1};
    EXPECT_EQ(3810, device.doFractionCollectionVOLUME_SET(missing, 1.0));
    EXPECT_EQ(0, device.setFractionCollectionMAXFILL(2000000));

    // The first five arguments name the position; the three fixed-point ones at indices 5 to 7 are
    // placeholders that the device overwrites.
    std::unique_ptr<TotabSignal> query(Instruction(18720, {{1, -1}, {1, -1}, {1, -1}, {2, -1}, {1, -1}, {0, 3}, {0, 3}, {0, 3}}));
    EXPECT_EQ(0, device.queryFractionCollectionVOLUME(*query));
    // Answers are a thousandth of the stored value with three decimals: 0.5 becomes 0.0005 and
    // rounds up to 0.001, 1500 becomes 1.500 and the limit of 2000000 becomes 2000.000.
    EXPECT_EQ(std::string("0.001"), query->getFixedPoint(5, 0).toString());
    EXPECT_EQ(std::string("1.500"), query->getFixedPoint(6, 0).toString());
    EXPECT_EQ(std::string("2000.000"), query->getFixedPoint(7, 0).toString());

    // Trays in the table's order, row by row; a position never filled lists 0.
    const std::vector<std::string> lines = device.volumeListLines();
    // Two trays of four positions give eight lines. The assertion protects the indexing below.
    ASSERT_EQ(8u, lines.size());
    EXPECT_EQ("{\"Tray\":1,\"Rack\":1,\"Unit\":1,\"Row\":1,\"Col\":1,\"Vol\":\"0.000\",\"MaxVolLoc\":\"1.500\","
              "\"MaxVolMeth\":\"2000.000\"}",
              lines[0]);
    EXPECT_EQ(0u, lines[2].rfind("{\"Tray\":1,\"Rack\":1,\"Unit\":1,\"Row\":2,\"Col\":1,\"Vol\":\"0.001\",", 0));
    EXPECT_EQ(0u, lines[4].rfind("{\"Tray\":2,", 0));

    // A tray the bed does not have is refused; the tray that exists is emptied.
    const int32_t farTray[] = {22, 1};
    // The second argument tells how many leading indices count: two here, tray and rack.
    EXPECT_EQ(3810, device.doFractionCollectionVOLUME_ZERO(farTray, 2));
    // With a count of 1 just the tray number of position is used, so the whole of tray 1 is
    // emptied, including the position filled above.
    EXPECT_EQ(0, device.doFractionCollectionVOLUME_ZERO(position, 1));
    EXPECT_EQ(0u, device.volumeListLines()[2].rfind("{\"Tray\":1,\"Rack\":1,\"Unit\":1,\"Row\":2,\"Col\":1,\"Vol\":\"0.000\",", 0));
}

// FRACCOL:PEAKINFO? answers the run times of the last begin and end of peak of the first peak detector,
// 0 and 0 without one; a run's start clears them.
TEST(FractionCollectionCommandsTest, ThePeakInfoAnswersTheFirstDetectorsLastPeakUntilTheNextRunStarts)
{
    DeviceFractionCollection device;
    FractionCollectionCommands commands(device);
    // Sends a fresh query on each call, with two integer slots for the answer, and joins them as
    // "begin,end".
    const auto info = [&] {
        std::unique_ptr<TotabSignal> query(Instruction(19025, {{0, -1}, {0, -1}}));
        commands.handleTotab(query.get());
        EXPECT_EQ(0, query->getReplyCode());
        return std::to_string(query->getInt(0, 0)) + "," + std::to_string(query->getInt(1, 0));
    };
    EXPECT_EQ("0,0", info());
    ExternalTriggerSources& sources = device.getPeakDetectorSources();
    // Number 2 is added before number 1 and also reports first, so neither the order of
    // registration nor that of events can decide which detector is the first.
    sources.addSource(-1, 0x8072, 2, "P5109K:DEAAB00238");
    sources.addSource(-1, 0x8071, 1, "P5109K:DEAAB00237");
    constexpr int32_t BEGIN = 6;
    constexpr int32_t END = 7;
    // The begin at 9000 belongs to detector 2 and must not show in the answer. These events also
    // queue trigger signals to this thread, which the loop at the end takes out and frees so that
    // they do not stay behind in its queue.
    sources.eventFromRemotePeakDetector(0x8072, 1, 9000, BEGIN);
    sources.eventFromRemotePeakDetector(0x8071, 1, 1500, BEGIN);
    EXPECT_EQ("1500,0", info());
    // An end of peak fills the second number and keeps the begin of 1500.
    sources.eventFromRemotePeakDetector(0x8071, 1, 2500, END);
    EXPECT_EQ("1500,2500", info());
    device.processRunTimerRunStartSignal(1.0, 1);
    EXPECT_EQ("0,0", info());
    // The sources' triggers came to this thread.
    while (SigBase* trigger = OSUtil::Receive(nullptr, OSUtil::RECEIVE_NO_WAIT))
        trigger->free();
}

// A time pattern's trace line names the instructions of its entry in force, the next two and home; a
// pattern without entries names none.
TEST(FractionCollectionCommandsTest, ATimePatternsTraceNamesItsEntriesInForceNextNextNextAndHome)
{
    // The server has to exist before the block sends it commands.
    TraceServerFixture server;
    TraceTestBlock block("FractionCommandsTrace");
    // The stream is switched on before the handler runs, as its lines are collected from that
    // output.
    block.Run([] { TraceServer::ExecuteCommand("set FCCommandsTimePattern stream level 1"); });
    const std::vector<std::string> lines = block.RunAndCollect([] {
        DeviceFractionCollection device;
        FractionCollectionCommands commands(device);
        TimePatternSig pattern(4);
        // At run time 0 the entry at 0 is the one in force and is traced as "prev"; 100 and 200
        // follow as "next" and "nextnext", and the entry at INFINITE appears as "Home".
        const std::pair<uint32_t, const char*> entries[] = {
            {0, "FRACCOL:FLOW 1"}, {100, "FRACCOL:FLOW 2"}, {200, "FRACCOL:FLOW 3"}, {TimePatternSig::INFINITE, "FRACCOL:FLOW 4"}};
        for (const auto& [time, text] : entries)
        {
            auto* instruction = new TotabSignal(18700);
            // The text is passed as an argument to "%s", so a percent sign in it would not be read
            // as a format.
            instruction->setInstruction("%s", text);
            pattern.add(time, instruction);
        }
        commands.handleTTSig(&pattern);
        TimePatternSig empty(1);
        empty.setToken(18700);
        commands.handleTTSig(&empty);
    });
    // Undoes the trace setting once the lines are collected.
    block.Run([] { TraceServer::ExecuteCommand("clear FCCommandsTimePattern all"); });
    // The expected block spans several lines, so the lines are joined again before the search.
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    EXPECT_NE(std::string::npos, text.find("FractionCollectionCommands::handleTTSig( runTime 0 ): \n    prev     FRACCOL:FLOW 1"
                                           "\n    next     FRACCOL:FLOW 2\n    nextnext FRACCOL:FLOW 3"
                                           "\n    Home     FRACCOL:FLOW 4"))
        << text;
    // The empty pattern is handled last, so its heading has to end the output with no entry lines
    // after it.
    EXPECT_TRUE(text.ends_with("FractionCollectionCommands::handleTTSig( runTime 0 ): \n")) << text;
}
