// The distortion types of the effect unit: 16 "Distort", 17 "Multi Distort",
// 18 "Low Fi", 19 "Waveshaper", 20 "Clipper", 21 "Amp Sim" and 22 "Cabinet".

#include "dsp/TFX_Unit.h"

#include "dsp/StereoLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float tiny = 1.0e-15f;
constexpr double tinyD = 1.0e-15;

constexpr float sqrt2 = 1.4142135f;

// Bass, treble and boost at +20 dB each on a hard-driven (square) signal
// would reach about 200 times full scale at the edges; the amplifier and
// cabinet outputs are held here, far above anything a usable setting gives.
constexpr float outputLimit = 100.0f;

float clampTo (float x, float lo, float hi) noexcept
{
    return x < lo ? lo : (x > hi ? hi : x);
}

// Amplifier and cabinet responses.
//
// The first taps of each model are fixed; the rest were fitted offline, by
// least squares over 300 log-spaced frequencies from 20 Hz to Nyquist, to
// a target curve built from RBJ biquads (designed at 44.1 kHz; the
// high-rate cabinet rows at 96 kHz):
//   amp 1  high-pass 90 Hz, +3 dB at 700 Hz, low-pass 6 kHz, inverted, 3 samples late
//   amp 2  high-pass 120 Hz, +5 dB at 1 kHz, low-pass 4.5 kHz, inverted, 3 samples late
//   amp 3  high-pass 150 Hz, +6 dB at 1.8 kHz, low-pass 5 kHz, 2 samples late
//   amp 4  high-pass 70 Hz, low-pass 2.5 kHz (Q 1), 4 samples late
//   amp 5  high-pass 40 Hz, low-pass 1.8 kHz (Q 0.6), 16 taps only
//   cab 1  high-pass 80 Hz (Q 1.2), +4 dB at 2.5 kHz, low-pass 5.5 kHz, gain 1
//   cab 2  high-pass 100 Hz (Q 1.5), low-pass 4 kHz (Q 1.2), gain 3
//   cab 3  high-pass 70 Hz, +3 dB at 1.2 kHz, low-pass 3 kHz, gain 3
// (cabinets 2 and 3 are scaled back by their CabGain of 1/3). The 64 amp taps
// are too short to reach the high-passes fully: below about 200 Hz they roll
// off gently (about −13 dB at 50 Hz). Peak gains: amp 1.27, 1.83, 1.98,
// 1.26, 0.77 (never above 2); the saturator after them bounds the level
// anyway. The amplifier sum meets its history ring the other way round
// (tap j ≥ 1 meets the sample 64 − j back), which reverses the response in
// time but keeps its magnitude.
//
// The cabinet feedback keeps only the fixed coefficients (three per row, the
// rest 0), so its poles are known: row 1 a pair of radius 0.754 at 7.8 kHz and
// one at −0.286; row 2 0.380, 0.654, −0.414; row 3 0.764, 0.130, −0.312. The
// high-rate rows 5 to 7 take the same poles moved to 96 kHz (z^(44100/96000),
// the poles on the negative axis left out): radii 0.878, 0.641/0.823 and
// 0.884/0.392. Every row is therefore stable. Row 1 keeps the presence peak
// its fixed coefficients already give (about 3.8 near 8 kHz); the other rows
// peak at 1.3 to 2 after their CabGain.
const float ampImpulses[6][64] {
    { 1.0f },
    { 0.00390625f, -0.00390625f, 0.0038757f, -0.0509033f, -0.121399f, -0.113739f, -0.4888291f, -0.1100847f, -0.0161303f, 0.02205872f, 0.01729265f, 0.003479707f, 0.000111025f, -0.002958023f, 0.005903847f, 0.006840444f, 0.01604123f, 0.01436511f, 0.02159775f, 0.01821898f, 0.02483818f, 0.0209163f, 0.02733429f, 0.02297435f, 0.02907059f, 0.02422487f, 0.02997011f, 0.02469901f, 0.0301483f, 0.02453318f, 0.02974214f, 0.02384804f, 0.02886475f, 0.02274948f, 0.02762233f, 0.02134173f, 0.02611913f, 0.01972566f, 0.02445344f, 0.01799478f, 0.02271482f, 0.01623348f, 0.02098317f, 0.01451649f, 0.01932846f, 0.01290893f, 0.01781116f, 0.01146729f, 0.01648363f, 0.0102417f, 0.01539303f, 0.009280465f, 0.01458683f, 0.008639075f, 0.01412372f, 0.008399905f, 0.01409804f, 0.008724091f, 0.01470597f, 0.01002931f, 0.01648078f, 0.01396057f, 0.02163785f, 0.0425487f },
    { -0.00390625f, -0.00390625f, -0.0039368f, -0.06957304f, -0.2478929f, -0.3492612f, -0.3075841f, -0.2041636f, -0.09555739f, -0.0149683f, 0.03246383f, 0.05028706f, 0.05236836f, 0.04643133f, 0.04203669f, 0.03953997f, 0.04188163f, 0.04511232f, 0.05035133f, 0.05360774f, 0.05688035f, 0.05725973f, 0.0576084f, 0.05552096f, 0.05402844f, 0.05068414f, 0.0483743f, 0.04450789f, 0.04185549f, 0.03776873f, 0.03498974f, 0.03087478f, 0.02816613f, 0.02422913f, 0.02179546f, 0.01822609f, 0.0162295f, 0.01315649f, 0.01168962f, 0.0091726f, 0.008264439f, 0.00630788f, 0.00594048f, 0.004510064f, 0.004632923f, 0.00366827f, 0.00420937f, 0.003634701f, 0.004510378f, 0.00424508f, 0.00536965f, 0.0053394f, 0.006634446f, 0.006784088f, 0.008187898f, 0.008501022f, 0.009981132f, 0.01052491f, 0.01210461f, 0.01318509f, 0.01503264f, 0.01809565f, 0.02103446f, 0.04784785f },
    { -0.0039368f, -0.0039368f, 0.0117188f, 0.0195618f, 0.6020145f, 0.3565048f, 0.2118068f, 0.06436576f, -0.03288424f, -0.081923f, -0.1039384f, -0.1019937f, -0.1027369f, -0.093985f, -0.0952615f, -0.0857871f, -0.08443152f, -0.06981751f, -0.06341166f, -0.04469652f, -0.0366019f, -0.01829554f, -0.01274535f, 0.001799223f, 0.002692967f, 0.01244479f, 0.008579004f, 0.01406638f, 0.006443173f, 0.00895277f, -0.0009430745f, 0.0001490803f, -0.01045214f, -0.009303711f, -0.01928944f, -0.0169873f, -0.02551301f, -0.02149197f, -0.02826311f, -0.02248522f, -0.02768323f, -0.02051046f, -0.02462813f, -0.01663739f, -0.02028792f, -0.01208713f, -0.01583685f, -0.007922602f, -0.01217799f, -0.004855507f, -0.009815359f, -0.003182945f, -0.008849731f, -0.002836398f, -0.009069728f, -0.003508218f, -0.01009917f, -0.004823409f, -0.01157293f, -0.006572903f, -0.0133779f, -0.009385799f, -0.01646869f, -0.02663428f },
    { 9.16e-05f, 9.16e-05f, 0.0026245f, 0.0026245f, 0.01891768f, 0.09290541f, 0.1558203f, 0.1832221f, 0.1797208f, 0.1577267f, 0.1224713f, 0.08424491f, 0.04552094f, 0.0130784f, -0.01391945f, -0.03175992f, -0.04366006f, -0.04770022f, -0.04816243f, -0.04367229f, -0.03854059f, -0.0311386f, -0.02527542f, -0.01877f, -0.01483769f, -0.01079909f, -0.00943365f, -0.00777197f, -0.008383642f, -0.008220165f, -0.009821559f, -0.01019785f, -0.01195357f, -0.01221025f, -0.01365508f, -0.01351377f, -0.01453005f, -0.01399975f, -0.01468379f, -0.01391358f, -0.01443435f, -0.01359164f, -0.01409561f, -0.01330016f, -0.01387262f, -0.01318182f, -0.01385004f, -0.01327527f, -0.0140316f, -0.01356555f, -0.01439307f, -0.01403512f, -0.01492698f, -0.01470432f, -0.01567661f, -0.01566948f, -0.01677487f, -0.01717721f, -0.01853977f, -0.0198848f, -0.02183384f, -0.02632625f, -0.03017858f, -0.06997686f },
    { 0.0413208f, 0.0997315f, 0.15033f, 0.18103f, 0.190491f, -0.06000775f, 0.04827875f, 0.04669531f, 0.04239245f, 0.03570088f, 0.0226959f, 0.01550552f, 0.001482514f, -0.007388325f, -0.02232258f, -0.07045074f },
};

