#pragma once

#include <cstdint>
#include <memory>
#include <string>

class DiagCounter;

// One solvent bottle of a host: counts the volume drawn from it on a diagnosis counter, compares it with
// the bottle's capacity (the counter's limit) and raises a warning when the bottle is nearly empty and an
// error when it is empty, through the block's event controller. All bottles of a block are served by the
// block's SolventProcess, made with the first bottle and ended with the last.
//
// The host's main builds and configures it before the INIT phases; addVolume and setActive may be called
// from any thread, which hands them to the SolventProcess; everything else runs there.
class SolventBottle
{
public:
    // a, b: the empty error's off and on triggers; c, d: the warning's on and off triggers.
    SolventBottle(const std::string& name, int32_t a, int32_t b, int32_t c, int32_t d, int32_t counterNumber,
                  double unit, int32_t counterStorage);
    virtual ~SolventBottle();
    SolventBottle(const SolventBottle&) = delete;
    SolventBottle& operator=(const SolventBottle&) = delete;

    virtual std::string toString() const;

    // Configuration, before the INIT phases.
    void setCommandsApply() { commandsApply = true; }
    void setConditions(int32_t emptyCondition, int32_t lowCondition);
    void setNotReady(uint8_t index, int32_t extra);
    void setEmptyError(int32_t number, int32_t parameter);
    void setErrorDefinition(uint8_t index, int32_t event, int32_t replyCode);

    // Volume drawn from the bottle, in the units of the host (whole counter units reach the counter).
    void addVolume(double volume);
    // Monitoring only while active.
    void setActive(bool active);

    // In the SolventProcess: the counter and the registrations with the event controller.
    virtual void setup(uint8_t key, int32_t eventController);
    // In the SolventProcess: the counter reported its numbers.
    virtual void update(int32_t value, int32_t secondValue, int32_t limit);
    // In the SolventProcess: the work that addVolume and setActive hand over.
    void takeVolume(double volume);
    void takeActive(bool active);
    // In the SolventProcess: "ESER" and "SNRL".
    void setEmptyEnabled(bool on);
    void setLowEnabled(bool on, int32_t residual);
    bool commandsApplyHere() const { return commandsApply; }

    const std::string& getName() const { return name; }
    uint8_t getKey() const { return key; }
    double getFraction() const { return fraction; }

protected:
    // Takes the bottle out of its process (once); a subclass does it first in its destructor, so that the
    // process never reaches a bottle that is partly gone.
    void detach();
    void evaluateLevels(int32_t counted, int32_t limit);
    DiagCounter* getCounter() const { return counter.get(); }
    double getUnit() const { return unit; }

private:
    // A level of the bottle that turns on at limit - offset and off below it.
    class LevelWatcher
    {
    public:
        LevelWatcher(int32_t onTrigger, int32_t offTrigger) : onTrigger(onTrigger), offTrigger(offTrigger) {}
        void setEnabled(bool on) { enabled = on; }
        void setError(int32_t number, int32_t parameter)
        {
            errorNumber = number;
            errorParameter = parameter;
        }
        void check(int32_t limit, int32_t offset, int32_t value);

    private:
        bool enabled = false;
        bool on = false;
        int32_t onTrigger;
        int32_t offTrigger;
        int32_t errorNumber = 0;
        int32_t errorParameter = 0;
    };

    void enableWatchers();
    void reevaluate();

    std::string name;
    int32_t residualVolume = 0;
    double fraction = 0.0;
    double unit;
    double countedVolume = 0;
    std::unique_ptr<DiagCounter> counter;
    int32_t counterStorage;
    LevelWatcher lowWatcher;
    LevelWatcher emptyWatcher;
    bool active = true;
    bool emptyEnabled = true;
    bool lowEnabled = true;
    int32_t triggerC;
    int32_t triggerD;
    int32_t triggerA;
    int32_t triggerB;
    int32_t counterNumber;
    bool commandsApply = false;
    bool registerRules = false;
    int32_t emptyCondition = 0;
    int32_t lowCondition = 0;
    bool registerNotReady = false;
    uint8_t notReadyIndex = 0;
    int32_t notReadyExtra = -1;
    bool registerError = false;
    uint8_t errorIndex = 0;
    int32_t errorEvent = 0;
    int32_t errorReplyCode = 0;
    uint8_t key = 0;
    int32_t processPid = -1;
};
