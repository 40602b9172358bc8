/*
 * Checks the name the processor gives each parameter index. Global, layer, effect and
 * multi-control names are mostly fixed by position, so tables and loops cover them block by block.
 * Two groups depend on state: effect parameter labels follow the type set for their unit, and Easy
 * names follow the layer's loaded instrument and the assignment stored for them. Those tests set
 * the state first, then ask for the name, and also check that neighbouring units and layers are
 * unaffected.
 */
#include <gtest/gtest.h>

#include "support/IndexValues.h"
#include "support/ProcessorFixture.h"

#include <map>
#include <vector>

namespace parameterNamesTest
{

using namespace testing_support;

struct NameCase
{
    int index;
    const char* name;
};


class ParameterNames : public ProcessorFixture
{
protected:
    // Asks the processor directly, with no length limit, so full names are compared.
    juce::String nameOf (int index) { return processor.getParameterName (index); }
};

//==============================================================================
TEST_F (ParameterNames, GlobalBlockAndTheEdgesOfEveryBlock)
{
    // Layer numbers restart at 200 in each block: 453 lies 253 above the start of the second
    // layer's range less 200, so it reads "Layer2 253". Effect indices are grouped by field and
    // then by unit, so 1204 to 1207 are the four types. Knobs run row by row from 1354: 1365 is
    // eleven further, the fourth knob of row 3. Negative indices must give an empty name.
    const std::vector<NameCase> cases {
        { 0, "" },
        { 1, "Master Volume" },
        { 2, "View" },
        { 3, "Edited/Original preset" },
        { 4, "4" },
        { 10, "10" },
        { 100, "100" },
        { 163, "163" },
        { 199, "199" },
        { 200, "Layer1 200" },
        { 232, "Layer1 Volume" },
        { 453, "Layer2 253" },
        { 832, "Layer4 Volume" },
        { 998, "Layer4 398" },
        { 999, "" },
        { 1000, "" },
        { 1049, "" },
        { 1050, "" },
        { 1177, "" },
        { 1199, "" },
        { 1200, "FX1On / Off" },
        { 1203, "FX4On / Off" },
        { 1204, "FX1 Type" },
        { 1207, "FX4 Type" },
        { 1208, "FX1 Volume" },
        { 1211, "FX4 Volume" },
        { 1212, "FX1 Mix" },
        { 1215, "FX4 Mix" },
        { 1216, "FX1 Pan" },
        { 1219, "FX4 Pan" },
        { 1260, "" },
        { 1300, "" },
        { 1316, "" },
        { 1330, "" },
        { 1349, "" },
        { 1350, "Multi Fader 1" },
        { 1353, "Multi Fader 4" },
        { 1354, "Multi Knob 1/1" },
        { 1357, "Multi Knob 1/4" },
        { 1358, "Multi Knob 2/1" },
        { 1365, "Multi Knob 3/4" },
        { 1369, "Multi Knob 4/4" },
        { 1370, "" },
        { 1471, "" },
        { 1506, "" },
        { 1507, "" },
        { 1508, "" },
        { -1, "" },
        { -200, "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        EXPECT_EQ (nameOf (c.index), c.name);
    }
}

TEST_F (ParameterNames, EveryLayerIndexNamesItsItemOrItsNumber)
{
    // Keys are offsets within a layer's block, so one table serves all layers. Offsets missing
    // here, such as 53, fall back to a number unless they belong to the Easy values.
    const std::map<int, juce::String> items {
        { 32, "Volume" }, { 33, "Pan" }, { 34, "Solo" }, { 35, "On/Off" }, { 36, "Midi Channel" },
        { 37, "Outputs" }, { 38, "FX1 Send" }, { 39, "FX2 Send" }, { 40, "FX3 Send" }, { 41, "FX4 Send" },
        { 42, "Preset Number" }, { 43, "ProgramChange" }, { 44, "BankSelect" }, { 45, "PitchWheel" },
        { 46, "ModWheel" }, { 47, "AfterTouch" }, { 48, "Sustain Pedal" }, { 49, "User Controller 1" },
        { 50, "User Controller 2" }, { 51, "Midi CC 1" }, { 52, "Midi CC 2" },
        { 60, "Keyboard Range Min" }, { 61, "Keyboard Range Max" },
        { 62, "Velocity Range Min" }, { 63, "Velocity Range Max" }, { 64, "Transpose" },
        { 180, "EQ On / Off" },
        { 181, "EQ Band 1 On / Off" }, { 182, "EQ Band 1 Freq" }, { 183, "EQ Band 1 BW" }, { 184, "EQ Band 1 Gain" },
        { 185, "EQ Band 2 On / Off" }, { 186, "EQ Band 2 Freq" }, { 187, "EQ Band 2 BW" }, { 188, "EQ Band 2 Gain" },
        { 189, "EQ Band 3 On / Off" }, { 190, "EQ Band 3 Freq" }, { 191, "EQ Band 3 BW" }, { 192, "EQ Band 3 Gain" },
        { 193, "EQ LP Filter On / Off" }, { 194, "EQ LP Filter Freq" },
        { 195, "EQ HP Filter On / Off" }, { 196, "EQ HP Filter Freq" },
    };

    // No layer holds an instrument, so the Easy values carry their plain names.
    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        for (int o = 0; o < LAYER_BLOCK_SIZE; ++o)
        {
            // For L = 1 and o = 53 this is 453, expected as "Layer2 253"; for o = 110 it is 510,
            // expected as "Layer2 Easy 1".
            auto index = 200 + 200 * L + o;
            SCOPED_TRACE (index);

            juce::String expected;

            // Has to come first: 999 is the last offset of the fourth layer and would otherwise be
            // expected as "Layer4 399". The same offset in the other layers does carry its number.
            if (index == 999)
                expected = "";
            else if (auto it = items.find (o); it != items.end())
                expected = "Layer" + juce::String (L + 1) + " " + it->second;
            else if (o >= 110 && o <= 121)
                expected = "Layer" + juce::String (L + 1) + " Easy " + juce::String (o - 109);
            else
                expected = "Layer" + juce::String (L + 1) + " " + juce::String (200 + o);

            EXPECT_EQ (nameOf (index), expected);
        }
    }
}

TEST_F (ParameterNames, IndicesAbove999WithoutAControlAreUnnamed)
{
    for (int index = 1000; index <= 1507; ++index)
    {
        // The first range holds five fields for four units plus ten parameters for each unit, 60
        // in all; the second holds 4 faders and 16 knobs.
        auto named = (index >= 1200 && index <= 1259) || (index >= 1350 && index <= 1369);

        if (! named)
        {
            SCOPED_TRACE (index);
            EXPECT_EQ (nameOf (index), "");
        }
    }
}

//==============================================================================
// The effect pages label their knobs with these names, so they must follow the
// type that each unit runs, and only that unit's.
TEST_F (ParameterNames, EffectParameterLabelsFollowTheirUnitsType)
{
    struct Case
    {
        // Applied in the order given, so a row can set one unit's type twice and test the change
        // from one to the other.
        std::vector<std::pair<int, float>> types;   // type parameter, value
        int index;
        const char* name;
    };

    // A parameter's index is 1220 + 4 * parameter + unit, so 1225 is parameter 1 of unit 1 and
    // 1256 is parameter 9 of unit 0. The type number is the stored value times 32 with the
    // fraction dropped: 26/32 selects type 26 and 1.0 selects 32. A dash marks a parameter the
    // type does not use.
    const std::vector<Case> cases {
        { {}, 1220, "-" },                                       // type None after start-up
        { { { 1205, 26.0f / 32.0f } }, 1221, "Speed" },          // unit 1, parameter 0
        { { { 1205, 26.0f / 32.0f } }, 1225, "Smooth" },         // unit 1, parameter 1
        { { { 1205, 26.0f / 32.0f } }, 1241, "-" },              // unit 1, parameter 5: unused by the type
        { { { 1205, 26.0f / 32.0f } }, 1220, "-" },              // unit 0 keeps its own type
        { { { 1205, 26.0f / 32.0f } }, 1222, "-" },              // so does unit 2
        { { { 1204, 2.0f / 32.0f } }, 1256, "Mod Speed" },       // unit 0, parameter 9
        { { { 1207, 1.0f } }, 1223, "Type" },                    // the last type on the last unit
        { { { 1207, 1.0f } }, 1259, "-" },
        { { { 1206, 29.99f / 32.0f } }, 1258, "Mod Whl" },       // the type number is truncated: 29
        { { { 1206, 29.99f / 32.0f } }, 1222, "Type" },
        { { { 1205, 26.0f / 32.0f }, { 1205, 0.0f } }, 1221, "-" },             // back to None
        { { { 1205, 26.0f / 32.0f }, { 1205, 1.0f / 32.0f } }, 1225, "Sync" },  // changed to Mono Delay
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.index);

        // The rows share one processor, so each starts with all units back at type 0; a type left
        // by an earlier row would change the labels.
        for (int u = 0; u < NUM_FX_UNITS; ++u)
            processor.setParameter (PARAM_FX_TYPE + u, 0.0f);

        for (auto& [parameter, value] : c.types)
            processor.setParameter (parameter, value);

        EXPECT_EQ (nameOf (c.index), c.name);
    }
}

