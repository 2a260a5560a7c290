#include "LEDColorTable.h"

#include "FileSystem.h"
#include "Mutex.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr LEDColorTable::Color DEFAULTS[LEDColorTable::STATE_COUNT] = {
    {0, 0, 0}, {0, 255, 0}, {255, 255, 0}, {255, 0, 0}};
constexpr int LINE_LIMIT = 100;

struct Table
{
    Mutex lock;
    LEDColorTable::Color colors[LEDColorTable::STATE_COUNT] GUARDED_BY(lock) = {
        DEFAULTS[0], DEFAULTS[1], DEFAULTS[2], DEFAULTS[3]};
};

Table& table()
{
    static Table instance;
    return instance;
}

int32_t heldPercent(int32_t percent)
{
    return std::clamp(percent, 0, 100);
}

// A percent of the file as a channel value.
uint8_t fromFilePercent(int32_t percent)
{
    return static_cast<uint8_t>(heldPercent(percent) * 255 / 100);
}

// The channels of one line: three integers separated by ", ".
bool parseLine(const char* line, LEDColorTable::Color& color)
{
    int32_t fields[3] = {0, 0, 0};
    const char* cursor = line;
    for (int field = 0; field < 3; ++field)
    {
        if (field > 0)
        {
            cursor = std::strstr(cursor, ", ");
            if (cursor == nullptr)
                return false;
            cursor += 2;
        }
        fields[field] = std::atoi(cursor);
    }
    color = {fromFilePercent(fields[0]), fromFilePercent(fields[1]), fromFilePercent(fields[2])};
    return true;
}

void write(const LEDColorTable::Color (&colors)[LEDColorTable::STATE_COUNT])
{
    // A core without FLASH (a hosted slave's) keeps the colours in memory only.
    if (!FileSystem::CoreMayUseFlash())
        return;
    FILE* file = FileSystem::fopenShared(FileSystem::FLASH, LEDColorTable::FILE_NAME, "w");
    if (file == nullptr)
        return;
    for (const LEDColorTable::Color& color : colors)
        std::fprintf(file, "%d, %d, %d\n", LEDColorTable::toPercent(color.red), LEDColorTable::toPercent(color.green),
                     LEDColorTable::toPercent(color.blue));
    (void)FileSystem::fclose(file);
}
}  // namespace

LEDColorTable::Color LEDColorTable::get(int32_t state)
{
    Table& all = table();
    MutexLock guard(all.lock);
    return all.colors[std::clamp(state, 0, STATE_COUNT - 1)];
}

void LEDColorTable::set(int32_t state, Color color)
{
    Table& all = table();
    MutexLock guard(all.lock);
    all.colors[std::clamp(state, 0, STATE_COUNT - 1)] = color;
}

int32_t LEDColorTable::toPercent(uint8_t value)
{
    return static_cast<int32_t>(std::floor(value / 2.55 + 0.5));
}

void LEDColorTable::setPercent(int32_t state, int32_t red, int32_t green, int32_t blue)
{
    const auto channel = [](int32_t percent) { return static_cast<uint8_t>(heldPercent(percent) * 2.55); };
    Color colors[STATE_COUNT];
    {
        Table& all = table();
        MutexLock guard(all.lock);
        all.colors[std::clamp(state, 0, STATE_COUNT - 1)] = {channel(red), channel(green), channel(blue)};
        std::copy(std::begin(all.colors), std::end(all.colors), colors);
    }
    write(colors);
}

void LEDColorTable::load()
{
    FILE* file = FileSystem::fopenShared(FileSystem::FLASH, FILE_NAME, "r");
    if (file == nullptr)
        return;
    char line[LINE_LIMIT];
    for (int32_t state = 0; state < STATE_COUNT && std::fgets(line, LINE_LIMIT, file) != nullptr; ++state)
    {
        Color color{};
        if (parseLine(line, color))
            set(state, color);
    }
    (void)FileSystem::fclose(file);
}

void LEDColorTable::reset()
{
    for (int32_t state = 0; state < STATE_COUNT; ++state)
        set(state, DEFAULTS[state]);
}
