/*
 * Creates list elements from command lines. The constructor fills a table that maps each command
 * token to a CosyCreatable holding a function for the matching element class; create() looks up
 * the token of a line, makes the element and lets it read its parameters from the same line.
 * create() and dump() only read the table.
 */
#include "CosyFactory.h"

#include "BlockLinkElmt.h"
#include "ClockElmt.h"
#include "ContextElmt.h"
#include "CosyCommandTable.h"
#include "IfElmt.h"
#include "InstructionElmt.h"
#include "ListTimeElmt.h"
#include "MarkElmt.h"
#include "ReptElmt.h"
#include "RunElmt.h"
#include "SyncElements.h"
#include "TotabSignal.h"

namespace
{
// Gives every element class a function of the same signature, so that CosyCreatable can take its
// address. Element must derive from ListElement and be constructible without arguments; the caller
// owns the result.
template <class Element>
ListElement* make()
{
    return new Element();
}
}  // namespace

CosyFactory::CosyFactory()
{
    registerAll();
}

CosyFactory::~CosyFactory() = default;

int32_t CosyFactory::registerAll()
{
    using namespace CosyCommandTable;
    const size_t before = creatables.size();
    add(std::make_unique<CosyCreatable>(IPAR, &make<IparElmt>));
    add(std::make_unique<CosyCreatable>(ISEQ, &make<IseqElmt>));
    // Control flow, child lists, contexts and marks.
    add(std::make_unique<CosyCreatable>(ELSE, &make<ElseElmt>));
    add(std::make_unique<CosyCreatable>(ERPT, &make<ErptElmt>));
    add(std::make_unique<CosyCreatable>(FI, &make<FiElmt>));
    add(std::make_unique<CosyCreatable>(IF, &make<IfElmt>));
    add(std::make_unique<CosyCreatable>(IFN, &make<IfnElmt>));
    add(std::make_unique<CosyCreatable>(LED, &make<LedElmt>));
    add(std::make_unique<CosyCreatable>(PUSH, &make<PushElmt>));
    add(std::make_unique<CosyCreatable>(POP, &make<PopElmt>));
    add(std::make_unique<CosyCreatable>(REM, &make<RemElmt>));
    add(std::make_unique<CosyCreatable>(REPT, &make<ReptElmt>));
    add(std::make_unique<CosyCreatable>(RUN, &make<RunElmt>));
    add(std::make_unique<CosyCreatable>(TRC, &make<TrcElmt>));
    add(std::make_unique<CosyCreatable>(CALL, &make<CallElmt>));
    // Sync and counter elements.
    add(std::make_unique<CosyCreatable>(SyncElmt::TOKEN, &make<SyncElmt>));
    add(std::make_unique<CosyCreatable>(DcpoElmt::TOKEN, &make<DcpoElmt>));
    // One class serves five tokens. make() gets no token, so the kind has to come from the line
    // that create() passes to setup().
    for (int32_t kind : {OneStepElmt::SEND, OneStepElmt::CLR, OneStepElmt::EVNT, OneStepElmt::INC, OneStepElmt::INCP})
        add(std::make_unique<CosyCreatable>(kind, &make<OneStepElmt>));
    for (int32_t kind : {DecElmt::DEC, DecElmt::DECP, DecElmt::DECS})
        add(std::make_unique<CosyCreatable>(kind, &make<DecElmt>));
    add(std::make_unique<CosyCreatable>(SynpElmt::TOKEN, &make<SynpElmt>));
    // The clock elements.
    add(std::make_unique<CosyCreatable>(AT, &make<AtElmt>));
    add(std::make_unique<CosyCreatable>(CSTA, &make<CstaElmt>));
    add(std::make_unique<CosyCreatable>(CSTO, &make<CstoElmt>));
    add(std::make_unique<CosyCreatable>(PER, &make<PerElmt>));
    add(std::make_unique<CosyCreatable>(TIME, &make<TimeElmt>));
    add(std::make_unique<CosyCreatable>(WAIT, &make<WaitElmt>));
    add(std::make_unique<CosyCreatable>(WCLK, &make<WclkElmt>));
    add(std::make_unique<CosyCreatable>(TOT, &make<TotElmt>));
    // Measured as the growth of the table, so it counts only entries that really went in.
    return static_cast<int32_t>(creatables.size() - before);
}

void CosyFactory::add(std::unique_ptr<CosyCreatable> creatable)
{
    // Read before the move, because creatable may be empty once emplace has been called.
    const int32_t token = creatable->getToken();
    creatables.emplace(token, std::move(creatable));
}

// Returns null for a token without an entry; otherwise the caller owns the new element.
std::unique_ptr<ListElement> CosyFactory::create(TotabSignal& line) const
{
    const auto found = creatables.find(line.getToken());
    if (found == creatables.end())
        return nullptr;
    // Owned from the start, so the element is freed if setup() throws.
    std::unique_ptr<ListElement> element(found->second->create());
    element->setup(line);
    return element;
}

void CosyFactory::dump(std::string& out) const
{
    out += "CosyFactory (" + std::to_string(creatables.size()) + ")\n";
    for (const auto& entry : creatables)
        out += entry.second->describe() + "\n";
    out += "-- end of CosyFactory --\n";
}
