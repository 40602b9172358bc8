#include "dsp/TParaEQ.h"

void TParaEQ::prepare (float rate)
{
    sampleRate = rate;
    enabled = false;
}

void TParaEQ::followSampleRate (float rate)
{
    sampleRate = rate;
}

void TParaEQ::setParameters (int, bool, float, float, float) {}
void TParaEQ::setPassFilters (bool, float, bool, float) {}
void TParaEQ::process (float&, float&) {}
