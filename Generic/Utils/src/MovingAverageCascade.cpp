#include "MovingAverageCascade.h"

#include "MovingAverageStage.h"

MovingAverageCascade::MovingAverageCascade(const std::vector<uint32_t>& lengths, uint32_t channels)
    : stages(lengths.size()), newOutput(lengths.size(), false)
{
    bool roundDown = true;
    for (size_t index = lengths.size(); index-- > 0;)
    {
        if (lengths[index] % 2 == 0)
            roundDown = !roundDown;
        stages[index] = std::make_unique<MovingAverageStage>(lengths[index], channels, roundDown);
    }
}

MovingAverageCascade::~MovingAverageCascade() = default;

void MovingAverageCascade::push(const std::vector<double>& sample, const Stamp& stamp)
{
    const Stamp* passingStamp = &stamp;
    const double* passingSample = sample.data();
    for (size_t index = 0; index < stages.size(); ++index)
    {
        MovingAverageStage& stage = *stages[index];
        passingStamp = &stage.pushStamp(*passingStamp);
        const bool passes = stage.push(passingSample, next);
        newOutput[index] = true;
        passing.swap(next);
        passingSample = passes ? passing.data() : nullptr;
    }
}

bool MovingAverageCascade::hasOutput(uint32_t stage) const
{
    return stage < newOutput.size() && newOutput[stage];
}

void MovingAverageCascade::getOutput(uint32_t stage, std::vector<double>& means, Stamp& stamp) const
{
    means = stages[stage]->means();
    stamp = stages[stage]->outputStamp();
}
