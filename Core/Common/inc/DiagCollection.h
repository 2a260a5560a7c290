#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "DiagCollectionItem.h"

// What a collection handle does with its calls: sends them to the block's diagnosis process, or nothing.
class DiagCollectionBase
{
public:
    virtual ~DiagCollectionBase() = default;
    virtual void enter(DiagCollectionItems items) = 0;
    virtual void setHeader(const std::string& text) = 0;
    virtual void clear() = 0;
    virtual void setReceiver(int32_t pid) = 0;
};

// A buffer into which the block's diagnosis process copies the newest lines of other buffers of the
// block, each source followed by a marker line. The handle keeps the list of sources; a block without a
// diagnosis process when the handle is built makes every call do nothing. Used by the process that
// built it.
class DiagCollection
{
public:
    DiagCollection(const std::string& name, int32_t kind, int32_t lines, uint16_t entrySize,
                   const std::string& tagName = {});
    ~DiagCollection();
    DiagCollection(const DiagCollection&) = delete;
    DiagCollection& operator=(const DiagCollection&) = delete;

    void addItem(const DiagCollectionItem& item) { items.push_back(item); }
    void clearItems() { items.clear(); }
    size_t itemCount() const { return items.size(); }
    // One collection from the handle's list, which stays as it is.
    void enterList() { implementation->enter(items); }
    void enter(DiagCollectionItems list) { implementation->enter(std::move(list)); }
    void clear() { implementation->clear(); }
    void setHeader(const std::string& text) { implementation->setHeader(text); }
    void setReceiver(int32_t pid) { implementation->setReceiver(pid); }

private:
    std::unique_ptr<DiagCollectionBase> implementation;
    DiagCollectionItems items;
};
