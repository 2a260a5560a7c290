/*
 * Turns instruction lines into totabs, gets them executed and sends the answers back. A line is
 * split into tokens, its command looked up, its parameters matched against the allowed
 * combinations and checked against their ranges; a parameter may itself be an instruction, which
 * is parsed by recursion. The totab carries the instruction signal to the command's owner and
 * back, so handleTotabAck knows whom to answer. errorText, nestingDepth and nestingTooDeep are
 * shared by all steps of one outermost instruction and must be reset before it starts.
 */
#include "Parser.h"

#include "CmdTable.h"
#include "CoreConfiguration.h"
#include "HostPostIndicator.h"
#include "InstructionSignal.h"
#include "OSUtilSignal.h"
#include "ParElem.h"
#include "ParserSignal.h"
#include "RangeTable.h"
#include "StringTokenizer.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <atomic>
#include <cctype>

namespace
{
TraceScope parserScope("Parser");
// Registered for switching in the trace shell; the checks write their texts into the failure text.
TraceScope checkSyntaxScope("ParserCheckSyntax");
TraceScope checkCmdSyntaxScope("ParserCheckCmdSyntax");
TraceScope checkParamSyntaxScope("ParserCheckParamSyntax");
TraceScope instructionInScope("ParserSigInstructionIn");
TraceScope instructionOutScope("ParserSigInstructionOut");
TraceScope instructionResultScope("ParserSigInstructionResult");
TraceScope instrParseScope("ParserInstrParse");
TraceScope parserSignalScope("ParserSigParser");

// Both characters part tokens, but checkSyntax removes the blanks afterwards, so just the commas
// remain to be judged.
const char* const SEPARATORS = " ,";
// The instructions of every Parser of the program.
std::atomic<int32_t> instructionCount{0};
// The reply text of an instruction keeps at most as many characters as an instruction may have, so
// that a value a controller stored (a setting of 500 characters) reads back whole.
constexpr size_t MAX_REPLY_TEXT = ParElem::MAX_INSTRUCTION_LENGTH;

// Whether the calling block's core takes commands from outside: not while it starts or stops.
bool coreServesCommands()
{
    // Without a core configuration there is nothing to wait for, so commands are accepted.
    return !CoreConfiguration::Exists() || CoreConfiguration::Current()->IsServing();
}

// True for an empty text as well. Only the space counts as blank; a tab makes the piece an
// instruction.
bool isBlankOnly(const std::string& text)
{
    for (char c : text)
        if (c != ' ')
            return false;
    return true;
}
}  // namespace

// Returns the index of the command in the table, or 0 with error set. On success chain holds the
// filled parameters, not yet checked against their ranges.
int32_t Parser::checkCommand(const std::string& line, std::unique_ptr<ParElem>& chain, int32_t& error)
{
    error = 0;
    StringTokenizer tokens(line, SEPARATORS, 0);
    const int32_t index = cmdTable->lookup(tokens.At(0));
    if (index == 0)
    {
        errorText += "PASR: FAILED CommandTable:  UNKNOWN COMMAND!";
        error = ERROR_UNKNOWN;
        return 0;
    }
    if (checkSyntax(tokens, index, chain, error))
        return index;
    // A second reading with plain quote nesting.
    tokens.Tokenize(line, SEPARATORS, 2);
    // The command index from the first reading is kept; only the parameters are read anew. Failure
    // texts of both readings collect in errorText.
    if (checkSyntax(tokens, index, chain, error))
        return index;
    // A more exact code, such as one from a nested instruction, is kept; the general syntax error
    // only fills the gap.
    if (error == 0)
        error = ERROR_SYNTAX;
    return 0;
}

bool Parser::checkSyntax(StringTokenizer& tokens, int32_t index, std::unique_ptr<ParElem>& chain, int32_t& error)
{
    // Must come before checkSeparators: it leaves "a , b" with the plain comma that check expects.
    tokens.RemoveFromSeparators(' ');
    if (!checkSeparators(tokens))
    {
        errorText += "PASR: FAILED checkSyntax:  separator check failed!";
        return false;
    }
    if (!CheckParamSyntax(tokens, index, chain, error))
    {
        errorText += "PASR: FAILED checkSyntax:  parameter type/count mismatch!";
        return false;
    }
    return true;
}

