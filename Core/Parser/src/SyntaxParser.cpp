#include "SyntaxParser.h"

#include "CmdTableEntry.h"
#include "ParElemKinds.h"
#include "RangeTable.h"
#include "RegistrationSignal.h"
#include "StringTokenizer.h"
#include "SyntaxParam.h"
#include "Trace.h"

#include <cstring>

namespace
{
TraceScope paramScope("ParserSyntaxParam");
TraceScope combinationScope("ParserSyntaxParamComb");
// Registered for switching in the trace shell; no line is written under it.
TraceScope generationScope("ParserSyntaxParamGen");

bool startsWith(const std::string& text, size_t at, const char* prefix)
{
    return text.compare(at, std::strlen(prefix), prefix) == 0;
}

char letterOf(const SyntaxParam& node)
{
    if (node.direction == ParElem::DIR_OUT)
        return '-';
    char letter = '-';
    switch (node.type)
    {
    case ParElem::TYPE_INT:
        letter = 'i';
        break;
    case ParElem::TYPE_FIXED:
        letter = 'f';
        break;
    case ParElem::TYPE_STR:
        letter = 's';
        break;
    case ParElem::TYPE_INSTR:
        letter = 'p';
        break;
    default:
        break;
    }
    return node.repeatable ? static_cast<char>(letter - 'a' + 'A') : letter;
}

// The combinations of one list of items, from one empty string.
std::vector<std::string> combinationsOf(const SyntaxParam* item)
{
    std::vector<std::string> combinations{std::string()};
    for (; item != nullptr; item = item->siblings.get())
    {
        if (item->type != SyntaxParam::TYPE_GROUP)
        {
            for (std::string& combination : combinations)
                combination += letterOf(*item);
            continue;
        }
        std::vector<std::string> alternatives = combinationsOf(item->children.get());
        const std::string& first = alternatives.front();
        if (item->optional && !first.empty() && first.find_first_not_of('-') != std::string::npos)
            alternatives.push_back(std::string(first.size(), '-'));
        std::vector<std::string> product;
        for (const std::string& alternative : alternatives)
            for (const std::string& combination : combinations)
                product.push_back(combination + alternative);
        combinations = std::move(product);
    }
    return combinations;
}

std::unique_ptr<ParElem> templateElement(const SyntaxParam& node, bool optional)
{
    std::unique_ptr<ParElem> element;
    switch (node.type)
    {
    case ParElem::TYPE_INT:
        element = std::make_unique<ParElemInt>(0, node.direction, optional, node.rangeId, node.repeatable);
        break;
    case ParElem::TYPE_FIXED:
        element = std::make_unique<ParElemFixed>(0.0F, node.direction, optional, node.rangeId, node.repeatable,
                                                 node.precision);
        break;
    case ParElem::TYPE_STR:
        element = std::make_unique<ParElemStr>("-", node.direction, optional, node.rangeId, node.repeatable);
        break;
    default:
        element = std::make_unique<ParElemInstr>(nullptr, node.direction, optional, node.rangeId, node.repeatable);
        break;
    }
    element->setGiven(false);
    element->setWidth(node.width == -1 ? -1 : node.width + (optional ? 1 : 0));
    return element;
}

void collectTemplate(const SyntaxParam* item, bool optional, std::unique_ptr<ParElem>*& slot)
{
    for (; item != nullptr; item = item->siblings.get())
    {
        if (item->type == SyntaxParam::TYPE_GROUP)
        {
            collectTemplate(item->children.get(), optional || item->optional, slot);
            continue;
        }
        *slot = templateElement(*item, optional || item->optional);
        std::unique_ptr<ParElem>& placed = *slot;
        slot = &placed->nextSlot();
    }
}

// A parameter token "<dir:range>" or "<dir:range...>" as a node; none when its range is unknown.
std::unique_ptr<SyntaxParam> parameterNode(const std::string& token, RangeTable& ranges)
{
    auto node = std::make_unique<SyntaxParam>();
    node->direction = startsWith(token, 0, "<in:")    ? ParElem::DIR_IN
                      : startsWith(token, 0, "<out:") ? ParElem::DIR_OUT
                                                      : ParElem::DIR_INOUT;
    const size_t colon = token.find(':');
    const size_t begin = colon != std::string::npos ? colon + 1 : 1;
    size_t end = token.find('>', begin);
    if (end == std::string::npos)
        end = token.size();
    node->repeatable = token.find("...") != std::string::npos;
    std::string name = token.substr(begin, end - begin);
    if (name.size() >= 3 && name.compare(name.size() - 3, 3, "...") == 0)
        name.resize(name.size() - 3);
    const RangeEntry* range = ranges.find(name);
    if (range == nullptr || range->getBaseType() < RangeEntry::BASE_INT || range->getBaseType() > RangeEntry::BASE_INSTR)
        return nullptr;
    node->type = range->getBaseType();
    node->rangeId = range->getId();
    node->width = node->repeatable ? -1 : range->width();
    node->precision = node->type == ParElem::TYPE_FIXED ? range->getPrecision() : -1;
    return node;
}
}  // namespace

