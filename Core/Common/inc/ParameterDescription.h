#pragma once

#include <cstdint>

// The static description of one parameter, written once by its owner module: what kind of parameter
// it is, in which list it is shown, its command syntaxes with their tokens and its factory defaults.
// Read-only after start; any thread may read it.
struct ParameterDescription
{
    static constexpr uint32_t KIND_BASIC = 1;
    static constexpr uint32_t KIND_ARRAY = 2;
    static constexpr uint32_t KIND_LIST = 3;

    static constexpr uint32_t CATEGORY_HOME = 1;
    static constexpr uint32_t CATEGORY_SYSTEM = 2;

    static constexpr uint32_t ROLE_EMPTY = 0;
    static constexpr uint32_t ROLE_SET = 1;
    static constexpr uint32_t ROLE_QUERY = 2;
    static constexpr uint32_t ROLE_ACTUAL = 3;
    // The time-table set form ("AT:" before the set syntax); recorded only, the handler derives its own.
    static constexpr uint32_t ROLE_TIME_TABLE = 4;

    struct Row
    {
        uint32_t role;
        const char* syntax;
        uint32_t occupyMask;
        int32_t token;
    };

    uint32_t kind;
    uint32_t category;
    int16_t defaultCount;
    uint8_t timeTableable;
    uint32_t rowCount;
    Row rows[4];
    uint32_t format;
    const char* const* factoryDefaults;
};