// Separator i stands before token i, and the last one behind the final token. "CMD a,b" passes
// with "", "", "," and "". "CMD,a" fails at separator 1, and "CMD a b" fails because separator 2
// is empty once the blanks are gone.
bool Parser::checkSeparators(StringTokenizer& tokens)
{
    const unsigned count = tokens.Count();
    if (*tokens.SeparatorAt(0) != '\0' || *tokens.SeparatorAt(count) != '\0')
        return false;
    if (count >= 1 && *tokens.SeparatorAt(1) != '\0')
        return false;
    for (unsigned i = 2; i < count; ++i)
        if (std::string(tokens.SeparatorAt(i)) != ",")
            return false;
    return true;
}

// Reads one token as the given kind and stores it in the element, as its value or as a further
// repetition. False means that the token is absent or does not fit, which the caller treats as a
// mismatch, not as an end of parsing.
bool Parser::readValue(StringTokenizer& tokens, unsigned position, char kind, ParElem& element, bool append,
                       int32_t& error)
{
    if (position >= tokens.Count())
        return false;
    switch (kind)
    {
    case 'i':
    {
        int value = 0;
        if (!tokens.GetInt(position, value))
            return false;
        return append ? element.appendInt(value) : element.setInt(value);
    }
    case 'f':
    {
        FixedPoint value;
        if (!tokens.GetFixedPoint(position, value))
            return false;
        return append ? element.appendFixedPoint(value) : element.setFixedPoint(value);
    }
    case 's':
    {
        std::string text;
        if (!tokens.GetQuoted(position, text))
            return false;
        return append ? element.appendStr(text.c_str()) : element.setStr(text.c_str());
    }
    case 'p':
    {
        std::string text;
        if (!tokens.GetQuoted(position, text))
            return false;
        TotabSignal* nested = nullptr;
        // Recursion: the quoted text is a complete instruction, with its own lookup, parameters
        // and range checks. This is the one kind that sets error.
        if (!instrParse(text, nested, error))
            return false;
        return append ? element.appendInstr(nested) : element.setInstr(nested);
    }
    default:
        return false;
    }
}

// Tries the combinations of the command in table order and takes the first that uses up every
// token. Letter k belongs to parameter k; '-' leaves that parameter out and an upper-case letter
// lets it repeat. With "i-s", the tokens CMD 5,"x" fill parameters 0 and 2.
bool Parser::CheckParamSyntax(StringTokenizer& tokens, int32_t index, std::unique_ptr<ParElem>& chain, int32_t& error)
{
    error = 0;
    chain = cmdTable->templateCopy(index);
    std::string combination;
    for (int32_t n = 0; cmdTable->getCombination(index, n, combination); ++n)
    {
        // Token 0 is the command itself. The error is reset too, so after a complete failure the
        // code of the last combination tried remains.
        unsigned position = 1;
        error = 0;
        bool taken = true;
        for (size_t k = 0; k < combination.size() && taken; ++k)
        {
            const char kind = combination[k];
            if (kind == '-')
                continue;
            ParElem* element = chain != nullptr ? chain->nth(static_cast<int32_t>(k)) : nullptr;
            const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(kind)));
            taken = element != nullptr && readValue(tokens, position, lower, *element, false, error);
            if (!taken)
                break;
            ++position;
            if (kind == lower)
                continue;
            // A repeatable parameter takes every further token of its type.
            while (position < tokens.Count())
            {
                // Failing to append is normally just the end of the repetition, so it does not
                // reject the combination. Its code is kept separately and taken over only when a
                // nested instruction reported one.
                int32_t appendError = 0;
                if (!readValue(tokens, position, lower, *element, true, appendError))
                {
                    if (appendError != 0)
                        error = appendError;
                    break;
                }
                ++position;
            }
        }
        // Tokens left over reject the combination even when every letter was served.
        if (taken && position == tokens.Count())
        {
            TRACE_STREAM(checkParamSyntaxScope, 2, "PARS: ----           " << combination << " ok!");
            return true;
        }
        // The same chain serves the next combination, so values from this attempt must not remain
        // marked as given.
        if (chain != nullptr)
            chain->clearGiven();
        TRACE_STREAM(checkParamSyntaxScope, 2, combination << " fail!");
    }
    chain.reset();
    return false;
}

