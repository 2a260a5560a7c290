#pragma once

#include <cstdint>
#include <memory>
#include <string>

// What a histogram handle does with its calls: sends them to the block's diagnosis process, or nothing.
class DiagHistogramBase
{
public:
    virtual ~DiagHistogramBase() = default;
    virtual void enter(int32_t value) = 0;
    virtual void clear() = 0;
    virtual void setHeader(const std::string& text) = 0;
    virtual void setReceiver(int32_t pid) = 0;
};

// Counts of values per class, the classes given by ascending bounds, kept by the block's diagnosis
// process in a buffer of the histogram's name (RAM or FLASH only). A block without a diagnosis process
// when the handle is built makes every call do nothing. Used by the process that built it.
class DiagHistogram
{
public:
    // The count bounds are copied.
    DiagHistogram(const std::string& name, int32_t kind, const int32_t* bounds, uint32_t count);
    ~DiagHistogram();
    DiagHistogram(const DiagHistogram&) = delete;
    DiagHistogram& operator=(const DiagHistogram&) = delete;

    void enter(int32_t value) { implementation->enter(value); }
    void clear() { implementation->clear(); }
    void setHeader(const std::string& text) { implementation->setHeader(text); }
    void setReceiver(int32_t pid) { implementation->setReceiver(pid); }

private:
    std::unique_ptr<DiagHistogramBase> implementation;
};