TEST_F (ParameterNames, UnitWithoutAnEffectHasOnlyUnusedLabels)
{
    // Selects a type with labels before going back to 0, so labels that linger after the change
    // would be caught.
    processor.setParameter (1205, 26.0f / 32.0f);
    processor.setParameter (1205, 0.0f);

    // Steps of four stay on unit 1 and visit its ten parameters, 1221 to 1257.
    for (int p = 0; p < 10; ++p)
    {
        SCOPED_TRACE (p);
        EXPECT_EQ (nameOf (1221 + 4 * p), "-");
    }
}

//==============================================================================
// With an instrument loaded an Easy value is named after the hosted parameter
// it is assigned to.
class EasyNames : public ParameterNames
{
protected:
    static juce::StringArray instrumentNames()
    {
        juce::StringArray names;
        for (int i = 0; i < 20; ++i)
            names.add ("Param " + juce::String (i));

        // The first 15 characters end exactly with "Envelope", so the shortened name has no
        // trailing space.
        names.set (5, "Filter Envelope Attack Time");   // 27 characters
        return names;
    }
};

TEST_F (EasyNames, AssignedHostedParameterNamesTheEasyValue)
{
    loadInstrument (0, instrumentNames());

    struct Case
    {
        float assignment;   // parameter 322
        const char* name;   // of parameter 310
    };

    // An assignment of 0 means none, and it is stored as 0.5, so hosted parameter 0 cannot lend
    // its name. A value of 0.0 decodes far below any valid index. With an instrument loaded, a
    // failed lookup gives the number 310 and not "Easy 1".
    const std::vector<Case> cases {
        { indexValue (1), "Layer1 Param 1" },
        { indexValue (19), "Layer1 Param 19" },             // the instrument's last parameter
        { indexValue (5), "Layer1 Filter Envelope" },       // cut to 15 characters
        { 0.5f, "Layer1 310" },                             // no assignment
        { 0.0f, "Layer1 310" },                             // no assignment either
        { indexValue (20), "Layer1 310" },                  // one past the instrument's parameters
        { indexValue (-3), "Layer1 310" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The assignment sits twelve above its Easy value, here 322 for 310, because each layer
        // has twelve of them in a row.
        processor.setParameter (322, c.assignment);
        EXPECT_EQ (nameOf (310), c.name);
    }
}

TEST_F (EasyNames, DefaultAssignmentsNameEveryEasyValueOfTheLoadedLayerOnly)
{
    loadInstrument (3, instrumentNames());

    // The defaults assign Easy control e to hosted parameter e + 1.
    EXPECT_EQ (nameOf (910), "Layer4 Param 1");
    // 914 is Easy control 4 counted from 0, so it is assigned to hosted parameter 5, the one with
    // the long name.
    EXPECT_EQ (nameOf (914), "Layer4 Filter Envelope");
    EXPECT_EQ (nameOf (921), "Layer4 Param 12");

    // The other layers hold no instrument, so their default assignments have nothing to name and
    // the plain names stay.
    EXPECT_EQ (nameOf (310), "Layer1 Easy 1");
    EXPECT_EQ (nameOf (721), "Layer3 Easy 12");

    // 0.5 clears the assignment of 921, the last Easy value of this layer. Its offset is 121,
    // which gives 321.
    processor.setParameter (933, 0.5f);
    EXPECT_EQ (nameOf (921), "Layer4 321") << "the number is the layer offset plus 200, not the index";

    // Removing the instrument must bring the plain name back at once, with no further call to
    // refresh it.
    layer (3).hostedPlugin.reset();
    EXPECT_EQ (nameOf (910), "Layer4 Easy 1");
}

TEST_F (EasyNames, InstrumentWithFewParametersLeavesLaterEasyValuesNumbered)
{
    // The default assignments start at hosted parameter 1, so "Zero" is never used and only two
    // Easy values find a name.
    loadInstrument (1, { "Zero", "One", "Two" });

    EXPECT_EQ (nameOf (510), "Layer2 One");
    EXPECT_EQ (nameOf (511), "Layer2 Two");
    EXPECT_EQ (nameOf (512), "Layer2 312");   // assigned to hosted parameter 3, which it lacks
}

} // namespace parameterNamesTest