const float CabAA[8][32] {
    { 1.0f },
    { 0.952579f, 0.423653f, -0.299326f, -0.181366f, 0.4849686f, 0.1407417f, 0.02046223f, -0.06379214f, -0.1123991f, -0.1078841f, -0.1090399f, -0.07747071f, -0.07335186f, -0.04251257f, -0.04345465f, -0.01673317f, -0.02274041f, -0.0008066032f, -0.01261067f, 0.003760195f, -0.01345465f, -0.00131854f, -0.02156562f, -0.01110111f, -0.03177039f, -0.02117266f, -0.04088149f, -0.03028871f, -0.04924791f, -0.04298105f, -0.06375425f, -0.1224035f },
    { 0.632137f, 0.487521f, 0.267167f, 0.032833f, 0.02918367f, -0.1739706f, -0.217828f, -0.1885557f, -0.1337698f, -0.05793726f, -0.0115765f, 0.02919757f, 0.02958518f, 0.0314014f, 0.005912131f, -0.002213052f, -0.0257577f, -0.02439593f, -0.03657706f, -0.02532938f, -0.03137187f, -0.01786287f, -0.02480136f, -0.01408119f, -0.02425731f, -0.01668522f, -0.02886836f, -0.02335309f, -0.03621108f, -0.03498561f, -0.04981261f, -0.1029493f },
    { 0.751134f, 0.476666f, 0.232649f, 0.0734902f, 0.1083089f, 0.006858969f, -0.06680629f, -0.1060326f, -0.134517f, -0.1276968f, -0.1244999f, -0.09640447f, -0.08450102f, -0.05550596f, -0.04913462f, -0.02809177f, -0.03072212f, -0.01745126f, -0.02629231f, -0.01695926f, -0.02793151f, -0.01909596f, -0.02959519f, -0.01977303f, -0.02916262f, -0.01861938f, -0.02752712f, -0.01758602f, -0.02711047f, -0.02071441f, -0.03255243f, -0.06165487f },
    { 1.0f },
    { 0.02229557f, 0.05575392f, 0.03646735f, 0.01970903f, 0.02666929f, 0.02938037f, 0.02816359f, 0.02471554f, 0.01944873f, 0.01379225f, 0.007862006f, 0.002675775f, -0.002007918f, -0.005524719f, -0.008373619f, -0.01010677f, -0.01134362f, -0.01172546f, -0.01188434f, -0.0114719f, -0.01107241f, -0.01032091f, -0.009730303f, -0.008932213f, -0.008358387f, -0.007683585f, -0.007231701f, -0.006830404f, -0.006585671f, -0.00690009f, -0.007112757f, -0.01446643f },
    { 0.04094342f, 0.1026712f, 0.07881105f, 0.03625033f, 0.02344034f, 0.01191276f, 0.001363009f, -0.007011423f, -0.01381987f, -0.01826121f, -0.02119634f, -0.02207608f, -0.02190319f, -0.02024841f, -0.01814611f, -0.01518272f, -0.01234022f, -0.009155827f, -0.006510361f, -0.003867557f, -0.001989995f, -0.0002788835f, 0.0006187787f, 0.001324533f, 0.001302276f, 0.00112478f, 0.0003887615f, -0.0005304012f, -0.001777433f, -0.003721677f, -0.005585528f, -0.01657746f },
    { 0.02188581f, 0.06531372f, 0.06526705f, 0.04808705f, 0.04064731f, 0.0334845f, 0.0259008f, 0.0190848f, 0.01230009f, 0.006581225f, 0.001128675f, -0.003133248f, -0.007059097f, -0.009805042f, -0.01226189f, -0.01364196f, -0.01485078f, -0.01513809f, -0.01540313f, -0.01492162f, -0.01456661f, -0.01363813f, -0.01296206f, -0.01187594f, -0.0111293f, -0.01014018f, -0.009523369f, -0.008907629f, -0.008606874f, -0.009025436f, -0.00942208f, -0.01953264f },
};