// Checks every given value and its repetitions, and stops at the first one out of range. An empty
// chain passes.
bool Parser::checkRanges(ParElem* chain, int32_t& error)
{
    for (ParElem* parameter = chain; parameter != nullptr; parameter = parameter->getNext())
    {
        ParElem* value = parameter;
        // The first value sits in the parameter itself, the others in a separate list. Value and
        // repetition move together, so the loop visits the parameter first, then the list to its
        // end.
        ParElem* repetition = parameter->getRepetitions();
        while (value != nullptr)
        {
            bool accepted = true;
            if (value->isGiven())
            {
                switch (value->getType())
                {
                case ParElem::TYPE_INT:
                    accepted = rangeTable->checkIntById(value->getInt(), value->getRangeId());
                    break;
                case ParElem::TYPE_FIXED:
                    accepted = rangeTable->checkById(value->getFixedPoint(), value->getRangeId());
                    break;
                default:
                    accepted = rangeTable->checkStrById(value->getStr(), value->getRangeId());
                    break;
                }
            }
            if (!accepted)
            {
                errorText += "PASR: FAILED:  RangeCheck failed!!";
                error = ERROR_RANGE;
                return false;
            }
            value = repetition;
            repetition = repetition != nullptr ? repetition->getNext() : nullptr;
        }
    }
    return true;
}

// On failure signal stays null, and index may still be set when only the range check failed, so go
// by the return value.
bool Parser::parseInstruction(const std::string& line, TotabSignal*& signal, int32_t& error, int32_t& index)
{
    signal = nullptr;
    std::unique_ptr<ParElem> chain;
    index = checkCommand(line, chain, error);
    if (index == 0 || !checkRanges(chain.get(), error))
    {
        chain.reset();
        TRACE_STREAM(parserScope, 1, errorText);
        return false;
    }
    signal = cmdTable->createTotab(index);
    // The line is passed as an argument, not as the format, so a percent sign in it is kept as
    // text.
    signal->setInstruction("%s", line.c_str());
    signal->setArgList(std::move(chain));
    return true;
}

// Parses an instruction that gets no InstructionSignal of its own: a nested one, a piece of a
// ParserSignal or a rebuilt line. handleInstructionSignal calls parseInstruction instead, so its
// outermost errors are not shifted by ERROR_NESTED.
bool Parser::instrParse(const std::string& line, TotabSignal*& signal, int32_t& error)
{
    TRACE_STREAM(instrParseScope, 1, "PASR: call FUNC instrParse('" << line << "')");
    signal = nullptr;
    if (nestingDepth >= MAX_NESTING)
    {
        // Deeper nesting is refused as a syntax error of the outermost instruction.
        nestingTooDeep = true;
        errorText += "PASR: FAILED instrParse:  instructions nested too deep!";
        error = ERROR_SYNTAX;
        return false;
    }
    ++nestingDepth;
    int32_t index = 0;
    const bool parsed = parseInstruction(line, signal, error, index);
    // Lowered before any return, so the depth is right again for the next parameter on the same
    // level.
    --nestingDepth;
    if (!parsed)
    {
        // Shifts an error from 1 to 10500 to mark it as nested; a code already outside that span
        // stays as it is. After too deep nesting nothing is shifted, so the plain syntax error
        // reaches the top.
        if (!nestingTooDeep && error >= 1 && error <= 10500)
            error += ERROR_NESTED;
        return false;
    }
    // Whoever later sends this totab must send it to the Parser, as a direct handler has no
    // process of its own. The null instruction signal tells handleTotabAck to execute it instead
    // of treating it as an acknowledgement.
    if (cmdTable->getDirectHandler(index) != nullptr || signal->getAddressee() == GetPid())
    {
        signal->setAddressee(GetPid());
        signal->setInstructionSignal(nullptr);
    }
    return true;
}

