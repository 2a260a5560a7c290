#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// The signals that carry counter changes from the diagnosis handles to the block's diagnosis process.
// They travel only within the program: a clone carries the signal header alone. Built and filled by the
// sending process; once sent they belong to the receiver (a CounterReadSignal comes back).

// Every counter signal: the counter's name.
class CounterBaseSignal : public SigBase
{
    TYPED_OBJECT(CounterBaseSignal)

public:
    explicit CounterBaseSignal(const std::string& name = {});
    ~CounterBaseSignal() override;

    void sendTo(int32_t pid) { Send(pid); }
    const std::string& getName() const { return name; }

private:
    std::string name;
};

// A counter signal with one number: what to add, or the new value, total or limit.
class CounterValueSignal : public CounterBaseSignal
{
public:
    CounterValueSignal(const std::string& name, int32_t value) : CounterBaseSignal(name), value(value) {}

    int32_t getValue() const { return value; }

private:
    int32_t value;
};

// Adds the value to the counter's value and total.
class CounterSignal : public CounterValueSignal
{
    TYPED_OBJECT(CounterSignal)

public:
    CounterSignal(const std::string& name = {}, int32_t value = 0);
    ~CounterSignal() override;
};

// Sets the counter's current value.
class CounterPresetSignal : public CounterValueSignal
{
    TYPED_OBJECT(CounterPresetSignal)

public:
    CounterPresetSignal(const std::string& name = {}, int32_t value = 0);
    ~CounterPresetSignal() override;
};

// Sets the counter's total.
class CounterPresetTotalSignal : public CounterValueSignal
{
    TYPED_OBJECT(CounterPresetTotalSignal)

public:
    CounterPresetTotalSignal(const std::string& name = {}, int32_t value = 0);
    ~CounterPresetTotalSignal() override;
};

// Sets the counter's limit; 0 means none.
class CounterLimitSignal : public CounterValueSignal
{
    TYPED_OBJECT(CounterLimitSignal)

public:
    CounterLimitSignal(const std::string& name = {}, int32_t value = 0);
    ~CounterLimitSignal() override;
};

// Asks for the counter's value, total and limit; comes back filled (0 each for an unknown counter).
class CounterReadSignal : public CounterBaseSignal
{
    TYPED_OBJECT(CounterReadSignal)

public:
    explicit CounterReadSignal(const std::string& name = {});
    ~CounterReadSignal() override;

    void setValues(int32_t value, int32_t total, int32_t limit);
    int32_t getValue() const { return value; }
    int32_t getTotal() const { return total; }
    int32_t getLimit() const { return limit; }

private:
    int32_t value = 0;
    int32_t total = 0;
    int32_t limit = 0;
};

// The registration of a counter. Note the order of the constructor's arguments: history before
// eventNumber.
class CounterRegisterSignal : public CounterBaseSignal
{
    TYPED_OBJECT(CounterRegisterSignal)

public:
    CounterRegisterSignal();
    CounterRegisterSignal(const std::string& name, int32_t kind, int32_t history, int32_t eventNumber, int32_t cookie,
                          const std::string& tagName, const std::string& tagItem, int32_t tagInterval);
    ~CounterRegisterSignal() override;

    int32_t getKind() const { return kind; }
    int32_t getEventNumber() const { return eventNumber; }
    int32_t getHistory() const { return history; }
    int32_t getCookie() const { return cookie; }
    const std::string& getTagName() const { return tagName; }
    const std::string& getTagItem() const { return tagItem; }
    int32_t getTagInterval() const { return tagInterval; }

private:
    int32_t kind = 0;
    int32_t eventNumber = 0;
    int32_t history = 0;
    int32_t cookie = 0;
    std::string tagName;
    std::string tagItem;
    int32_t tagInterval = 1;
};
