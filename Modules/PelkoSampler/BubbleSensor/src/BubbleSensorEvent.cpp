/*
 * Renders one event either as a single readable line or as a variant object whose values are
 * strings. The object names a centre event "Center", while the line shows it as "Marker".
 */
#include "BubbleSensorEvent.h"

#include "CAVariant.h"
#include "DefaultFloatText.h"

const char* BubbleSensorEvent::typeName(int32_t eventType)
{
    switch (eventType)
    {
    case CENTER:
        return "Center";
    case EDGE_FALLING:
        return "Edge falling";
    case EDGE_RISING:
        return "Edge rising";
    default:
        return "Marker";
    }
}

std::string BubbleSensorEvent::describe() const
{
    const char* shape = type == EDGE_FALLING ? "=\\_ falling" : type == EDGE_RISING ? "_/= rising" : "Marker";
    return "Event #" + std::to_string(index) + ": " + mark.describe() + ", type= " + shape +
           ", height in bracket=" + DefaultFloatText(height) + "cnts";
}

CAVariant BubbleSensorEvent::toVariant() const
{
    CAVariant variant(VARIANT_OBJECT);
    variant["Id"] = std::to_string(index);
    variant["Type"] = typeName(type);
    variant["Time"] = DefaultFloatText(mark.timeSeconds());
    // A volume gets a key only when its valid flag is set, so readers must test for the key; an
    // unknown volume is absent rather than zero.
    if (mark.measuredVolumeValid)
        variant["Calib_VolumePosition_ul"] = DefaultFloatText(mark.measuredVolume);
    if (mark.controlVolumeValid)
        variant["Control_VolumePosition_ul"] = DefaultFloatText(mark.controlVolume);
    variant["Height"] = DefaultFloatText(height);
    return variant;
}
