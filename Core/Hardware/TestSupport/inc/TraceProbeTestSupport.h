#pragma once

#include "Mutex.h"
#include "Rational.h"
#include "RawDataSignalService.h"
#include "ServiceSlot.h"
#include "StringTokenizer.h"
#include "TraceFunction.h"
#include "TraceRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

// A raw-data service that records what the hardware services hand it, in place of the raw-data
// subsystem: every point it makes is a record of its arguments. Any thread may call it; the test reads
// the records once the calls are done.
class RecordingRawData : public RawDataSignalService
{
public:
    struct Point
    {
        uint16_t source;
        int32_t raw;
        double value;
        Rational scale;
        bool isDouble;
        bool operator==(const Point& other) const = default;
    };
    struct Sent
    {
        std::vector<Point> points;
        int32_t forwardPid;
        int32_t receiver;
    };

    RecordingRawData() : install(this) {}

    // Recorded with the number of descriptions announced before it.
    void registerWithTimer(int32_t timerPid) override
    {
        MutexLock lock(mutex);
        registrations.emplace_back(timerPid, announced.size());
    }
    void announce(const Source& source, int32_t receiver) override
    {
        MutexLock lock(mutex);
        announced.push_back(source);
        announcedTo.push_back(receiver);
    }
    RawDataItem* makeScaledInt32Point(uint16_t source, int32_t raw, const Rational& scale) override
    {
        return make(Point{source, raw, 0, scale, false});
    }
    RawDataItem* makeScaledDoublePoint(uint16_t source, double value, const Rational& scale) override
    {
        return make(Point{source, 0, value, scale, true});
    }
    void sendPoints(std::vector<RawDataItem*>& points, int32_t forwardPid, int32_t receiver) override
    {
        MutexLock lock(mutex);
        Sent signal{{}, forwardPid, receiver};
        for (RawDataItem* point : points)
            signal.points.push_back(*reinterpret_cast<Point*>(point));
        points.clear();
        sent.push_back(signal);
    }
    // Recorded as a signal forwarded nowhere (-1).
    void sendStampedPoints(const RawDataTimeStamp&, const std::vector<std::pair<uint16_t, int32_t>>& points,
                           int32_t receiver) override
    {
        MutexLock lock(mutex);
        Sent signal{{}, -1, receiver};
        for (const auto& [source, value] : points)
            signal.points.push_back(Point{source, value, 0, Rational(1), false});
        sent.push_back(signal);
    }
    // Recorded as an announcement of the source with the interval; no source is made.
    RawDataVariantSource* makeVariantSource(uint16_t source, const std::string& name, int32_t, int32_t managerPid,
                                            const Rational& interval) override
    {
        Source description;
        description.number = source;
        description.name = name;
        description.interval = interval;
        announce(description, managerPid);
        return nullptr;
    }

    std::vector<Source> Announced()
    {
        MutexLock lock(mutex);
        return announced;
    }
    std::vector<int32_t> AnnouncedTo()
    {
        MutexLock lock(mutex);
        return announcedTo;
    }
    // Each registration's timer and the number of descriptions announced before it.
    std::vector<std::pair<int32_t, size_t>> Registrations()
    {
        MutexLock lock(mutex);
        return registrations;
    }
    std::vector<Sent> TakeSent()
    {
        MutexLock lock(mutex);
        std::vector<Sent> taken;
        taken.swap(sent);
        return taken;
    }

private:
    // The record stands for the point: the hardware library only passes it on.
    RawDataItem* make(const Point& point)
    {
        MutexLock lock(mutex);
        made.push_back(point);
        return reinterpret_cast<RawDataItem*>(&made.back());
    }

    Mutex mutex;
    std::deque<Point> made GUARDED_BY(mutex);
    std::vector<Source> announced GUARDED_BY(mutex);
    std::vector<int32_t> announcedTo GUARDED_BY(mutex);
    std::vector<std::pair<int32_t, size_t>> registrations GUARDED_BY(mutex);
    std::vector<Sent> sent GUARDED_BY(mutex);
    ServiceSlot<RawDataSignalService>::ScopedInstall install;
};

// Runs the shell function whose usage starts with name + "(" as "call" does: the text from "(" on,
// split at blanks, parentheses and commas. -1 when there is no such function.
inline int CallShell(const std::string& line)
{
    const std::string name = line.substr(0, line.find('(') + 1);
    for (TraceFunction* function : TraceRegistry::instance().getFunctions())
    {
        if (std::strncmp(function->getUsage(), name.c_str(), name.size()) == 0)
        {
            StringTokenizer arguments(line.substr(line.find('(')), " (),");
            return function->call(arguments);
        }
    }
    ADD_FAILURE() << "no shell function " << name;
    return -1;
}