bool Parser::nestedMayExecute(ParElem* chain, int32_t holder) const
{
    for (ParElem* parameter = chain; parameter != nullptr; parameter = parameter->getNext())
    {
        ParElem* value = parameter;
        ParElem* repetition = parameter->getRepetitions();
        while (value != nullptr)
        {
            TotabSignal* nested = value->getType() == ParElem::TYPE_INSTR && value->isGiven() ? value->getInstr() : nullptr;
            if (nested != nullptr)
            {
                // Looked up by mnemonic and token, since a nested totab does not carry its table
                // index. One refused command at any depth refuses the whole instruction.
                if (!cmdTable->mayExecuteCommand(nested->getMnemonic(), nested->getToken(), holder) ||
                    !nestedMayExecute(nested->getArgList(), holder))
                    return false;
            }
            value = repetition;
            repetition = repetition != nullptr ? repetition->getNext() : nullptr;
        }
    }
    return true;
}

void Parser::handleInstructionSignal(InstructionSignal* instruction)
{
    errorText.clear();
    nestingDepth = 0;
    nestingTooDeep = false;
    const int32_t count = ++instructionCount;
    // Switches the LED every 15 instructions: on at 15, off at 30, on at 45. The counter is
    // shared, so all Parsers of the program drive the same rhythm.
    if (count % 15 == 0)
    {
        if ((count / 15) % 2 == 1)
            HostLed4On();
        else
            HostLed4Off();
    }
    // Marks an instruction from outside. Others skip both the test for a serving core and the
    // occupy test below.
    const bool occupyCheck = instruction->getOccupyCheck() != 0;
    TRACE_STREAM(instructionInScope, 1,
                 "PASR: recv InstructionSignal" << (occupyCheck ? "E" : "") << " (instr='"
                                                << instruction->getInstruction() << "')");
    TotabSignal* signal = nullptr;
    int32_t error = 0;
    int32_t index = 0;
    // An instruction from outside the core (a controller, the shell, a partner) reaches owners whose
    // stores may not be open yet, or no longer: it is refused until the core has started.
    if (occupyCheck && !coreServesCommands())
    {
        errorText += "PASR: FAILED:  core not ready!";
        TRACE_FORCE_STREAM(errorText << " '" << instruction->getInstruction() << "'");
        error = ERROR_NOT_READY;
    }
    else if (parseInstruction(instruction->getInstruction(), signal, error, index))
    {
        TRACE_STREAM(instructionInScope, 1,
                     "PASR: send TOTAB (token=" << signal->getToken() << " ack=" << signal->getAck()
                                                << (occupyCheck ? " E)" : " )"));
        if (TRACE_BLOCK_ENABLED(instructionInScope))
            listParams(*signal);
        signal->setCuId(instruction->getCuId());
        if (occupyCheck)
        {
            signal->setOriginCommandUnit();
            const std::string mnemonic = signal->getMnemonic();
            const bool mayRun = cmdTable->mayExecute(index, instruction->getCuId()) &&
                                nestedMayExecute(signal->getArgList(), instruction->getCuId());
            // The two named commands are exempt from occupation, and so is everything once
            // debugCount reaches 2.
            if (!mayRun && mnemonic != "~DBE" && mnemonic != "~DEB" && debugCount < 2)
            {
                error = ERROR_OCCUPIED;
                errorText += " occupied: ";
                signal->free();
                // Null leads into the common failure answer below, as for a line that did not
                // parse.
                signal = nullptr;
            }
        }
    }
    if (signal == nullptr)
    {
        errorText += " '" + instruction->getInstruction() + "' !!!";
        // sendAnswer gives the instruction away, so it must not be used after this call.
        sendAnswer(instruction, 0, error, instruction->getInstruction(), errorText);
        return;
    }
    // From here the totab carries the instruction. handleTotabAck takes it out again, either
    // directly below or when the owner process returns the totab.
    signal->setInstructionSignal(instruction);
    if (signal->getAddressee() == GetPid())
    {
        handleOwnCommand(*signal);
        handleTotabAck(signal);
    }
    else if (CmdTableEntry::DirectHandler handler = cmdTable->getDirectHandler(index))
    {
        // Runs on the Parser's own thread, so the result is ready at once and the acknowledgement
        // is handled without a signal being sent.
        handler(*signal);
        handleTotabAck(signal);
    }
    else
        OSUtil::Send(signal, signal->getAddressee());
}

