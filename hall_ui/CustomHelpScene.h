// The customer-service screen: the help scene with one tab, whose page is
// the feedback panel.
#pragma once

#include "hall_ui/HelpScene.h"

class CustomHelpScene : public HelpScene {
public:
    static CustomHelpScene* create(int page);
    static eng::Scene* scene(int page);
    bool init(int page);

    // Page 0 is the feedback panel; any other page goes back to 0.
    void actionCallback() override;

protected:
    void fillCells() override;
    const char* tabTextId(unsigned) const override { return "HLS_HELP_FEEDBACK"; }
    const char* openEventName() const override { return "event_customhelp"; }

private:
    bool m_bInited = false;
};

