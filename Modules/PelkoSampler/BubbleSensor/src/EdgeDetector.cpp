/*
 * Follows one edge at a time in the difference signal d, one update() per sample. Leaving the
 * bracket of plus or minus B records the start, reaching T triggers, and falling back below T and
 * then B completes the edge. COMPLETE lasts until reset(), which keeps the limits.
 */
#include "EdgeDetector.h"

#include <algorithm>
#include <cmath>

EdgeDetector::EdgeDetector(double threshold, double bracketFraction)
    : threshold(std::fabs(threshold)), bracketFraction(std::clamp(bracketFraction, 0.001, 1.0))
{
}

void EdgeDetector::setThreshold(double value)
{
    threshold = std::fabs(value);
    pending = true;
}

void EdgeDetector::setBracketFraction(double fraction)
{
    bracketFraction = std::clamp(fraction, 0.001, 1.0);
    pending = true;
}

void EdgeDetector::update(double x, double d)
{
    // Counters show age as a negative number: a start set to 0 reads -3 three samples later.
    // Counting down first leaves values set in this step untouched.
    --startCounter;
    --triggerCounter;
    --returningCounter;
    --completeCounter;
    if (state == IDLE)
    {
        // New limits wait for IDLE, so an edge ends by the same T and B that began it.
        if (pending)
        {
            T = threshold;
            B = bracketFraction * threshold;
            pending = false;
        }
        if (d >= B)
        {
            below = false;
            if (!above)
            {
                above = true;
                startCounter = 0;
                startLevel = x;
            }
        }
        else if (d > -B)
        {
            above = false;
            below = false;
        }
        else
        {
            above = false;
            if (!below)
            {
                below = true;
                startCounter = 0;
                startLevel = x;
            }
        }
        if (d >= T || d <= -T)
        {
            state = TRIGGERED;
            direction = d >= T;
            triggerCounter = 0;
        }
    }
    else if (state == TRIGGERED && (direction ? d < T : d > -T))
    {
        state = RETURNING;
        returningCounter = -1;
    }
    // The step that began the return may already end it.
    if (state == RETURNING && (direction ? d < B : d > -B))
    {
        // The edge ended one sample ago, hence the previous x here and -1 in the counter.
        endLevel = lastCentreValue;
        completeCounter = -1;
        state = COMPLETE;
    }
    lastCentreValue = x;
}

void EdgeDetector::reset()
{
    above = false;
    below = false;
    startCounter = 0;
    triggerCounter = 0;
    returningCounter = 0;
    completeCounter = 0;
    startLevel = 0;
    direction = false;
    state = IDLE;
    lastCentreValue = 0;
    endLevel = 0;
}
