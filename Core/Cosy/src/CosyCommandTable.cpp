/*
 * Hands out the command syntax of five constant tables by list number. Every row couples a syntax
 * string with a token counted from TOKEN_OFFSET, a module name, a null pointer and a flag value.
 * LISTS pairs each table with its row count; rows() and rowCount() look up the same entry, so a
 * caller asks both with one number and walks from row 0 to count - 1. Nothing changes at run time,
 * so the two calls may come in any order.
 */
#include "CosyCommandTable.h"

#include <iterator>

namespace
{
using namespace CosyCommandTable;

// The tokens run without a gap from 11900 to 11936 above the offset, which makes 37 rows. The
// module name varies only in this table; the others name Cosy throughout. The flag follows the
// spelling of the command: 0x400 where it contains a tilde, 0x1 for a query without one, and 0x80
// for the rest. COSY:TOUT and COSY:TOUT? are therefore separate rows with 0x80 and 0x1.
const SyntaxTableEntry GENERAL[] = {
    {"COSY:RSET", TOKEN_OFFSET + 11900, "Cosy", nullptr, 0x80},
    {"~FORCE:REPLY <inout:String_20><inout:Int_0_2147483647>[<inout:Int_0_65535>]", TOKEN_OFFSET + 11901, "Cosy", nullptr, 0x400},
    {"~FORCE:ERROR <inout:Int_0_2147483647><inout:Int_0_2147483647>", TOKEN_OFFSET + 11902, "Cosy", nullptr, 0x400},
    {"~TCNT:SET <inout:Int_0_10><inout:int>", TOKEN_OFFSET + 11903, "CounterManager", nullptr, 0x400},
    {"~TCNT:INC <inout:Int_0_10>[<inout:Int_1_2147483647>]", TOKEN_OFFSET + 11904, "CounterManager", nullptr, 0x400},
    {"~TCNT:DEC <inout:Int_0_10>[<inout:Int_1_2147483647>]", TOKEN_OFFSET + 11905, "CounterManager", nullptr, 0x400},
    {"ACT:~TCNT? <inout:Int_0_10><out:int>", TOKEN_OFFSET + 11906, "CounterManager", nullptr, 0x400},
    {"~COSY:DBUG:STAT? <out:str>", TOKEN_OFFSET + 11907, "Cosy", nullptr, 0x400},
    {"~COSY:MAPSYNC <inout:Sync><inout:Sync>", TOKEN_OFFSET + 11908, "SyncManager", nullptr, 0x400},
    {"~COSY:ERASESYNCMAP <inout:Sync>", TOKEN_OFFSET + 11909, "SyncManager", nullptr, 0x400},
    {"~COSY:MAPSYNC? <inout:Sync><out:int>", TOKEN_OFFSET + 11910, "SyncManager", nullptr, 0x400},
    {"COSY:NEW <inout:Int_-32k_32k>[<inout:Int_0_2>] [<inout:String_100>]", TOKEN_OFFSET + 11911, "Cosy", nullptr, 0x80},
    {"ACT:INST? <inout:Int_-32k_32k><out:str>", TOKEN_OFFSET + 11912, "Cosy", nullptr, 0x1},
    {"COSY:TOUT <inout:Fixed2_0_MAX>", TOKEN_OFFSET + 11913, "Cosy", nullptr, 0x80},
    {"~COSY:DBUG:CLIS? <inout:Int_-32k_32k>", TOKEN_OFFSET + 11914, "Cosy", nullptr, 0x400},
    {"~COSY:DBUG:FACT?", TOKEN_OFFSET + 11915, "Cosy", nullptr, 0x400},
    {"~COSY:DBUG:CLK?", TOKEN_OFFSET + 11916, "ClockManager", nullptr, 0x400},
    {"~COSY:DBUG:WAIT?", TOKEN_OFFSET + 11917, "SyncManager", nullptr, 0x400},
    {"~COSY:DBUG:SYNC?", TOKEN_OFFSET + 11918, "SyncManager", nullptr, 0x400},
    {"~COSY:DBUG:CNT?", TOKEN_OFFSET + 11919, "CounterManager", nullptr, 0x400},
    {"COSY:TOUT? <out:Fixed2_0_MAX>", TOKEN_OFFSET + 11920, "Cosy", nullptr, 0x1},
    {"COSY:ACT? <inout:Int_-32k_32k><out:str>", TOKEN_OFFSET + 11921, "Cosy", nullptr, 0x1},
    {"COSY:SND <inout:Sync>", TOKEN_OFFSET + 11922, "Cosy", nullptr, 0x80},
    {"COSY:CLR0 <inout:Int_1_2147483647>", TOKEN_OFFSET + 11923, "Cosy", nullptr, 0x80},
    {"COSY:STOP <inout:Int_-32k_32k>", TOKEN_OFFSET + 11924, "Cosy", nullptr, 0x80},
    {"COSY:STRT <inout:Int_-32k_32k>[<inout:Sync>]", TOKEN_OFFSET + 11925, "Cosy", nullptr, 0x80},
    {"COSY:DUMP <inout:int>[<inout:Int_0_255>]", TOKEN_OFFSET + 11926, "Cosy", nullptr, 0x80},
    {"COSY:DEL [<inout:Int_0_32k>]", TOKEN_OFFSET + 11927, "Cosy", nullptr, 0x80},
    {"~COSY:MAP? <out:str>", TOKEN_OFFSET + 11928, "Cosy", nullptr, 0x400},
    {"~COSY:STARTLIST <inout:Int_-32k_32k>[<inout:int>]", TOKEN_OFFSET + 11929, "Cosy", nullptr, 0x400},
    {"~COSY:STOPLIST <inout:Int_-32k_32k>", TOKEN_OFFSET + 11930, "Cosy", nullptr, 0x400},
    {"~COSY:CNT? <inout:int><out:int><out:int>", TOKEN_OFFSET + 11931, "CounterManager", nullptr, 0x400},
    {"~COSY:SND <inout:Int_0_2147483647>", TOKEN_OFFSET + 11932, "Cosy", nullptr, 0x400},
    {"~COSY:CHILD? <inout:Int_-32k_32k><out:str>", TOKEN_OFFSET + 11933, "Cosy", nullptr, 0x400},
    {"COSY:PRST <inout:anslysisMasters>", TOKEN_OFFSET + 11934, "CounterManager", nullptr, 0x80},
    {"COSY:MEM? <out:int><out:int><out:int><out:int>", TOKEN_OFFSET + 11935, "Cosy", nullptr, 0x1},
    {"COSY:STAT? <out:int>", TOKEN_OFFSET + 11936, "Cosy", nullptr, 0x1},
};
// Tokens 12000 to 12009 above the offset. The first parameter of every row is the integer from
// -32k to 32k; CosyItem::setup reads its list name from that position, argument 0, so a new row
// has to keep it in front.
const SyntaxTableEntry SYNC_ELEMENTS[] = {
    {"COSY:SYNC <inout:Int_-32k_32k><inout:Sync...>", TOKEN_OFFSET + 12000, "Cosy", nullptr, 0x80},
    {"COSY:DEC <inout:Int_-32k_32k><inout:CounterID><inout:Sync>", TOKEN_OFFSET + 12001, "Cosy", nullptr, 0x80},
    {"COSY:INC <inout:Int_-32k_32k><inout:CounterID><inout:Sync>", TOKEN_OFFSET + 12002, "Cosy", nullptr, 0x80},
    {"COSY:SEND <inout:Int_-32k_32k><inout:Sync>", TOKEN_OFFSET + 12003, "Cosy", nullptr, 0x80},
    {"COSY:CLR <inout:Int_-32k_32k>[<inout:Sync>]", TOKEN_OFFSET + 12004, "Cosy", nullptr, 0x80},
    {"COSY:EVNT <inout:Int_-32k_32k><inout:Int_0_2147483647>", TOKEN_OFFSET + 12005, "Cosy", nullptr, 0x80},
    {"COSY:SYNP <inout:Int_-32k_32k>", TOKEN_OFFSET + 12006, "Cosy", nullptr, 0x80},
    {"COSY:DECS <inout:Int_-32k_32k><inout:CounterID>", TOKEN_OFFSET + 12007, "Cosy", nullptr, 0x80},
    {"COSY:INCP <inout:Int_-32k_32k><inout:CounterID>", TOKEN_OFFSET + 12008, "Cosy", nullptr, 0x80},
    {"COSY:DECP <inout:Int_-32k_32k><inout:CounterID>", TOKEN_OFFSET + 12009, "Cosy", nullptr, 0x80},
};
// Tokens 12100 to 12120, again led by the integer at argument 0. The syntax covers single commands
// only: whether an ELSE, FI, ERPT or POP has its counterpart is checked by CosyList::linkBlock
// when the element is added to a list.
const SyntaxTableEntry FLOW_ELEMENTS[] = {
    {"COSY:TRC <inout:Int_-32k_32k><inout:str>", TOKEN_OFFSET + 12100, "Cosy", nullptr, 0x80},
    {"COSY:TIME <inout:Int_-32k_32k><inout:Fixed2_0_MAX>", TOKEN_OFFSET + 12101, "Cosy", nullptr, 0x80},
    {"COSY:WAIT <inout:Int_-32k_32k><inout:Fixed2_0_MAX>", TOKEN_OFFSET + 12102, "Cosy", nullptr, 0x80},
    {"COSY:CSTA <inout:Int_-32k_32k><inout:Int_0_32k><inout:Fixed2_0_MAX>", TOKEN_OFFSET + 12103, "Cosy", nullptr, 0x80},
    {"COSY:WCLK <inout:Int_-32k_32k><inout:Int_0_32k><inout:Fixed2_0_MAX><inout:Int_0_1>[<inout:Sync>]", TOKEN_OFFSET + 12104, "Cosy", nullptr, 0x80},
    {"COSY:AT <inout:Int_-32k_32k><inout:Int_0_32k><inout:Fixed2_0_MAX><inout:Int_0_1><inout:Sync>", TOKEN_OFFSET + 12105, "Cosy", nullptr, 0x80},
    {"COSY:PER <inout:Int_-32k_32k><inout:Int_0_32k><inout:Fixed_Min_Max_2><inout:Sync>", TOKEN_OFFSET + 12106, "Cosy", nullptr, 0x80},
    {"COSY:TOT <inout:Int_-32k_32k><inout:Fixed2_0_MAX>", TOKEN_OFFSET + 12107, "Cosy", nullptr, 0x80},
    {"COSY:RUN <inout:Int_-32k_32k><inout:Int_-32k_32k>[<inout:Sync>]", TOKEN_OFFSET + 12108, "Cosy", nullptr, 0x80},
    {"COSY:REM <inout:Int_-32k_32k><inout:String_255>", TOKEN_OFFSET + 12109, "Cosy", nullptr, 0x80},
    {"COSY:IF <inout:Int_-32k_32k><inout:Sync...>", TOKEN_OFFSET + 12110, "Cosy", nullptr, 0x80},
    {"COSY:IFN <inout:Int_-32k_32k><inout:Sync...>", TOKEN_OFFSET + 12111, "Cosy", nullptr, 0x80},
    {"COSY:ELSE <inout:Int_-32k_32k>", TOKEN_OFFSET + 12112, "Cosy", nullptr, 0x80},
    {"COSY:FI <inout:Int_-32k_32k>", TOKEN_OFFSET + 12113, "Cosy", nullptr, 0x80},
    {"COSY:REPT <inout:Int_-32k_32k><inout:Int_0_2147483647>", TOKEN_OFFSET + 12114, "Cosy", nullptr, 0x80},
    {"COSY:ERPT <inout:Int_-32k_32k>", TOKEN_OFFSET + 12115, "Cosy", nullptr, 0x80},
    {"COSY:CSTO <inout:Int_-32k_32k><inout:Int_0_32k>", TOKEN_OFFSET + 12116, "Cosy", nullptr, 0x80},
    {"COSY:DCPO <inout:Int_-32k_32k>[<inout:Sync>]", TOKEN_OFFSET + 12117, "Cosy", nullptr, 0x80},
    {"COSY:PUSH <inout:Int_-32k_32k><inout:String_255>", TOKEN_OFFSET + 12118, "Cosy", nullptr, 0x80},
    {"COSY:POP <inout:Int_-32k_32k>", TOKEN_OFFSET + 12119, "Cosy", nullptr, 0x80},
    {"COSY:CALL <inout:Int_-32k_32k><inout:Int_-32k_32k>", TOKEN_OFFSET + 12120, "Cosy", nullptr, 0x80},
};
// The two rows share one parameter string and differ only in name and token, 12200 and 12201.
const SyntaxTableEntry INSTRUCTION_ELEMENTS[] = {
    {"COSY:ISEQ <inout:Int_-32k_32k>[<inout:Fixed2_0_MAX>] <inout:instr>[<inout:Sync>]", TOKEN_OFFSET + 12200, "Cosy", nullptr, 0x80},
    {"COSY:IPAR <inout:Int_-32k_32k>[<inout:Fixed2_0_MAX>] <inout:instr>[<inout:Sync>]", TOKEN_OFFSET + 12201, "Cosy", nullptr, 0x80},
};
// An array even for its single row, so that LISTS can treat it like the others, with std::size
// giving 1.
const SyntaxTableEntry LED_ELEMENT[] = {
    {"COSY:~LED <inout:Int_-32k_32k><inout:int><inout:int>", TOKEN_OFFSET + 13000, "Cosy", nullptr, 0x400},
};

// A pointer alone would lose the length of the array it points to, so the two are kept together.
struct List
{
    // Points to one of the arrays above and owns nothing; they live as long as the program.
    const SyntaxTableEntry* rows;
    uint32_t count;
};

// The position is the list number: 0 is GENERAL with 37 rows, 1 SYNC_ELEMENTS with 10, 2
// FLOW_ELEMENTS with 21, 3 INSTRUCTION_ELEMENTS with 2 and 4 LED_ELEMENT with 1. Reordering the
// entries changes what a number means to callers. An entry beyond LIST_COUNT does not compile,
// while a LIST_COUNT larger than the number of entries leaves null rows with count 0.
const List LISTS[LIST_COUNT] = {
    {GENERAL, static_cast<uint32_t>(std::size(GENERAL))},
    {SYNC_ELEMENTS, static_cast<uint32_t>(std::size(SYNC_ELEMENTS))},
    {FLOW_ELEMENTS, static_cast<uint32_t>(std::size(FLOW_ELEMENTS))},
    {INSTRUCTION_ELEMENTS, static_cast<uint32_t>(std::size(INSTRUCTION_ELEMENTS))},
    {LED_ELEMENT, static_cast<uint32_t>(std::size(LED_ELEMENT))},
};
}  // namespace

// The index is used as it comes, so list must lie between 0 and LIST_COUNT - 1. The pointer stays
// valid for the whole run and must not be deleted.
const SyntaxTableEntry* CosyCommandTable::rows(int list)
{
    return LISTS[list].rows;
}

// Needs the same range for list as rows() and belongs to the pointer obtained with the same
// number: rowCount(3) is 2, so only rows(3)[0] and rows(3)[1] exist.
uint32_t CosyCommandTable::rowCount(int list)
{
    return LISTS[list].count;
}