const float CabBB[8][32] {
    {},
    { 0.0f, 0.373288f, -0.379113f, -0.162639f },
    { 0.0f, 0.618938f, 0.180053f, -0.102812f },
    { 0.0f, 0.582602f, 0.179375f, -0.0310635f },
    {},
    { 0.0f, 1.529806f, -0.7711711f },
    { 0.0f, 1.463429f, -0.5271333f },
    { 0.0f, 1.275944f, -0.3465972f },
};

// The shape of type 17's table, on a pre-boosted input in [-1, 1].
float shapeSample (int shape, float xb, float a1, float a2) noexcept
{
    constexpr float pi = 3.14159f;
    switch (shape)
    {
        case 1: // Atan
        {
            if (std::abs (xb) < 0.001f)
                return 0.0f;
            const float k = std::exp2 (5.0f * a1) - 0.99f;
            return std::atan (k * xb) / std::atan (k) + tiny;
        }
        case 2: // Cos
            return xb * std::cos (xb * (std::exp2 (5.0f * a1) - 1.0f) * pi);
        case 3: // Cross: inputs below the threshold come out turned over
        {
            const float a = std::abs (xb) - 0.2f * a1;
            const float m = a >= 0.0f ? a : 2.0f * a;
            return xb < 0.0f ? -m : m;
        }
        case 4: // Foldover: a triangle fold of period 4c
        {
            const float c = 1.0f - 0.99f * a1;
            const float r = (xb - c) - std::trunc ((xb - c) / (4.0f * c)) * 4.0f * c;
            return (std::abs (std::abs (r) - 2.0f * c) - c) / c;
        }
        case 5: // Fuzz
            return xb + a1 * (1.0f - xb * xb) * std::sin (pi * xb * (std::exp2 (4.0f * a2) - 1.0f));
        case 6: // Limiter
            return clampTo (xb * std::exp2 (6.0f * a1), -1.0f, 1.0f);
        case 7: // Overdrive
        {
            const float k = std::exp2 (6.0f * a1) - 1.0f;
            const float ax = std::abs (xb);
            return xb * (ax + k) / (xb * xb + (k - 1.0f) * ax + 1.0f);
        }
        case 8: // Power
        {
            const float a = 0.999f * a1;
            const float k = 2.0f * a / (1.0f - a);
            return (1.0f + k) * xb / (1.0f + k * std::abs (xb));
        }
        case 9: // Rectifier
            return xb < 0.0f ? xb * (1.0f - 2.0f * a1) : xb;
        case 10: // Saturator
        {
            const float v = (std::exp2 (4.0f * a1) - 1.0f) * xb + tiny;
            return (xb + v) / (std::abs (v) + 1.0f) + tiny;
        }
        case 11: // Square
            return xb < 0.0f ? -1.0f : 1.0f;
        default: // None
            return xb;
    }
}
} // namespace

