#pragma once

#include "ActionTraceEntry.h"

#include <cstdint>
#include <string>
#include <vector>

class OpSeqActionGeneric;
class OpSeqDeviceGeneric;

// The results worth reporting of one action and of the sub-actions that ran for it: the devices append
// their entries while they execute the action, a parent copies in the entries of each finished child,
// and the device of the top action selects, prints and raises them. Lives and dies with its action and,
// like it, is touched only by the process that holds the action.
class ActionTraceList
{
public:
    explicit ActionTraceList(OpSeqActionGeneric* owner) : owner(owner) {}

    // A copy of the entry, unselected, with the owner's type, executing device, its label
    // "<device name>[<selector>]" and the owner's text for the entry's result.
    void append(const ActionTraceEntry& entry);
    // Copies of the other list's entries in their order, unchanged and unselected.
    void appendAll(const ActionTraceList& other);
    void selectAll();
    // An error event for each selected entry with an event, in order, through the calling block's event
    // controller.
    void emitSelected() const;
    // The result of the first entry of the device (of the first entry at all for none); 0 without one.
    int32_t firstResultOfDevice(const OpSeqDeviceGeneric* device) const;
    // Empty for an empty list; otherwise the entries between two lines of 80 "*", headed "Statii:".
    std::string toText() const;

    const std::vector<ActionTraceEntry>& entries() const { return entryList; }
    bool isSelected(size_t index) const { return selected.at(index); }

private:
    OpSeqActionGeneric* owner;
    std::vector<ActionTraceEntry> entryList;
    std::vector<bool> selected;
};
