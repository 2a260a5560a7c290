#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class ListElement;
class TotabSignal;

// One element kind of the factory: its token and the maker of an empty element of the kind.
class CosyCreatable
{
public:
    using Maker = ListElement* (*)();

    CosyCreatable(int32_t token, Maker maker) : token(token), maker(maker) {}

    int32_t getToken() const { return token; }
    ListElement* create() const { return maker(); }
    bool isToken(int32_t value) const { return value == token; }
    std::string describe() const { return "CreatbleObject for " + std::to_string(token); }

private:
    const int32_t token;
    const Maker maker;
};

// Turns an element line into an element of the kind its token names; owned by the sequencer manager.
class CosyFactory
{
public:
    // Registers every kind built.
    CosyFactory();
    ~CosyFactory();
    CosyFactory(const CosyFactory&) = delete;
    CosyFactory& operator=(const CosyFactory&) = delete;

    // The number of kinds added (0 when every kind is present already).
    int32_t registerAll();
    // Keeps the first creatable of a token.
    void add(std::unique_ptr<CosyCreatable> creatable);
    // The element of the line's kind with the line read; none when no kind has the token.
    std::unique_ptr<ListElement> create(TotabSignal& line) const;
    void dump(std::string& out) const;

private:
    std::map<int32_t, std::unique_ptr<CosyCreatable>> creatables;
};