float TFX_Unit::toneCutoffHz (float v) noexcept
{
    return v < 0.0f ? 20.0f : 20.0f * std::exp2 (10.0f * std::min (1.0f, v));
}

void TFX_Unit::setToneSvf (ToneSvf& svf, float hz, double q) const noexcept
{
    const float fn = std::max (10.0f / sampleRate, std::min (0.2f * sampleRate, hz) / sampleRate);
    svf.f = (double) (2.0f * std::sin (3.14159f * fn) + tiny);
    svf.q = q;
}

void TFX_Unit::setShelvingPair() noexcept
{
    setToneSvf (toneSvfA, 199.99887f, 1.0);
    setToneSvf (toneSvfB, 3999.9998f, 1.0);
}

// The filter splits its input exactly into low + q·band + high, so adding
// (gain − 1)·low scales the band below the corner by the gain and leaves the
// rest: a gain of 0 removes it, 10 lifts it by 20 dB. (Scaling the low output
// by √2 here as well would leave −7.7 dB of inverted bass at a gain of 0 and
// lift a full boost to about +23 dB.)
float TFX_Unit::runShelvingPair (int c, float s, float bass, float treble) noexcept
{
    stepToneSvf (toneSvfA, c, (double) s);
    const float t = s + (bass - 1.0f) * ((float) toneSvfA.low[c] + tiny);
    stepToneSvf (toneSvfB, c, (double) t);
    return t + (treble - 1.0f) * ((float) toneSvfB.high[c] + tiny);
}

