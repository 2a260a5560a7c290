/*
 * Gives the signal classes their runtime type entries and the bodies of their constructors and
 * destructors, and adds two helpers that pick flags and a name out of text. Each type entry names
 * the base it derives from, so DeblockSignal counts as a BlockSignal, and the add and exclude
 * signals count as a ListingSig. The three NV signals pass their payload on to a compress or
 * uncompress base and keep just the requester themselves.
 */
#include "ParameterHandlerSignals.h"

#include "SignalType.h"

namespace
{
// Factory handed to the type entries below that take one; the NV signals are entered without it.
template <class T>
TypedObject* make()
{
    return new T();
}
}  // namespace

TYPED_OBJECT_DEFINE(SpreadParametersAroundSig, SigBase, SignalType::KIND_SIGNAL, "SpreadParametersAroundSig",
                    &make<SpreadParametersAroundSig>)
TYPED_OBJECT_DEFINE(BlockSignal, SigBase, SignalType::KIND_SIGNAL, "BlockSignal", &make<BlockSignal>)
TYPED_OBJECT_DEFINE(DeblockSignal, BlockSignal, SignalType::KIND_SIGNAL, "DeblockSignal", &make<DeblockSignal>)
TYPED_OBJECT_DEFINE(ListingSig, SigBase, SignalType::KIND_SIGNAL, "ListingSig", &make<ListingSig>)
TYPED_OBJECT_DEFINE(AddToListingSig, ListingSig, SignalType::KIND_SIGNAL, "AddToListingSig", &make<AddToListingSig>)
TYPED_OBJECT_DEFINE(ExcludeFromListingSig, ListingSig, SignalType::KIND_SIGNAL, "ExcludeFromListingSig",
                    &make<ExcludeFromListingSig>)
TYPED_OBJECT_DEFINE(LoadParamNVSignal, UncompressTotabSignal, SignalType::KIND_SIGNAL, "LoadParamNVSignal")
TYPED_OBJECT_DEFINE(AllocParamNVSignal, CompressTotabSignal, SignalType::KIND_SIGNAL, "AllocParamNVSignal")
TYPED_OBJECT_DEFINE(StoreParamNVSignal, CompressTotabSignal, SignalType::KIND_SIGNAL, "StoreParamNVSignal")

SpreadParametersAroundSig::SpreadParametersAroundSig() = default;

SpreadParametersAroundSig::SpreadParametersAroundSig(const std::set<std::string>& names, bool analysisFlag,
                                                     bool runFlag)
    : names(names), analysisFlag(analysisFlag ? 1 : 0), runFlag(runFlag ? 1 : 0)
{
}

SpreadParametersAroundSig::~SpreadParametersAroundSig() = default;

BlockSignal::BlockSignal() = default;
BlockSignal::~BlockSignal() = default;
DeblockSignal::DeblockSignal() = default;
DeblockSignal::~DeblockSignal() = default;

ListingSig::ListingSig(int32_t token) : token(token) {}
ListingSig::~ListingSig() = default;
AddToListingSig::~AddToListingSig() = default;
ExcludeFromListingSig::~ExcludeFromListingSig() = default;

LoadParamNVSignal::LoadParamNVSignal(const std::string& bytes, const ParamNvRequester& requester)
    : UncompressTotabSignal(bytes), requester(requester)
{
}

LoadParamNVSignal::~LoadParamNVSignal() = default;

AllocParamNVSignal::AllocParamNVSignal(TotabSignal* factoryDefault, const ParamNvRequester& requester)
    : CompressTotabSignal(factoryDefault), requester(requester)
{
}

AllocParamNVSignal::~AllocParamNVSignal() = default;

StoreParamNVSignal::StoreParamNVSignal(TotabSignal* setpoint, const ParamNvRequester& requester)
    : CompressTotabSignal(setpoint), requester(requester)
{
}

StoreParamNVSignal::~StoreParamNVSignal() = default;

// Upper and lower case stay apart and a repeated letter counts once: "-aRa" gives 'R' and 'a'.
// Text without these letters gives an empty set.
std::set<char> flagLetters(const std::string& text)
{
    std::set<char> letters;
    for (char c : text)
        if (c == 'A' || c == 'a' || c == 'R' || c == 'r')
            letters.insert(c);
    return letters;
}

// Cuts to 90 characters first, then at the first blank, tab or '<', so "Gain<2>" gives "Gain".
// Without such a character find_first_of returns npos and the whole limited text stays; a leading
// blank gives an empty name.
std::string cutParameterName(const std::string& text)
{
    const std::string limited = text.substr(0, 90);
    return limited.substr(0, limited.find_first_of(" \t<"));
}
