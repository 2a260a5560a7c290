#include "TotabCompression.h"

#include "Assertion.h"
#include "CmdTable.h"
#include "ParElem.h"
#include "Parser.h"
#include "QuotedText.h"
#include "RangeTable.h"
#include "TextHelper.h"
#include "TotabSignal.h"
#include "TraceForced.h"

namespace
{
// Bytes of a 32-bit word in the compressed form: 1 and 2 bytes low first, 3 bytes the third byte and
// then the low two, 4 bytes low first.
void writeWord(std::string& bytes, uint32_t word, int32_t count)
{
    if (count == 3)
        bytes += static_cast<char>((word >> 16) & 0xFF);
    const int32_t lowBytes = count == 3 ? 2 : count;
    for (int32_t i = 0; i < lowBytes; ++i)
        bytes += static_cast<char>((word >> (8 * i)) & 0xFF);
}

bool readWord(const uint8_t* data, size_t length, size_t& position, int32_t count, uint32_t& word)
{
    if (length - position < static_cast<size_t>(count))
        return false;
    word = 0;
    if (count == 3)
        word = static_cast<uint32_t>(data[position++]) << 16;
    const int32_t lowBytes = count == 3 ? 2 : count;
    for (int32_t i = 0; i < lowBytes; ++i)
        word |= static_cast<uint32_t>(data[position++]) << (8 * i);
    return true;
}

// An ordinal in width bytes: above 4 bytes the high word's bytes first, then the low word in 4 bytes.
void writeOrdinal(std::string& bytes, uint64_t ordinal, int32_t width)
{
    if (width > 4)
        writeWord(bytes, static_cast<uint32_t>(ordinal >> 32), width - 4);
    writeWord(bytes, static_cast<uint32_t>(ordinal), width > 4 ? 4 : width);
}

bool readOrdinal(const uint8_t* data, size_t length, size_t& position, int32_t width, uint64_t& ordinal)
{
    uint32_t high = 0;
    uint32_t low = 0;
    if (width > 4 && !readWord(data, length, position, width - 4, high))
        return false;
    if (!readWord(data, length, position, width > 4 ? 4 : width, low))
        return false;
    ordinal = (static_cast<uint64_t>(high) << 32) | low;
    return true;
}

bool readByte(const uint8_t* data, size_t length, size_t& position, uint8_t& byte)
{
    if (position >= length)
        return false;
    byte = data[position++];
    return true;
}
}  // namespace

int32_t TotabCompression::indexOf(const TotabSignal& signal) const
{
    const std::string mnemonic = ToUpper(signal.getMnemonic());
    for (int32_t index = commands.lookup(mnemonic); index > 0 && index <= commands.count(); ++index)
    {
        if (ToUpper(commands.getMnemonic(index)) != mnemonic)
            break;
        if (commands.getToken(index) == signal.getToken())
            return index;
    }
    return 0;
}

bool TotabCompression::compress(TotabSignal& signal, std::string& bytes) const
{
    const size_t start = bytes.size();
    return compressArguments(signal, bytes) && bytes.size() - start <= MAX_SIZE;
}