void TFX_Unit::resetDistortionState() noexcept
{
    toneSvfA = ToneSvf {};
    toneSvfB = ToneSvf {};

    distortLimit = distortRectify = distortDrive = distortTone = 0.0f;
    distortEmphasis = distortBoost = distortModWheelAmount = 0.0f;

    multiShape = 0;
    multiPreBoost = multiAmount1 = multiAmount2 = multiNormalize = multiPostBoost = 0.0f;

    lofiLevels = lofiInvLevels = 0.0f;
    lofiHold = 0;
    lofiCutoff = lofiModWheelAmount = lofiCutoffSmoothed = 0.0f;

    shaperTop = shaperBottom = shaperRectify = shaperCutoff = shaperModAmount = 0.0f;
    shaperLfoIncrement = 0;
    shaperLfoPhase = 0;

    clipDrive = clipLow = clipHigh = clipBoost = 0.0f;

    ampModel = 0;
    ampDrive = ampBass = ampTreble = ampBoost = 0.0f;

    cabModel = 0;
    cabDrive = cabBass = cabTreble = cabBoost = 0.0f;
    cabPosition = 0;

    for (int c = 0; c < 2; ++c)
    {
        multiInputLevel[c] = multiShapedLevel[c] = 0.0f;
        lofiHeld[c] = 0.0f;
        std::fill (std::begin (ampHistory[c]), std::end (ampHistory[c]), 0.0f);
        for (int s = 0; s < 64; ++s)
            cabInput[s][c] = cabOutput[s][c] = 0.0f;
    }
}

