#include "layers/VirtualInstrument.h"

VirtualInstrument::VirtualInstrument (PluginProcessor& owner)
    : processor (owner)
{
}

VirtualInstrument::~VirtualInstrument()
{
    stopTimer();
    hostedPlugin.reset();
}

bool VirtualInstrument::hasInstrument() const
{
    return hostedPlugin != nullptr;
}

int VirtualInstrument::getHostedParameterCount() const
{
    return hostedPlugin != nullptr ? hostedPlugin->getParameters().size() : 0;
}

float VirtualInstrument::getHostedParameter (int index) const
{
    if (hostedPlugin == nullptr)
        return 0.0f;

    if (auto* p = hostedPlugin->getParameters()[index])
        return p->getValue();

    return 0.0f;
}

void VirtualInstrument::setHostedParameter (int index, float value)
{
    if (hostedPlugin == nullptr)
        return;

    if (auto* p = hostedPlugin->getParameters()[index])
        p->setValue (value);
}

juce::String VirtualInstrument::getHostedParameterName (int index, int maximumLength) const
{
    if (hostedPlugin == nullptr)
        return {};

    if (auto* p = hostedPlugin->getParameters()[index])
        return p->getName (maximumLength);

    return {};
}
