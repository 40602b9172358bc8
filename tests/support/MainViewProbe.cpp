#include "support/MainViewProbe.h"

#include "editor/SubhostView.h"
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
        return { v.controlMenuPicture.get(), v.controlMenuButton.get(), v.statusLabel.get(),
                 v.midiMonitorLabel.get(), v.outputMeter.get(), v.bpmBox.get(), v.cpuLabel.get(), v.tapButton.get(),
                 v.masterVolumeKnob.get(), v.backScreenButton.get(), v.origButton.get(), v.editButton.get(),
                 v.pageButtons[1].get(), v.pageButtons[0].get(), v.pageButtons[2].get(), v.pageButtons[3].get(),
                 v.helpButton.get(), v.auditionButton.get(), v.muteButton.get(), v.presetPrevButton.get(),
                 v.presetNextButton.get(), v.bankPrevButton.get(), v.bankNextButton.get(), v.bankNameLabel.get(),
                 v.folderMenuButton.get(), v.presetNameLabel.get(), v.presetMenuButton.get() };
    }
}