void TFX_Unit::mapDistortion() noexcept
{
    const float* p = params;
    switch (type)
    {
        case fxDistort:
            distortLimit = p[0];
            distortRectify = 2.0f * p[1] - 1.0f;
            distortDrive = std::exp2 (8.0f * p[2]) - 1.0f;
            distortTone = p[3];
            distortEmphasis = p[4];
            distortBoost = levelLaw (p[5], 40.0f, 30.0f);
            distortModWheelAmount = 2.0f * p[6] - 1.0f;
            break;

        case fxMultiDistort:
            multiShape = (int) (11.99f * p[0]);
            multiPreBoost = levelLaw (p[1], 60.0f, 30.0f);
            multiAmount1 = p[2];
            multiAmount2 = p[3];
            multiNormalize = p[4];
            setToneSvf (toneSvfA, toneCutoffHz (p[5]), 1.0);
            setToneSvf (toneSvfB, toneCutoffHz (p[6]), 1.0);
            multiPostBoost = levelLaw (p[7], 60.0f, 30.0f);
            break;

        case fxLowFi:
            lofiLevels = std::exp2 (17.0f - 16.0f * p[0]);
            lofiInvLevels = 1.0f / lofiLevels;
            lofiHold = (int) std::exp2 (5.0f * p[1]);
            lofiCutoff = p[2];
            lofiModWheelAmount = 2.0f * p[3] - 1.0f;
            break;

        case fxWaveshaper:
            shaperTop = std::exp2 (4.0f * p[0]) - 1.0f;
            shaperBottom = std::exp2 (4.0f * p[1]) - 1.0f;
            shaperRectify = 1.0f - 2.0f * p[2];
            shaperCutoff = p[3];
            shaperModAmount = p[4];
            shaperLfoIncrement = syncedRateIncrement (p[5], sampleRate, tempo);
            break;

        case fxClipper:
        {
            clipDrive = levelLaw (p[0], 60.0f, 30.0f);
            setToneSvf (toneSvfA, toneCutoffHz (p[1]), 1.0);
            const float lim = std::exp2 (-10.0f * p[2]);
            clipLow = clipHigh = lim;
            if (p[3] < 0.5f)
                clipHigh = lim * 2.0f * p[3];
            else
                clipLow = lim * (2.0f - 2.0f * p[3]);
            bandFilter.set (bandCorner (p[4], invSampleRate), bandCorner (p[5], invSampleRate));
            clipBoost = levelLaw (p[6], 60.0f, 30.0f);
            break;
        }

        case fxAmpSim:
            ampModel = (int) (5.99f * p[0]);
            ampDrive = std::exp2 (8.0f * p[1]) - 1.0f;
            ampBass = levelLaw (p[2], 40.0f, 20.0f);
            ampTreble = levelLaw (p[3], 40.0f, 20.0f);
            ampBoost = levelLaw (p[4], 40.0f, 20.0f);
            setShelvingPair();
            break;

        case fxCabinet:
        {
            const int m = (int) (3.99f * p[0]);
            cabModel = sampleRate > 80000.0f ? m + 4 : m;
            cabDrive = std::exp2 (8.0f * p[1]) - 1.0f;
            cabBass = levelLaw (p[2], 40.0f, 20.0f);
            cabTreble = levelLaw (p[3], 40.0f, 20.0f);
            cabBoost = CabGain[cabModel] * levelLaw (p[4], 40.0f, 20.0f);
            setShelvingPair();
            break;
        }

        default:
            break;
    }
}

float TFX_Unit::distortSample (int c, float x) noexcept
{
    stepToneSvf (toneSvfA, c, (double) saturate (distortDrive, x));
    float y = (float) (2.0 * toneSvfA.band[c] + tinyD);

    // −1 folds the negative half-waves up, 0 removes them, 1 keeps them.
    if (y < 0.0f)
        y *= distortRectify;
    y = clampTo (y, -distortLimit, distortLimit) * distortBoost;

    if (y < -1.0f)
        return -1.0f;
    if (y > 1.0f)
        return 1.0f;
    return y >= 0.0f ? 1.5f * y - 0.5f * y * y + tiny : 1.5f * y + 0.5f * y * y - tiny;
}

float TFX_Unit::multiDistortSample (int c, float x) noexcept
{
    multiInputLevel[c] = std::max (0.001f, 0.98f * multiInputLevel[c] + 0.02f * std::abs (x));
    const float xb = clampTo (multiPreBoost * x, -1.0f, 1.0f);
    const float y = shapeSample (multiShape, xb, multiAmount1, multiAmount2);
    multiShapedLevel[c] = std::max (0.001f, 0.98f * multiShapedLevel[c] + 0.02f * std::abs (y));

    // Normalize 1 brings the shaped signal back to the input's level.
    const float n = multiNormalize;
    const float z = y * ((1.0f - n) + n * multiInputLevel[c] / multiShapedLevel[c]);

    stepToneSvf (toneSvfA, c, (double) z);
    const float z1 = sqrt2 * (float) toneSvfA.low[c] + tiny;
    stepToneSvf (toneSvfB, c, (double) z1);
    const float z2 = sqrt2 * (float) toneSvfB.high[c] + tiny;
    return clampTo (multiPostBoost * z2, -1.0f, 1.0f);
}

float TFX_Unit::ampFinish (int c, float sum) noexcept
{
    return clampTo (ampBoost * runShelvingPair (c, saturate (ampDrive, sum), ampBass, ampTreble), -outputLimit,
                    outputLimit) + tiny;
}

