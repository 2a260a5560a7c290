#pragma once

#include <cstdint>

// The frame lengths a controller's line may carry: a unit with at least one data byte and at most 5000
// bytes in all. A transport that reads a length outside them cannot find the next unit in the stream,
// so the connection has to end.
constexpr uint16_t MIN_FRAME_LENGTH = 5;
constexpr uint16_t MAX_FRAME_LENGTH = 5000;

constexpr bool isValidFrameLength(uint16_t frameLength)
{
    return frameLength >= MIN_FRAME_LENGTH && frameLength <= MAX_FRAME_LENGTH;
}
