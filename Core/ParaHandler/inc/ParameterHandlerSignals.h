#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "CompressTotabSignal.h"
#include "SigBase.h"
#include "UncompressTotabSignal.h"

// Sets the distribution flags of the named parameters: the analysis flag decides whether a
// distribution without force reaches them, the run flag goes with their HOME values to the time table.
class SpreadParametersAroundSig : public SigBase
{
    TYPED_OBJECT(SpreadParametersAroundSig)

public:
    SpreadParametersAroundSig();
    SpreadParametersAroundSig(const std::set<std::string>& names, bool analysisFlag, bool runFlag);
    ~SpreadParametersAroundSig() override;

    const std::set<std::string>& getNames() const { return names; }
    bool getAnalysisFlag() const { return analysisFlag != 0; }
    bool getRunFlag() const { return runFlag != 0; }

private:
    std::set<std::string> names;
    uint8_t analysisFlag = 1;
    uint8_t runFlag = 1;
};

// Blocking of parameters: recognised by the parameter handler, which provides no blocking.
class BlockSignal : public SigBase
{
    TYPED_OBJECT(BlockSignal)

public:
    BlockSignal();
    ~BlockSignal() override;
};

class DeblockSignal : public BlockSignal
{
    TYPED_OBJECT(DeblockSignal)

public:
    DeblockSignal();
    ~DeblockSignal() override;
};

// Shows (AddToListingSig) or hides (ExcludeFromListingSig) the parameter of the set token in the lists.
class ListingSig : public SigBase
{
    TYPED_OBJECT(ListingSig)

public:
    explicit ListingSig(int32_t token = 0);
    ~ListingSig() override;

    int32_t getToken() const { return token; }

private:
    int32_t token;
};

class AddToListingSig : public ListingSig
{
    TYPED_OBJECT(AddToListingSig)

public:
    using ListingSig::ListingSig;
    ~AddToListingSig() override;
};

class ExcludeFromListingSig : public ListingSig
{
    TYPED_OBJECT(ExcludeFromListingSig)

public:
    using ListingSig::ListingSig;
    ~ExcludeFromListingSig() override;
};

// The requester of a parameter's NV request: the parameter's set token under the tag that marks a
// parameter object. The handler gives the returned request to the parameter only when the tag matches.
struct ParamNvRequester
{
    static constexpr uint32_t PARAMETER_TAG = 0x50415241;

    uint32_t tag = 0;
    int32_t setToken = 0;
};

// A parameter's stored NV text for the Parser, which rebuilds the instruction from it.
class LoadParamNVSignal : public UncompressTotabSignal
{
    TYPED_OBJECT(LoadParamNVSignal)

public:
    LoadParamNVSignal(const std::string& bytes, const ParamNvRequester& requester);
    ~LoadParamNVSignal() override;

    const ParamNvRequester& getRequester() const { return requester; }

private:
    ParamNvRequester requester;
};

// A copy of a parameter's factory default for the Parser, which writes its compact text into the signal;
// the text becomes the initial content of the parameter's NV block.
class AllocParamNVSignal : public CompressTotabSignal
{
    TYPED_OBJECT(AllocParamNVSignal)

public:
    AllocParamNVSignal(TotabSignal* factoryDefault, const ParamNvRequester& requester);
    ~AllocParamNVSignal() override;

    const ParamNvRequester& getRequester() const { return requester; }

private:
    ParamNvRequester requester;
};

// A copy of a parameter's setpoint for the Parser, which writes its compact text into the signal; the
// text is then stored in the parameter's NV block.
class StoreParamNVSignal : public CompressTotabSignal
{
    TYPED_OBJECT(StoreParamNVSignal)

public:
    StoreParamNVSignal(TotabSignal* setpoint, const ParamNvRequester& requester);
    ~StoreParamNVSignal() override;

    const ParamNvRequester& getRequester() const { return requester; }

private:
    ParamNvRequester requester;
};

// The letters of text that are one of "AaRr", in text order, each once.
std::set<char> flagLetters(const std::string& text);
// text limited to 90 characters and ended before its first blank, tab or "<".
std::string cutParameterName(const std::string& text);