namespace
{
// One channel's amplifier FIR along a block. Tap 0 takes the current input,
// tap j > 0 the input 64 - j samples back, added in tap order from 0: that
// order is the amplifier's sound to the bit. Consecutive outputs are the lanes
// of a vector, and each lane adds its own products in that order, so the sums
// are those of one output at a time, whatever the block size.
// line: the 63 inputs before the block, then the block's n inputs; out: n sums.
void ampFirAlongBlock (const float* taps, const float* line, float* out, int n) noexcept
{
    using Lanes = float __attribute__ ((vector_size (16)));
    constexpr int width = 4;

    int t = 0;
    for (; t + 2 * width <= n; t += 2 * width)
    {
        Lanes a {}, b {};
        Lanes x;
        std::memcpy (&x, line + 63 + t, sizeof x);
        a += taps[0] * x;
        std::memcpy (&x, line + 63 + t + width, sizeof x);
        b += taps[0] * x;
        for (int j = 1; j < 64; ++j)
        {
            std::memcpy (&x, line + t + j - 1, sizeof x);
            a += taps[j] * x;
            std::memcpy (&x, line + t + j - 1 + width, sizeof x);
            b += taps[j] * x;
        }
        std::memcpy (out + t, &a, sizeof a);
        std::memcpy (out + t + width, &b, sizeof b);
    }

    for (; t < n; ++t)
    {
        float acc = 0.0f;
        acc += taps[0] * line[63 + t];
        for (int j = 1; j < 64; ++j)
            acc += taps[j] * line[t + j - 1];
        out[t] = acc;
    }
}
} // namespace

void TFX_Unit::doAmpBlock (float* left, float* right, int numSamples) noexcept
{
    constexpr int chunk = 256;
    const float* taps = ampImpulses[ampModel];
    float* const io[2] { left, right };

    for (int start = 0; start < numSamples; start += chunk)
    {
        const int n = std::min (chunk, numSamples - start);
        float in[2][chunk], sums[2][chunk];

        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < n; ++i)
                in[c][i] = io[c][start + i] + tiny;

            // Model 0 has no FIR (and leaves the history as it is).
            if (ampModel == 0)
            {
                std::copy_n (in[c], n, sums[c]);
                continue;
            }

            // The history ring keeps the last 64 inputs, the input of count m
            // in slot m & 63; here the 63 before the block lie in order.
            auto& history = ampHistory[c];
            float line[63 + chunk];
            for (int k = 0; k < 63; ++k)
                line[k] = history[(std::size_t) ((controlCounter - 62 + k) & 63)];
            std::copy_n (in[c], n, line + 63);
            for (int i = std::max (0, n - 64); i < n; ++i)
                history[(std::size_t) ((controlCounter + 1 + i) & 63)] = in[c][i];

            ampFirAlongBlock (taps, line, sums[c], n);
        }

        for (int i = 0; i < n; ++i)
        {
            ++controlCounter;
            ++writeCounter;
            wetOutL = ampFinish (0, sums[0][i] + tiny);
            wetOutR = ampFinish (1, sums[1][i] + tiny);
            mixOutput (in[0][i], in[1][i], left[start + i], right[start + i]);
        }
    }
}

void TFX_Unit::cabinetSample (float inL, float inR, float& outL, float& outR) noexcept
{
    // Both channels at once, one to a lane. Each lane adds its products in the
    // one-channel order: tap j's input and output terms together, j from 0
    // (this sample's input, and the output 32 samples back) to 31.
    const int k = cabPosition;
    const StereoLanes x { inL, inR };
    std::memcpy (cabInput[k], &x, sizeof x);
    std::memcpy (cabInput[k + 32], &x, sizeof x);
    StereoLanes sum = x;
    if (cabModel != 0 && cabModel != 4)
    {
        const float* aa = CabAA[cabModel];
        const float* bb = CabBB[cabModel];
        StereoLanes acc {};
        for (int j = 0; j < 32; ++j)
        {
            StereoLanes in, out;
            std::memcpy (&in, cabInput[k + 32 - j], sizeof in);
            std::memcpy (&out, cabOutput[k + 32 - j], sizeof out);
            acc += aa[j] * in + bb[j] * out;
        }
        std::memcpy (cabOutput[k], &acc, sizeof acc);
        std::memcpy (cabOutput[k + 32], &acc, sizeof acc);
        sum = acc;
    }

    float* const outs[2] { &outL, &outR };
    for (int c = 0; c < 2; ++c)
        *outs[c] = clampTo (cabBoost * runShelvingPair (c, saturate (cabDrive, sum[c]), cabBass, cabTreble), -outputLimit,
                            outputLimit) + tiny;
}

