/*
 * Holds the command tables of the robot module and hands them to the parser. A row joins a
 * command's syntax text, its number, the name of the module that takes it and its occupation
 * class. registerRobotSyntax registers the argument ranges and then four of the five tables; the
 * bed table goes in through registerBedSyntax, which leaves the ranges to its caller.
 * registerBedListings does not use the tables and ties listing keywords to the process that hosts
 * the bed control. The tables are constants that live as long as the program, so pointers to them
 * stay valid.
 */
#include "RobotSyntax.h"

#include "DeviceBedControl.h"
#include "Parser.h"
#include "RegisterListing.h"

#include <iterator>

namespace
{
constexpr const char* ROBOT = "PelkoRobot";
// Named by the first two rows of serviceList; each other row in the tables names the robot module.
constexpr const char* EVENT_CONTROLLER = "EventController";

// The occupation classes of the robot's commands.
constexpr uint32_t QUERY = 1u << 0;
// Used by one row, ROBOT:SERVICE:ENCLOSURE; the matching query is of class QUERY.
constexpr uint32_t SYSTEM_VARIABLES = 1u << 3;
// Goes with the tilde: a row whose text begins with one has this class, and no other row has it.
// New rows should keep the two in step.
constexpr uint32_t NON_OFFICIALS = 1u << 10;
constexpr uint32_t CONTROL = 1u << 14;
constexpr uint32_t MAINTENANCE = 1u << 20;

// The kind given to both rows of ranges, whose text then holds integer limits and a step.
constexpr int32_t INTEGER_RANGE = 1;

// Named argument types that the syntax texts use like any other type, as in <inout:PelkoDrawer>.
// The text 0..3 STEP 1 admits the four values 0, 1, 2 and 3. Renaming a range means changing the
// rows that refer to it as well.
const RangeTableRow ranges[] = {
    {"PelkoDrawer", INTEGER_RANGE, "0..3 STEP 1"},
    {"PelkoContainer", INTEGER_RANGE, "0..3 STEP 1"},
};

// The numbers run from 17400 to 17434 without a gap, and a command is told apart by its number, so
// a new row needs one of its own. Square brackets enclose arguments that may be left out, and they
// can nest: ROBOT:POS takes two integers, or seven, or seven and a float. ROBOT:POS? gives back
// seven integers and a float too, followed by a string, and ACT:ROBOT:POS? has the same argument
// list.
const SyntaxTableEntry robotList[] = {
    {"ROBOT:TRANS:ALLOC? <out:Int_0_1><out:int>", 17400, ROBOT, nullptr, QUERY},
    {"ROBOT:TRANS:ALLOC <out:int>", 17401, ROBOT, nullptr, MAINTENANCE},
    {"ROBOT:TRANS:DEALLOC <out:int>", 17402, ROBOT, nullptr, MAINTENANCE},
    {"ROBOT:POS <inout:int><inout:int>[<inout:int><inout:int><inout:int><inout:int><inout:int>[<inout:float>]]", 17403, ROBOT, nullptr, MAINTENANCE},
    {"ROBOT:FCVALVE <inout:Int_0_1>", 17404, ROBOT, nullptr, MAINTENANCE},
    {"ROBOT:POS? <out:int><out:int><out:int><out:int><out:int><out:int><out:int><out:float><out:str>", 17405, ROBOT, nullptr, QUERY},
    {"ROBOT:ZAXIS:POS? <out:float>", 17406, ROBOT, nullptr, QUERY},
    {"ROBOT:FCVALVE? <out:Int_0_1>", 17407, ROBOT, nullptr, QUERY},
    {"~ROBOT:ME? <out:str>", 17408, ROBOT, nullptr, NON_OFFICIALS},
    {"~ROBOT:TRANS:ALLOC? <out:Int_0_1><out:int><out:str>", 17409, ROBOT, nullptr, NON_OFFICIALS},
    {"ROBOT:TRANS:ALLOCRST", 17410, ROBOT, nullptr, CONTROL},
    {"ROBOT:ZAXIS:POS <inout:Fixed_-1000_1000_3>", 17411, ROBOT, nullptr, CONTROL},
    {"ROBOT:CALIB:STATE? <inout:int><inout:int><out:int>", 17412, ROBOT, nullptr, QUERY},
    {"ROBOT:CALIB:PRM? <inout:int><inout:int><inout:int><out:float...>", 17413, ROBOT, nullptr, QUERY},
    {"~ROBOT:CALIB:PRM <inout:int><inout:int><inout:int><inout:float...>", 17414, ROBOT, nullptr, NON_OFFICIALS},
    {"~ROBOT:CALIB:SCANSIM:PRM <inout:int><inout:int><inout:int><inout:float...>", 17415, ROBOT, nullptr, NON_OFFICIALS},
    {"~ROBOT:CALIB:SCANSIM:PRM? <inout:int><inout:int><inout:int><out:float...>", 17416, ROBOT, nullptr, NON_OFFICIALS},
    {"~ROBOT:CALIB:COORD? <inout:int><inout:float><inout:float><out:int><out:int><out:int><out:float><out:float><out:Int_0_1>", 17417, ROBOT, nullptr, NON_OFFICIALS},
    {"~ROBOT:CALIB:SCPCRD? <inout:int><inout:int><inout:int><inout:float><inout:float><out:int><out:float><out:float><out:Int_0_1>", 17418, ROBOT, nullptr, NON_OFFICIALS},
    {"~ROBOT:CALIB:RANGE? <inout:int><inout:int><inout:int><out:float><out:float><out:float><out:float>", 17419, ROBOT, nullptr, NON_OFFICIALS},
    {"~ROBOT:CALIB:SCAN <inout:int><inout:int><inout:int><inout:int>", 17420, ROBOT, nullptr, NON_OFFICIALS},
    {"~ROBOT:CALIB:SCANSIM <inout:Int_0_1>", 17421, ROBOT, nullptr, NON_OFFICIALS},
    {"~ROBOT:CALIB:SCANSIM? <out:Int_0_1>", 17422, ROBOT, nullptr, NON_OFFICIALS},
    {"~ROBOT:CALIB? <inout:int><inout:int><inout:int><out:int>", 17423, ROBOT, nullptr, NON_OFFICIALS},
    {"~ROBOT:CALIB:POINT? <inout:int><inout:int><inout:int><inout:int><out:int><out:float><out:float><out:float><out:float>", 17424, ROBOT, nullptr, NON_OFFICIALS},
    {"~ROBOT:CALIB:EXEC <inout:int><inout:int><inout:int><inout:int>", 17425, ROBOT, nullptr, NON_OFFICIALS},
    {"~ROBOT:CALIB:SCANSIM:MODE <inout:int><inout:int><inout:int><inout:Int_0_1>", 17426, ROBOT, nullptr, NON_OFFICIALS},
    {"~ROBOT:CALIB:SCANSIM:MODE? <inout:int><inout:int><inout:int><out:Int_0_1>", 17427, ROBOT, nullptr, NON_OFFICIALS},
    {"~ROBOT:CALIB:IGNORE <inout:int>", 17428, ROBOT, nullptr, NON_OFFICIALS},
    {"~ROBOT:CALIB:IGNORE? <out:int>", 17429, ROBOT, nullptr, NON_OFFICIALS},
    {"~ROBOT:CALIB:TEST <inout:int><inout:int><inout:int><inout:int><inout:int><out:Int_0_1>", 17430, ROBOT, nullptr, NON_OFFICIALS},
    {"ACT:ROBOT:POS? <out:int><out:int><out:int><out:int><out:int><out:int><out:int><out:float><out:str>", 17431, ROBOT, nullptr, QUERY},
    {"~ROBOT:ANAENDOK <inout:Int_0_2>", 17432, ROBOT, nullptr, NON_OFFICIALS},
    {"~ROBOT:VALVECLOSED <inout:Int_0_2>", 17433, ROBOT, nullptr, NON_OFFICIALS},
    {"ROBOT:HOME", 17434, ROBOT, nullptr, CONTROL},
};

// Rows 20301 to 20303 use the range PelkoDrawer and 20302 also uses PelkoContainer, so this table
// depends on registerBedRanges. A bracketed group is one unit: ~BED:SIM:DRAWER takes the drawer
// alone or the drawer and three more values.
const SyntaxTableEntry bedSimulationList[] = {
    {"~BED:SIM [<inout:Int_0_1>]", 20300, ROBOT, nullptr, NON_OFFICIALS},
    {"~BED:SIM:DRAWER <inout:PelkoDrawer>[<inout:Int_0_1><inout:Int_0_1><inout:Int_0_1>]", 20301, ROBOT, nullptr, NON_OFFICIALS},
    {"~BED:SIM:CONTAINER:TAG <inout:PelkoDrawer><inout:PelkoContainer>[<inout:String_20><inout:String_20><inout:String_20>]", 20302, ROBOT, nullptr, NON_OFFICIALS},
    {"~BED:DRAWER:LOCK <inout:PelkoDrawer><inout:Int_0_1>", 20303, ROBOT, nullptr, NON_OFFICIALS},
    {"~BED:CONFIG:RACK <inout:int>[<inout:String_100><inout:String_100><inout:String_100>]", 20304, ROBOT, nullptr, NON_OFFICIALS},
    {"~BED:DRAWER:LOCK? <out:Int_0_10><out:Int_0_10><out:Int_0_10>", 20305, ROBOT, nullptr, NON_OFFICIALS},
    {"~BED:ANAENDOK <inout:Int_0_2>", 20306, ROBOT, nullptr, NON_OFFICIALS},
};

// The texts share one prefix, but the rows do not share one receiver: 19400 and 19401 are
// addressed to the event controller and the other five to the robot module. The module name in the
// row decides this, so it must be kept when rows are moved or copied.
const SyntaxTableEntry serviceList[] = {
    {"ROBOT:SERVICE:ON", 19400, EVENT_CONTROLLER, nullptr, MAINTENANCE},
    {"ROBOT:SERVICE:OFF", 19401, EVENT_CONTROLLER, nullptr, MAINTENANCE},
    {"ROBOT:SERVICE:MEASURE <inout:PelkoDrawer>", 19402, ROBOT, nullptr, MAINTENANCE},
    {"ROBOT:SERVICE:CALIB:STORE", 19403, ROBOT, nullptr, MAINTENANCE},
    {"ROBOT:SERVICE:CALIB:ZERO", 19404, ROBOT, nullptr, MAINTENANCE},
    {"ROBOT:SERVICE:ENCLOSURE <inout:Int_0_1>", 19405, ROBOT, nullptr, SYSTEM_VARIABLES},
    {"ROBOT:SERVICE:ENCLOSURE? <out:Int_0_1>", 19406, ROBOT, nullptr, QUERY},
};

// ~HW:ZAXIS:BTMSNS and ~HW:ZAXIS:~BTMSNS have the same argument list and differ in the inner tilde
// and in their numbers, 17521 and 17525. They are two commands, so a change to the arguments of
// one does not reach the other.
const SyntaxTableEntry hardwareList[] = {
    {"~HW:SOLE:SWITCH <inout:Int_0_10><inout:Int_0_100><inout:Int_0_1>", 17500, ROBOT, nullptr, NON_OFFICIALS},
    {"~HW:TRANS:HIDE", 17501, ROBOT, nullptr, NON_OFFICIALS},
    {"~HW:ZAXIS:POS <inout:Fixed_-1000_1000_3>", 17502, ROBOT, nullptr, NON_OFFICIALS},
    {"~HW:TRANS:Y <inout:float>", 17503, ROBOT, nullptr, NON_OFFICIALS},
    {"~HW:TRANS:T <inout:float>", 17504, ROBOT, nullptr, NON_OFFICIALS},
    {"~HW:TRANS:OFF", 17505, ROBOT, nullptr, NON_OFFICIALS},
    {"~HW:TRANS:RESET", 17506, ROBOT, nullptr, NON_OFFICIALS},
    {"~HW:ZAXIS:Z <inout:Fixed_-1000_1000_3><inout:Fixed_-100_2000_1><inout:Int_-32k_32k>", 17507, ROBOT, nullptr, NON_OFFICIALS},
    {"~HW:ZAXIS:HOME", 17508, ROBOT, nullptr, NON_OFFICIALS},
    {"~HW:TRANS:CPOS? <out:float><out:float><out:int>", 17509, ROBOT, nullptr, NON_OFFICIALS},
    {"~HW:SOLE:TEST <inout:Int_0_10>[<inout:Fixed_0_100000_1>]", 17510, ROBOT, nullptr, NON_OFFICIALS},
    {"~HW:TRANS:PPOS <inout:float><inout:float>[<inout:int>]", 17511, ROBOT, nullptr, NON_OFFICIALS},
    {"~HW:ZAXIS:OFF", 17512, ROBOT, nullptr, NON_OFFICIALS},
    {"~HW:LIGHT:DRAWER <inout:Int_1_10><inout:Int_0_2>", 17513, ROBOT, nullptr, NON_OFFICIALS},
    {"~HW:DRAWER <inout:Int_0_1><inout:Int_0_1><inout:Int_0_1>", 17514, ROBOT, nullptr, NON_OFFICIALS},
    {"~HW:SCAN:SPOT <inout:Fixed_-5000_+5000_3><inout:Fixed_-5000_+5000_3>[<inout:Int_1_10>]", 17515, ROBOT, nullptr, NON_OFFICIALS},
    {"~HW:SPOT:POS <inout:Fixed_-5000_+5000_3><inout:Fixed_-5000_+5000_3>", 17516, ROBOT, nullptr, NON_OFFICIALS},
    {"~HW:TRANS:PPOS? <out:float><out:float>", 17517, ROBOT, nullptr, NON_OFFICIALS},
    {"~HW:ZAXIS:POS? <out:Fixed_-1000_1000_3>", 17518, ROBOT, nullptr, NON_OFFICIALS},
    {"~HW:TRANS:CPOS <inout:float><inout:float>[<inout:int>]", 17519, ROBOT, nullptr, NON_OFFICIALS},
    {"~HW:ZAXIS:INIT", 17520, ROBOT, nullptr, NON_OFFICIALS},
    {"~HW:ZAXIS:BTMSNS <inout:Fixed_-1000_1000_3><inout:Fixed_-1000_1000_3><inout:Fixed_-1000_1000_3><inout:Fixed_-100_2000_1><inout:Int_-32k_32k><out:Fixed_-1000_1000_3><out:Int_0_1>", 17521, ROBOT, nullptr, NON_OFFICIALS},
    {"~HW:ZAXIS:BLCKTMO <inout:int><inout:Int_0_1>", 17522, ROBOT, nullptr, NON_OFFICIALS},
    {"~HW:ZAXIS:BLCKTMO? <out:int><out:Int_0_1>", 17523, ROBOT, nullptr, NON_OFFICIALS},
    {"~HW:TRANS:INIT", 17524, ROBOT, nullptr, NON_OFFICIALS},
    {"~HW:ZAXIS:~BTMSNS <inout:Fixed_-1000_1000_3><inout:Fixed_-1000_1000_3><inout:Fixed_-1000_1000_3><inout:Fixed_-100_2000_1><inout:Int_-32k_32k><out:Fixed_-1000_1000_3><out:Int_0_1>", 17525, ROBOT, nullptr, NON_OFFICIALS},
    {"~HW:ZAXIS:RESET", 17526, ROBOT, nullptr, NON_OFFICIALS},
};

// These rows are not registered by registerRobotSyntax. Where a row takes both a drawer and a
// container, the drawer comes first, and ranges limits each of them to 0 to 3.
const SyntaxTableEntry bedList[] = {
    {"ACT:BED:CONTAINER? <inout:PelkoDrawer><inout:PelkoContainer><out:Int_0_1><out:Int_0_1><out:Int_0_1><out:String_20><out:String_20><out:String_20>", 17600, ROBOT, nullptr, QUERY},
    {"ACT:BED:DRAWERS? <out:Int_0_1><out:Int_0_1><out:Int_0_1><out:Int_0_1><out:Int_0_1><out:Int_0_1>", 17601, ROBOT, nullptr, QUERY},
    {"BED:PLATE:SET <inout:PelkoDrawer><inout:PelkoContainer><inout:String_100>[<inout:int>]", 17602, ROBOT, nullptr, CONTROL},
    {"BED:PLATE:SET? <inout:PelkoDrawer><inout:PelkoContainer><out:String_100><out:int>", 17603, ROBOT, nullptr, QUERY},
    {"BED:PLATE:ACT? <inout:PelkoDrawer><inout:PelkoContainer><out:String_100><out:int>", 17604, ROBOT, nullptr, QUERY},
    {"BED:CONFIG? <inout:PelkoDrawer><inout:PelkoContainer><out:str>", 17605, ROBOT, nullptr, QUERY},
    {"BED:CONFIG:UNIT? <inout:PelkoDrawer><inout:PelkoContainer><inout:int><out:str>", 17606, ROBOT, nullptr, QUERY},
    {"BED:WASHPORT <inout:String_100>", 17607, ROBOT, nullptr, CONTROL},
    {"BED:WASHPORT? <out:String_100>", 17608, ROBOT, nullptr, QUERY},
    {"BED:VIRTUALPOSRACK <inout:String_100>", 17609, ROBOT, nullptr, CONTROL},
    {"BED:VIRTUALPOSRACK? <out:String_100>", 17610, ROBOT, nullptr, QUERY},
};

// Taking the table as a reference to an array lets the compiler deduce N: serviceList gives 7, and
// a new row is counted without further change. A plain pointer does not compile here, so a table
// cannot be passed with its length lost.
template <size_t N>
void registerList(const SyntaxTableEntry (&rows)[N])
{
    Parser::registerSyntaxList(static_cast<uint32_t>(N), rows);
}
}  // namespace

void RobotSyntax::registerRobotSyntax()
{
    // The ranges go in ahead of the rows in bedSimulationList and serviceList that refer to them.
    registerBedRanges();
    registerList(robotList);
    registerList(bedSimulationList);
    registerList(serviceList);
    registerList(hardwareList);
}

// Can be called without registerRobotSyntax, for a caller that wants the bed table alone.
// registerRobotSyntax calls it too, so a caller of both hands the same two rows to the parser
// twice.
void registerBedRanges()
{
    Parser::registerRangeList(static_cast<uint32_t>(std::size(ranges)), ranges);
}

// Registers the rows and nothing else. They refer to PelkoDrawer and PelkoContainer, so
// registerBedRanges or registerRobotSyntax has to be called as well.
void registerBedSyntax()
{
    registerList(bedList);
}

void registerBedListings()
{
    // The process id is read once and used for every keyword, so the bed control must know its
    // host by the time of this call; a host that changes later is not picked up here.
    const int32_t host = DeviceBedControl::instance()->getHostPid();
    for (const char* keyword : DeviceBedControl::LISTINGS)
        RegisterListing(host, keyword, false);
}
