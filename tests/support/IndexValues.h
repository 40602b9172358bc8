#pragma once

namespace testing_support
{

// The parameter value that stands for index i in the parameters that hold an
// index (hosted parameter assignments, menu ids).
inline float indexValue (int i) { return 0.5f + (float) i / 65536.0f; }

} // namespace testing_support