SyntaxParser::SyntaxParser(ErrorReport report) : errorReport(report) {}

void SyntaxParser::report(const std::string& text) const
{
    if (errorReport != nullptr)
        errorReport(text.c_str());
}

bool SyntaxParser::normalizeSyntax(const std::string& syntax, std::string& out)
{
    out.clear();
    int depth = 0;
    for (size_t i = 0; i < syntax.size(); ++i)
    {
        const char c = syntax[i];
        if (c == '<')
            out += startsWith(syntax, i, "<in:") || startsWith(syntax, i, "<out:") || startsWith(syntax, i, "<inout:")
                       ? " <"
                       : " <inout:";
        else if (c == '[')
        {
            out += " [";
            ++depth;
        }
        else if (c == ']')
        {
            out += " ]";
            --depth;
        }
        else
            out += c;
    }
    if (depth != 0)
    {
        report("error: missing '['");
        return false;
    }
    return true;
}

bool SyntaxParser::parseParamList(StringTokenizer& tokens, RangeTable& ranges, std::unique_ptr<SyntaxParam>& out)
{
    out.reset();
    std::unique_ptr<SyntaxParam>* slot = &out;
    while (!tokens.AtEnd())
    {
        const std::string token = tokens.Next();
        std::unique_ptr<SyntaxParam> item;
        if (token == "]")
            return true;
        if (token == "[")
        {
            std::unique_ptr<SyntaxParam> children;
            if (!parseParamList(tokens, ranges, children))
            {
                out.reset();
                return false;
            }
            if (children == nullptr)
                continue;
            item = std::make_unique<SyntaxParam>();
            item->direction = ParElem::DIR_INOUT;
            item->optional = true;
            item->children = std::move(children);
        }
        else if (!token.empty() && token[0] == '<')
            item = parameterNode(token, ranges);
        if (item == nullptr)
        {
            out.reset();
            return false;
        }
        *slot = std::move(item);
        slot = &(*slot)->siblings;
    }
    return true;
}

void SyntaxParser::buildCombinations(const SyntaxParam& root, std::vector<std::string>& out)
{
    out = combinationsOf(root.children.get());
    if (TraceScopeWantsLevel(combinationScope, TraceScope::LEVEL1))
    {
        TRACE_PRINTF(paramScope, 1, "size: %d", static_cast<int>(out.size()));
        for (const std::string& combination : out)
            TRACE_PRINTF(paramScope, 1, "elem: %s", combination.c_str());
    }
}

std::unique_ptr<ParElem> SyntaxParser::buildTemplate(const SyntaxParam& root)
{
    std::unique_ptr<ParElem> head;
    std::unique_ptr<ParElem>* slot = &head;
    collectTemplate(root.children.get(), root.optional, slot);
    return head;
}

bool SyntaxParser::checkUnique(const CmdTableEntry& entry)
{
    static const char* const repeatedNeighbours[] = {"Ii", "If", "Fi", "Ff", "Ss", "Sp", "Pp", "Ps"};
    const std::vector<std::string>& combinations = entry.combinations;
    for (size_t i = 0; i < combinations.size(); ++i)
    {
        const std::string kinds = CmdTableEntry::kindString(combinations[i]);
        for (size_t j = i + 1; j < combinations.size() && !kinds.empty(); ++j)
            if (kinds == CmdTableEntry::kindString(combinations[j]))
                return false;
        for (const char* pair : repeatedNeighbours)
            if (combinations[i].find(pair) != std::string::npos)
                return false;
    }
    return true;
}

std::unique_ptr<CmdTableEntry> SyntaxParser::parseSyntax(const RegistrationSignal& registration, RangeTable& ranges)
{
    const std::string& syntax = registration.getSyntax();
    std::string normalized;
    if (!normalizeSyntax(syntax, normalized))
        return nullptr;
    StringTokenizer tokens(normalized, " ");
    if (tokens.Count() == 0)
        return nullptr;
    const std::string mnemonic = tokens.Next();
    SyntaxParam root;
    root.direction = ParElem::DIR_INOUT;
    // The whole list must be read: a "]" that ends it early leaves tokens over.
    if (!parseParamList(tokens, ranges, root.children) || !tokens.AtEnd())
    {
        report("error: parameter-list syntax (unknown type?)" + syntax);
        return nullptr;
    }
    if (root.children == nullptr && tokens.Count() > 1)
        return nullptr;
    auto entry = std::make_unique<CmdTableEntry>();
    entry->mnemonic = mnemonic;
    buildCombinations(root, entry->combinations);
    entry->argTemplate = buildTemplate(root);
    entry->token = registration.getToken();
    entry->ownerPid = registration.getOwnerPid();
    entry->directHandler = registration.getHandler();
    if (!checkUnique(*entry))
    {
        report("error: parameter-combinations not unique: " + syntax);
        return nullptr;
    }
    return entry;
}
