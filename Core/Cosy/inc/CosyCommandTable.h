/*
 * Gives every sequencer command a fixed number and hands out the syntax rows that describe the
 * commands, grouped into lists. A row pointer carries no length, so a reader takes rows and
 * rowCount with the same list index and stays within that count.
 */
#pragma once

#include <cstdint>

#include "LibraryForm.h"
#include "SyntaxTableEntry.h"

// The sequencer's command language: the tokens and the five syntax lists the manager registers.
namespace CosyCommandTable
{
// Every sequencer token is this much above its base number.
constexpr int32_t TOKEN_OFFSET = COMMAND_TOKEN_OFFSET;

// Each number is written out and the numbering has gaps, for example 11902 is followed by 11907,
// so a new token in a gap shifts no other.
enum Token : int32_t
{
    RSET = TOKEN_OFFSET + 11900,
    FORCE_REPLY = TOKEN_OFFSET + 11901,
    FORCE_ERROR = TOKEN_OFFSET + 11902,
    DBUG_STAT = TOKEN_OFFSET + 11907,
    NEW = TOKEN_OFFSET + 11911,
    ACT_INST = TOKEN_OFFSET + 11912,
    TOUT = TOKEN_OFFSET + 11913,
    DBUG_CLIS = TOKEN_OFFSET + 11914,
    DBUG_FACT = TOKEN_OFFSET + 11915,
    DBUG_CLK = TOKEN_OFFSET + 11916,
    TOUT_QUERY = TOKEN_OFFSET + 11920,
    ACT = TOKEN_OFFSET + 11921,
    SND = TOKEN_OFFSET + 11922,
    CLR0 = TOKEN_OFFSET + 11923,
    STOP = TOKEN_OFFSET + 11924,
    STRT = TOKEN_OFFSET + 11925,
    DUMP = TOKEN_OFFSET + 11926,
    DEL = TOKEN_OFFSET + 11927,
    MAP = TOKEN_OFFSET + 11928,
    STARTLIST = TOKEN_OFFSET + 11929,
    STOPLIST = TOKEN_OFFSET + 11930,
    DEBUG_SND = TOKEN_OFFSET + 11932,
    CHILD = TOKEN_OFFSET + 11933,
    MEM = TOKEN_OFFSET + 11935,
    STAT = TOKEN_OFFSET + 11936,
    // Lower bound of the element tokens, not a command of its own; the general commands above all
    // lie below it.
    FIRST_ELEMENT = TOKEN_OFFSET + 12000,
    TRC = TOKEN_OFFSET + 12100,
    TIME = TOKEN_OFFSET + 12101,
    WAIT = TOKEN_OFFSET + 12102,
    CSTA = TOKEN_OFFSET + 12103,
    WCLK = TOKEN_OFFSET + 12104,
    AT = TOKEN_OFFSET + 12105,
    PER = TOKEN_OFFSET + 12106,
    TOT = TOKEN_OFFSET + 12107,
    RUN = TOKEN_OFFSET + 12108,
    REM = TOKEN_OFFSET + 12109,
    IF = TOKEN_OFFSET + 12110,
    IFN = TOKEN_OFFSET + 12111,
    ELSE = TOKEN_OFFSET + 12112,
    FI = TOKEN_OFFSET + 12113,
    REPT = TOKEN_OFFSET + 12114,
    ERPT = TOKEN_OFFSET + 12115,
    CSTO = TOKEN_OFFSET + 12116,
    PUSH = TOKEN_OFFSET + 12118,
    POP = TOKEN_OFFSET + 12119,
    CALL = TOKEN_OFFSET + 12120,
    ISEQ = TOKEN_OFFSET + 12200,
    IPAR = TOKEN_OFFSET + 12201,
    // Upper bound, inclusive, and an alias of IPAR: an element numbered above 12201 needs this
    // moved, or it falls outside the range.
    LAST_ELEMENT = IPAR,
    // Lies beyond LAST_ELEMENT, so a range check for elements excludes it.
    LED = TOKEN_OFFSET + 13000,
};

// The five lists in registration order: general commands, elements 12000-12009, elements 12100-12120,
// instruction elements 12200-12201, COSY:~LED.
constexpr int LIST_COUNT = 5;
const SyntaxTableEntry* rows(int list);
uint32_t rowCount(int list);
}  // namespace CosyCommandTable
