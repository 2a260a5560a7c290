#pragma once

// Finds one edge in the window difference of a head: idle until the difference leaves the band of
// +-threshold (triggered), returning once it falls back below the threshold, complete once it is back in
// the bracket band (bracket fraction x threshold). The counters run down by one per step, so a counter
// set at an event gives the steps since (as a negative offset to the window's centre index). The
// threshold takes effect only while idle: an edge in progress keeps the values it started with.
class EdgeDetector
{
public:
    static constexpr int IDLE = 0;
    static constexpr int TRIGGERED = 1;
    static constexpr int RETURNING = 2;
    static constexpr int COMPLETE = 3;

    EdgeDetector(double threshold, double bracketFraction);

    // Stores |threshold| for the next idle step.
    void setThreshold(double threshold);
    // Stores the fraction clamped to [0.001, 1] for the next idle step.
    void setBracketFraction(double fraction);
    // One step with the centre value x and the window difference d.
    void update(double x, double d);
    // Back to idle; the threshold, the fraction and their frozen copies stay.
    void reset();

    int getState() const { return state; }
    bool getDirection() const { return direction; }
    int getStartCounter() const { return startCounter; }
    int getCompleteCounter() const { return completeCounter; }
    double getStartLevel() const { return startLevel; }
    double getEndLevel() const { return endLevel; }

private:
    bool pending = true;
    double threshold;
    double bracketFraction;
    double T = 0;
    double B = 0;
    bool above = false;
    bool below = false;
    int startCounter = 0;
    double startLevel = 0;
    bool direction = false;
    int state = IDLE;
    int triggerCounter = 0;
    int returningCounter = 0;
    int completeCounter = 0;
    double lastCentreValue = 0;
    double endLevel = 0;
};
