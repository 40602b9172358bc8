#pragma once

#include "dsp/AvxSupport.h"

namespace testing_support
{

// While it lives the signal code runs its plain versions, even where the
// processor has AVX; afterwards the AVX versions are allowed again, as they
// are by default.
struct PlainKernels
{
    PlainKernels() noexcept { AvxSupport::allow (false); }
    ~PlainKernels() { AvxSupport::allow (true); }
    PlainKernels (const PlainKernels&) = delete;
    PlainKernels& operator= (const PlainKernels&) = delete;
};

} // namespace testing_support
