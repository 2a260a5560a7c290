#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AppProcess.h"
#include "RangeTableRow.h"
#include "SyntaxTableEntry.h"

class CmdTable;
class CompressTotabSignal;
class CuEventSignal;
class EventSignal;
class InstructionSignal;
class OccupyTable;
class ParElem;
class ParserSignal;
class RangeDefSignal;
class RangeTable;
class RegistrationSignal;
class StringTokenizer;
class SyntaxParser;
class TotabSignal;
class UncompressTotabSignal;
struct ParserBlockRecord;

// The command interpreter of a block: the process "Parser" keeps the block's command, range and occupy
// tables, takes the registrations of the block's processes, checks every instruction (command,
// separators, argument combinations, ranges, occupancy), delivers it as a parsed command to its owner
// and answers the instruction when the owner returns it.
//
// The tables belong to the Parser's thread. Other processes reach the Parser through signals and the
// static functions below, which find the Parser of the calling block in a locked per-block record.
class Parser : public AppProcess
{
public:
    // Reply codes of rejected instructions.
    static constexpr int32_t ERROR_SYNTAX = 501;
    static constexpr int32_t ERROR_RANGE = 502;
    static constexpr int32_t ERROR_UNKNOWN = 503;
    static constexpr int32_t ERROR_OCCUPIED = 504;
    static constexpr int32_t ERROR_OCCUPY_FAILED = 505;
    // An instruction from outside refused in this state: the core is still starting, or stopping.
    static constexpr int32_t ERROR_NOT_READY = 502;
    static constexpr int32_t ERROR_NESTED = 10000;
    // Quoted instructions inside instructions deeper than this are refused with ERROR_SYNTAX.
    static constexpr int32_t MAX_NESTING = 8;

    Parser();
    ~Parser() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;

    // Sends the rows to the Parser of the calling block, one registration each.
    static void registerSyntaxList(uint32_t rowCount, const SyntaxTableEntry* rows);
    static void registerRangeList(uint32_t rowCount, const RangeTableRow* rows);
    static void deregister(int32_t pid);
    // The calling block's Parser: -1, none, false and -1 when the block has none.
    static int32_t getPid();
    static CmdTable* getCommandTable();
    static RangeTable* getRangeTable();
    static OccupyTable* getOccupyTable();
    static bool isHexOutput();
    static int32_t getMaxAtSize();

    // Instruction handling on the Parser's thread; each takes ownership of its signal.
    void handleInstructionSignal(InstructionSignal* instruction);
    void handleTotabAck(TotabSignal* signal);
    void handleParserSignal(ParserSignal* signal);

    // Every check of one instruction; on success a new parsed command with its arguments.
    bool parseInstruction(const std::string& line, TotabSignal*& signal, int32_t& error, int32_t& index);
    // parseInstruction for internal callers and nested instructions: failures are numbered 10000 + n,
    // and a command the Parser executes itself is addressed to the Parser.
    bool instrParse(const std::string& line, TotabSignal*& signal, int32_t& error);
    int32_t checkCommand(const std::string& line, std::unique_ptr<ParElem>& chain, int32_t& error);
    bool checkSyntax(StringTokenizer& tokens, int32_t index, std::unique_ptr<ParElem>& chain, int32_t& error);
    bool checkSeparators(StringTokenizer& tokens);
    bool CheckParamSyntax(StringTokenizer& tokens, int32_t index, std::unique_ptr<ParElem>& chain, int32_t& error);
    bool checkRanges(ParElem* chain, int32_t& error);
    void sendAnswer(InstructionSignal* instruction, int32_t accepted, int32_t code, const std::string& text,
                    const std::string& failure);

    const std::string& getLastErrors() const { return lastErrors; }

    // Executes one of the Parser's own commands; the caller answers it. Another token is refused (503).
    void handleOwnCommand(TotabSignal& signal);
    // The trace listing of the arguments, when the listing category of "ParserParams" is on.
    static void listParams(TotabSignal& signal);
    // Runs the test process of the panic and assertion commands: after a second it is sent a report
    // that makes it write the text as a forced trace line (none for an empty text), and a tenth of a
    // second later it ends.
    static void runCheckProcess(const std::string& text);

    // The compressed form of a parsed command (appended to bytes); false when it has none or its form
    // would not rebuild into the same command.
    bool compressTotabSignal(TotabSignal* signal, std::string& bytes);
    // The command rebuilt from its compressed form and checked like an instruction: the bytes read, or 0
    // and no command. A form that does not fit the tables fails quietly; a rebuilt line that no longer
    // parses (the tables changed since) is reported with a panic naming the sender.
    size_t uncompressTotabSignal(const uint8_t* data, size_t length, int32_t sender, TotabSignal*& signal);

private:
    void handleRegistration(RegistrationSignal* signal);
    void handleDeregistration(RegistrationSignal* signal);
    void handleRangeDef(RangeDefSignal* signal);
    void handleCuEvent(CuEventSignal* signal);
    void handleEvent(EventSignal* signal);
    // The command of a compressed form, parsed again: false with error 0 for a form that does not fit
    // the tables, with the parse's error for a rebuilt line that does not parse.
    bool parseCompressed(const uint8_t* data, size_t length, size_t& used, std::string& line, TotabSignal*& signal,
                         int32_t& error);
    void handleCompress(CompressTotabSignal* signal);
    void handleUncompress(UncompressTotabSignal* signal);
    void registerGenericRanges();
    void updateMaxAtSize(const std::string& mnemonic, int32_t fixedSize);
    void registerOwnCommands();
    // Integers of answers in hexadecimal (or decimal) for the whole block.
    void setHexOutput(bool hex);
    // Reads one token of the combination's type into the element.
    bool readValue(StringTokenizer& tokens, unsigned position, char kind, ParElem& element, bool append,
                   int32_t& error);
    // Whether every nested instruction of the chain may run for holder.
    bool nestedMayExecute(ParElem* chain, int32_t holder) const;

    std::unique_ptr<CmdTable> cmdTable;
    std::unique_ptr<RangeTable> rangeTable;
    // Whether a range definition has reached the range table since it was made.
    bool rangesDefined = false;
    std::unique_ptr<SyntaxParser> syntaxParser;
    std::unique_ptr<OccupyTable> occupyTable;
    std::string answerText;
    std::string errorText;
    std::string lastErrors;
    int32_t state = 0;
    bool releaseHold = false;
    bool holding = false;
    std::vector<int32_t> heldControllers;
    bool verbose = false;
    int32_t debugCount = 0;
    int32_t maxAtSize = 0;
    bool sorted = false;
    int32_t commandCount = 0;
    // Depth of the nested instruction being parsed, and whether the limit was passed.
    int32_t nestingDepth = 0;
    bool nestingTooDeep = false;
    std::unique_ptr<ParserBlockRecord> record;
};
