/*
 * Asks the processor for editors at several window scales and checks their size, their single
 * child and what survives their deletion. The scale has to be set before createEditor, since an
 * editor takes its size when it is created and keeps it. The tests own the editor through a
 * unique_ptr and cast it to PluginEditor to reach subhostView, which is deleted along with the
 * editor.
 */
#include <gtest/gtest.h>

#include "editor/PluginEditor.h"
#include "editor/SubhostView.h"
#include "support/ProcessorFixture.h"

#include <memory>

// The editor the processor hands out: a frame of its main view's size, which
// follows the window scale, built headless.

namespace
{

class EditorShell : public ProcessorFixture {};

struct ScaleRow
{
    float scale;
    int width, height; // the first page's 2220 x 1572 background, scaled and rounded
};

class EditorShellScales : public EditorShell, public ::testing::WithParamInterface<ScaleRow> {};

TEST_P (EditorShellScales, TakesTheFirstPageSizeAtTheWindowScale)
{
    const auto& row = GetParam();
    processor.setScale (row.scale);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* shell = dynamic_cast<PluginEditor*> (editor.get());
    // Stops the test here, because the checks below go through both pointers.
    ASSERT_NE (shell, nullptr);
    ASSERT_NE (shell->subhostView, nullptr);

    EXPECT_EQ (shell->getWidth(), row.width);
    EXPECT_EQ (shell->getHeight(), row.height);
    EXPECT_EQ (shell->subhostView->getBounds(), juce::Rectangle<int> (0, 0, row.width, row.height));
    EXPECT_EQ (shell->getNumChildComponents(), 1);
    EXPECT_TRUE (shell->subhostView->isVisible());

    // It draws: the snapshot holds the background, not an empty frame.
    const auto picture = editor->createComponentSnapshot (editor->getLocalBounds(), false, 1.0f);
    ASSERT_EQ (picture.getWidth(), row.width);
    ASSERT_EQ (picture.getHeight(), row.height);
    // A default juce::Colour is transparent black, which is what an unpainted ARGB pixel reads as.
    EXPECT_NE (picture.getPixelAt (row.width / 2, row.height / 2), juce::Colour());
}

// At 0.625 both sides land on a half and round up: 2220 * 0.625 = 1387.5 gives 1388, and 1572 *
// 0.625 = 982.5 gives 983.
const ScaleRow scaleRows[] {
    { 0.5f, 1110, 786 },
    { 0.625f, 1388, 983 },
    { 0.75f, 1665, 1179 },
    { 1.0f, 2220, 1572 },
};

INSTANTIATE_TEST_SUITE_P (EditorShell, EditorShellScales, ::testing::ValuesIn (scaleRows));

TEST_F (EditorShell, ANewScaleSizesOnlyTheNextEditor)
{
    processor.setScale (0.5f);
    std::unique_ptr<juce::AudioProcessorEditor> first (processor.createEditor());

    processor.setScale (1.0f);
    EXPECT_EQ (first->getWidth(), 1110);

    std::unique_ptr<juce::AudioProcessorEditor> second (processor.createEditor());
    EXPECT_EQ (second->getWidth(), 2220);
}

TEST_F (EditorShell, ResizingFromOutsideLeavesTheViewAlone)
{
    processor.setScale (0.5f);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* view = dynamic_cast<PluginEditor&> (*editor).subhostView;

    // The size differs from the view's in both directions, so a view that followed its parent
    // would show it.
    editor->setSize (500, 400);
    EXPECT_EQ (view->getBounds(), juce::Rectangle<int> (0, 0, 1110, 786));
}

// Tells when a component is deleted.
struct DeletionWatch : juce::ComponentListener
{
    bool deleted = false;
    void componentBeingDeleted (juce::Component&) override { deleted = true; }
};

TEST_F (EditorShell, DeletingTheEditorDeletesTheViewOnly)
{
    // Declared outside the block so that it outlives the view, which calls it while being
    // destroyed.
    DeletionWatch watch;
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        dynamic_cast<PluginEditor&> (*editor).subhostView->addComponentListener (&watch);
        // Comes before the unique_ptr deletes the editor, the order JUCE expects of whoever owns
        // an editor.
        processor.editorBeingDeleted (editor.get());
    }
    EXPECT_TRUE (watch.deleted);

    // The processor carries on and can hand out another editor.
    EXPECT_EQ (processor.getNumParameters(), NUM_HOST_PARAMETERS);
    std::unique_ptr<juce::AudioProcessorEditor> again (processor.createEditor());
    EXPECT_NE (again, nullptr);
}

} // namespace
