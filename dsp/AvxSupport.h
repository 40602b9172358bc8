#pragma once

// Some signal code is compiled twice on x86: once for any processor and once
// with AVX, whose three-operand instructions (and, where used, wider
// registers) save work. Neither version fuses multiplies and adds, so both
// round exactly alike and give the same bits; the AVX one is picked at run
// time where the processor has it. Tests and benchmarks switch it off to run
// the plain version on the same machine.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
 #define KALEON_AVX_BUILD 1
 #define KALEON_AVX_TARGET __attribute__ ((target ("avx")))
#else
 #define KALEON_AVX_BUILD 0
 #define KALEON_AVX_TARGET
#endif

class AvxSupport
{
public:
    // True where the processor has AVX and nothing switched it off.
    static bool inUse() noexcept;

    // On by default; off makes every caller take its plain version.
    static void allow (bool allowed) noexcept;
};