void TFX_Unit::doDistortion (float inL, float inR) noexcept
{
    const float in[2] { inL, inR };
    float out[2] {};

    switch (type)
    {
        case fxDistort:
            if (isControlSample())
            {
                const float t = clampTo (distortTone + distortModWheelAmount * modWheel, 0.0f, 1.0f);
                setToneSvf (toneSvfA, toneCutoffHz (t), (double) (1.0f - distortEmphasis + tiny));
            }
            for (int c = 0; c < 2; ++c)
                out[c] = distortSample (c, in[c]);
            break;

        case fxMultiDistort:
            for (int c = 0; c < 2; ++c)
                out[c] = multiDistortSample (c, in[c]);
            break;

        case fxLowFi:
        {
            if (isControlSample())
            {
                const float t = clampTo (lofiCutoff + lofiModWheelAmount * modWheel, 0.0f, 1.0f);
                lofiCutoffSmoothed = 0.9f * lofiCutoffSmoothed + 0.1f * t + tiny;
                setToneSvf (toneSvfA, toneCutoffHz (clampTo (lofiCutoffSmoothed, 0.0f, 1.0f)), (double) 0.9f);
            }
            const bool take = lofiHold <= 0 || controlCounter % lofiHold == 0;
            for (int c = 0; c < 2; ++c)
            {
                if (take)
                    lofiHeld[c] = in[c];
                const float y = std::trunc (lofiHeld[c] * lofiLevels) * lofiInvLevels;
                stepToneSvf (toneSvfA, c, (double) y);
                out[c] = sqrt2 * (float) toneSvfA.low[c] + tiny;
            }
            break;
        }

        case fxWaveshaper:
            shaperLfoPhase = (shaperLfoPhase + (unsigned int) shaperLfoIncrement) & 0xffffffu;
            if ((controlCounter & 3) == 0)
            {
                const float t = clampTo (shaperCutoff + shaperModAmount * sineTable[(shaperLfoPhase >> 8) & 65535],
                                         0.0f, 1.0f);
                setToneSvf (toneSvfA, toneCutoffHz (t), (double) 0.9f);
            }
            for (int c = 0; c < 2; ++c)
            {
                const float x = in[c];
                const float y = x > 0.0f ? x * std::cos (6.28318f * x * shaperTop)
                                         : (shaperRectify * x) * std::cos (6.28318f * x * shaperBottom);
                stepToneSvf (toneSvfA, c, (double) y);
                out[c] = sqrt2 * (float) toneSvfA.low[c] + tiny;
            }
            break;

        case fxClipper:
        {
            float y[2];
            for (int c = 0; c < 2; ++c)
            {
                stepToneSvf (toneSvfA, c, (double) in[c]);
                const float t = sqrt2 * (float) toneSvfA.high[c] + tiny;
                y[c] = clampTo (clipDrive * t, -clipLow, clipHigh);
            }
            bandFilter.run (y[0], y[1]);
            out[0] = clipBoost * y[0];
            out[1] = clipBoost * y[1];
            break;
        }

        case fxCabinet:
            cabinetSample (in[0], in[1], out[0], out[1]);
            // Both channels write the same slot; the ring moves on once per sample.
            if (cabModel != 0 && cabModel != 4)
                cabPosition = (cabPosition + 1) & 31;
            break;

        default:
            break;
    }

    wetOutL = out[0];
    wetOutR = out[1];
}