bool TotabCompression::compressArguments(TotabSignal& signal, std::string& bytes) const
{
    const int32_t index = indexOf(signal);
    if (index == 0 || index > 0xFFFF)
        return false;
    writeWord(bytes, static_cast<uint32_t>(index), 2);
    for (ParElem* parameter = signal.getArgList(); parameter != nullptr; parameter = parameter->getNext())
    {
        // A repeatable parameter has no compressed form.
        if (parameter->isRepeatable())
            return false;
        if (parameter->isOptional())
        {
            bytes += static_cast<char>(parameter->isGiven() ? 1 : 0);
            if (!parameter->isGiven())
                continue;
        }
        switch (parameter->getType())
        {
        case ParElem::TYPE_INT:
        case ParElem::TYPE_FIXED:
        {
            int32_t width = ranges.widthById(parameter->getRangeId());
            if (width < 0)
            {
                TRACE_FORCE_STREAM("Parser::compressTotabSignal: cannot compress with infinite length.");
                return false;
            }
            const int64_t ordinal = ranges.ordinalById(parameter->getRangeId(), parameter->getFixedPoint());
            writeOrdinal(bytes, static_cast<uint64_t>(ordinal), width == 0 ? 1 : width);
            break;
        }
        case ParElem::TYPE_STR:
        {
            const std::string text = parameter->getStr();
            // The length byte could not tell a longer text from a short one.
            if (text.size() > MAX_STRING)
                return false;
            bytes += static_cast<char>(text.size());
            bytes += text;
            break;
        }
        case ParElem::TYPE_INSTR:
        {
            TotabSignal* nested = parameter->getInstr();
            if (nested == nullptr || !compressArguments(*nested, bytes))
            {
                TRACE_FORCE_STREAM("Parser: compressTotabSignal of INST argument failed!");
                return false;
            }
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

bool TotabCompression::rebuild(const uint8_t* data, size_t length, size_t& position, std::string& line) const
{
    return position <= length && rebuildAt(data, length, position, line, 1);
}

bool TotabCompression::rebuildAt(const uint8_t* data, size_t length, size_t& position, std::string& line,
                                 int32_t depth) const
{
    // Deeper nesting than the Parser accepts never comes from a parsed command.
    if (depth > Parser::MAX_NESTING)
        return false;
    uint32_t index = 0;
    if (!readWord(data, length, position, 2, index) || index == 0 || static_cast<int32_t>(index) > commands.count())
        return false;
    line += commands.getMnemonic(static_cast<int32_t>(index));
    const std::unique_ptr<ParElem> parameters = commands.templateCopy(static_cast<int32_t>(index));
    bool first = true;
    for (ParElem* parameter = parameters.get(); parameter != nullptr; parameter = parameter->getNext())
    {
        // Commands with a repeatable parameter are never compressed.
        if (parameter->isRepeatable())
            return false;
        if (parameter->isOptional())
        {
            uint8_t present = 0;
            if (!readByte(data, length, position, present))
                return false;
            if (present == 0)
                continue;
        }
        // An instruction never gives output values: they are read past and left out of the line.
        std::string value;
        switch (parameter->getType())
        {
        case ParElem::TYPE_INT:
        case ParElem::TYPE_FIXED:
        {
            const int32_t width = ranges.widthById(parameter->getRangeId());
            if (width < 0)
            {
                PANIC("Parser::uncompressTotabSignal: cannot uncompress with infinite length.");
                return false;
            }
            uint64_t ordinal = 0;
            if (!readOrdinal(data, length, position, width == 0 ? 1 : width, ordinal))
                return false;
            if (parameter->getDirection() == ParElem::DIR_OUT)
                break;
            const FixedPoint number = ranges.valueAtById(parameter->getRangeId(), static_cast<int64_t>(ordinal));
            // An ordinal beyond the range reads as some other value; only a value of the range maps back.
            if (ranges.ordinalById(parameter->getRangeId(), number) != static_cast<int64_t>(ordinal))
                return false;
            value = parameter->getType() == ParElem::TYPE_FIXED ? std::string(number.toString())
                                                                 : std::to_string(number.getRaw64At(0));
            break;
        }
        case ParElem::TYPE_STR:
        {
            uint8_t size = 0;
            if (!readByte(data, length, position, size) || length - position < size)
                return false;
            const std::string text(reinterpret_cast<const char*>(data + position), size);
            // A string argument ends at its first zero character, so none was ever stored.
            if (text.find('\0') != std::string::npos)
                return false;
            appendQuoted(value, text);
            position += size;
            break;
        }
        case ParElem::TYPE_INSTR:
        {
            std::string nested;
            if (!rebuildAt(data, length, position, nested, depth + 1))
                return false;
            appendQuoted(value, nested);
            break;
        }
        default:
            return false;
        }
        if (parameter->getDirection() == ParElem::DIR_OUT)
            continue;
        line += first ? ' ' : ',';
        line += value;
        first = false;
    }
    return true;
}
