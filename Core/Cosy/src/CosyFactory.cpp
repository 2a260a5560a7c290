#include "CosyFactory.h"

#include "ClockElmt.h"
#include "CosyCommandTable.h"
#include "InstructionElmt.h"
#include "ListTimeElmt.h"
#include "TotabSignal.h"

namespace
{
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
    const size_t before = creatables.size();
    add(std::make_unique<CosyCreatable>(CosyCommandTable::IPAR, &make<IparElmt>));
    add(std::make_unique<CosyCreatable>(CosyCommandTable::ISEQ, &make<IseqElmt>));
    // The clock elements.
    add(std::make_unique<CosyCreatable>(CosyCommandTable::AT, &make<AtElmt>));
    add(std::make_unique<CosyCreatable>(CosyCommandTable::CSTA, &make<CstaElmt>));
    add(std::make_unique<CosyCreatable>(CosyCommandTable::CSTO, &make<CstoElmt>));
    add(std::make_unique<CosyCreatable>(CosyCommandTable::PER, &make<PerElmt>));
    add(std::make_unique<CosyCreatable>(CosyCommandTable::TIME, &make<TimeElmt>));
    add(std::make_unique<CosyCreatable>(CosyCommandTable::WAIT, &make<WaitElmt>));
    add(std::make_unique<CosyCreatable>(CosyCommandTable::WCLK, &make<WclkElmt>));
    add(std::make_unique<CosyCreatable>(CosyCommandTable::TOT, &make<TotElmt>));
    return static_cast<int32_t>(creatables.size() - before);
}

void CosyFactory::add(std::unique_ptr<CosyCreatable> creatable)
{
    const int32_t token = creatable->getToken();
    creatables.emplace(token, std::move(creatable));
}

std::unique_ptr<ListElement> CosyFactory::create(TotabSignal& line) const
{
    const auto found = creatables.find(line.getToken());
    if (found == creatables.end())
        return nullptr;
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
