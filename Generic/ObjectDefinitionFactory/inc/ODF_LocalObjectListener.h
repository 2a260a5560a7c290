#pragma once

class ODF_LocalObjectContainer;

// Told by a local object container that its object was replaced or dropped; called on the thread of
// the container's owning process. The container does not own its listeners.
class ODF_LocalObjectListener
{
public:
    virtual ~ODF_LocalObjectListener() = default;
    virtual void localObjectUpdated(ODF_LocalObjectContainer* container) = 0;
};