// Serves two cases, told apart by the carried instruction. With one, the totab is a finished
// command whose result goes to the user; without one, another process sent it to be executed here.
void Parser::handleTotabAck(TotabSignal* signal)
{
    TRACE_STREAM(instructionOutScope, 1,
                 "PASR: recv ACK TOTAB (token=" << signal->getToken() << " ack=" << signal->getAck()
                                                << " replyC=" << signal->getReplyCode() << " )");
    TRACE_STREAM(instructionOutScope, 1, "PASR: ---- outStr '" << signal->getOutStr() << "'");
    if (TRACE_BLOCK_ENABLED(instructionOutScope))
        listParams(*signal);
    InstructionSignal* instruction = signal->takeInstructionSignal();
    if (instruction != nullptr)
    {
        answerText.clear();
        signal->appendReplyText(answerText);
        sendAnswer(instruction, signal->getAck(), signal->getReplyCode(), answerText, signal->getOutStr());
        signal->free();
        return;
    }
    // The totab brings no index, so the command is looked up again by its mnemonic.
    const int32_t index = cmdTable->lookup(signal->getMnemonic());
    if (CmdTableEntry::DirectHandler handler = cmdTable->getDirectHandler(index))
        handler(*signal);
    else
        handleOwnCommand(*signal);
    // The sender keeps ownership of a totab it had executed here, so this goes back instead of
    // being freed.
    signal->ReturnToSender();
}

// Completes the instruction and hands it over: it is freed when no answer is wanted, otherwise
// returned to its sender. Details of a failure follow behind " // " only in verbose mode.
void Parser::sendAnswer(InstructionSignal* instruction, int32_t accepted, int32_t code, const std::string& text,
                        const std::string& failure)
{
    std::string answer = text;
    if (accepted == 0 && verbose && !failure.empty())
        answer += " // " + failure;
    // Only the reply is cut to the limit; the trace below shows the full text.
    instruction->setReplyText(answer.substr(0, MAX_REPLY_TEXT));
    instruction->setAccepted(accepted);
    instruction->setReplyCode(code);
    TRACE_STREAM(instructionResultScope, 1, "PASR: send ANS InstructionSignal (answer='" << answer << "')");
    if (instruction->getNoAnswer() != 0)
    {
        TRACE_STREAM(instructionResultScope, 1, "PASR: del  InstructionSignal. no-answer requested.");
        instruction->free();
        return;
    }
    TRACE_STREAM(instructionResultScope, 1, "PASR: send InstructionSignal answer");
    instruction->ReturnToSender();
}

// Parses a line of instructions parted by ';' without executing them. Each piece that is not blank
// adds exactly one totab, null if it failed, so the results keep their order: "A; ;B" gives two.
void Parser::handleParserSignal(ParserSignal* signal)
{
    TRACE_STREAM(parserSignalScope, 1, "PASR: recv ParserSignal instrLine=" << signal->getLine());
    StringTokenizer pieces(signal->getLine(), ";", 0);
    for (unsigned i = 0; i < pieces.Count(); ++i)
    {
        const std::string piece = pieces.At(i);
        if (isBlankOnly(piece))
            continue;
        // Every piece is an outermost instruction of its own, so an error or nesting mark from one
        // does not affect the next.
        errorText.clear();
        nestingDepth = 0;
        nestingTooDeep = false;
        TotabSignal* totab = nullptr;
        int32_t error = 0;
        if (!instrParse(piece, totab, error))
        {
            char head[16];
            // Error 7 gives "RE 00007 ". Even the longest negative int fits, with 15 characters
            // and the closing zero.
            std::snprintf(head, sizeof head, "RE %05d ", static_cast<int>(error));
            signal->addError(head + piece);
            if (totab != nullptr)
                totab->free();
            totab = nullptr;
        }
        signal->addTotab(totab);
    }
    signal->ReturnToSender();
}
