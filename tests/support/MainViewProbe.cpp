/*
 * Lists a view's components as raw pointers, so that tests can compare what is shown with what a
 * page should add. The sequence in each list matters, not just its contents: childrenOf gives the
 * actual children from back to front, and the others build expected lists from the view's members.
 * The pointers stay owned by the view and dangle once it replaces or deletes a widget.
 */
#include "support/MainViewProbe.h"

#include "editor/SubhostView.h"
#include "layerui/VirtualInstrumentUI.h"
#include "widgets/myLabelEdit.h"
#include "widgets/mySlider2.h"
#include "widgets/meterHorizontal.h"
#include "widgets/myButton.h"
#include "widgets/myButton1.h"
#include "widgets/myIntBox.h"
#include "widgets/myKnob.h"
#include "widgets/myLabel2.h"
#include "widgets/myOnOff.h"
#include "widgets/myPicture.h"

namespace MainViewProbe
{
    std::vector<juce::Component*> childrenOf (const juce::Component& parent)
    {
        std::vector<juce::Component*> list;
        for (auto* c : parent.getChildren())
            list.push_back (c);
        return list;
    }

    std::vector<juce::Component*> headerOf (const SubhostView& v)
    {
        // The order is part of the expected result: page button 1 stands before 0, and sorting
        // them would change what a comparison sees.
        return { v.controlMenuPicture.get(), v.controlMenuButton.get(), v.statusLabel.get(),
                 v.midiMonitorLabel.get(), v.outputMeter.get(), v.bpmBox.get(), v.cpuLabel.get(), v.tapButton.get(),
                 v.masterVolumeKnob.get(), v.backScreenButton.get(), v.origButton.get(), v.editButton.get(),
                 v.pageButtons[1].get(), v.pageButtons[0].get(), v.pageButtons[2].get(), v.pageButtons[3].get(),
                 v.helpButton.get(), v.auditionButton.get(), v.muteButton.get(), v.presetPrevButton.get(),
                 v.presetNextButton.get(), v.bankPrevButton.get(), v.bankNextButton.get(), v.bankNameLabel.get(),
                 v.folderMenuButton.get(), v.presetNameLabel.get(), v.presetMenuButton.get() };
    }

    std::vector<juce::Component*> headerAndStripsOf (const SubhostView& v)
    {
        auto list = headerOf (v);
        for (auto& strip : v.instrumentUIs)
            list.push_back (strip.get());
        return list;
    }

    std::vector<juce::Component*> multiControlPageOf (const SubhostView& v)
    {
        std::vector<juce::Component*> page;
        for (auto& f : v.multiFaders)
            page.push_back (f.get());
        for (auto& n : v.multiNameEditors)
            page.push_back (n.get());
        // All five containers are indexed by k, so the other four must be at least as long as
        // multiDepthKnobs. With F faders and N name editors, knob k lands at F + N + 5k.
        for (size_t k = 0; k < v.multiDepthKnobs.size(); ++k)
            for (juce::Component* c : { (juce::Component*) v.multiDepthKnobs[k].get(),
                                        (juce::Component*) v.multiTargetLabels[k].get(),
                                        (juce::Component*) v.multiTargetDetailLabels[k].get(),
                                        (juce::Component*) v.multiMenuButtons[k].get(),
                                        (juce::Component*) v.multiOnButtons[k].get() })
                page.push_back (c);
        return page;
    }
}
