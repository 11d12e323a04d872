// The help screen of the tables: the lobby help's three tabs (rules,
// questions, about) over a web view, built as a modal layer over the running
// table that closes back to it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/BaseScene.h"
#include "engine/RefPtr.h"
#include "engine/ui/TableView.h"
#include "engine/ui/WebView.h"

class BaseGame;
class FeedbackClient;
class FeedbackUI;
class UnmovableTableView;

class GameHelpScene : public BaseScene, public eng::TableViewDataSource, public eng::TableViewDelegate {
public:
    static constexpr int kTagOnTable = 10128;
    static constexpr int kZOrderOnTable = 109;
    static constexpr int kTouchPriorityOnTable = -20128;
    static constexpr int kTagContent = 16;
    static constexpr int kTagBackMenu = 6;
    static constexpr int kTagTopLine = 1234;
    static constexpr int kTagCellSprite = 123;
    static constexpr int kTagCellText = 124;
    static constexpr const char* kResumeNotification = "HelpScene::resume";
    static constexpr const char* kGoBackNotification = "HelpScene::goBack";

    static GameHelpScene* create(int page, BaseGame* game);
    using BaseScene::init;
    bool init(int page, BaseGame* game);
    // A scene holding a layer of that page without a table.
    static eng::Scene* scene(int page);
    // Opens the layer over a table (page 0), the table's back key off.
    static GameHelpScene* openOn(BaseGame* table);

    // The layer's own priority; the tabs' and the back menu's one step above.
    void setTouchPriority(int priority) override;

    virtual void goBack();
    void onBackClicked(eng::Ref* sender);
    void onKeyBackClicked() override { goBack(); }
    void itemBack();
    virtual void actionCallback();
    void gotoPage(int page);
    void gameRuleCallback();
    void questionCallback();
    void jxCallback();
    void createWebView();
    void delayedCreateWebView(float) { createWebView(); }
    void createHelp(const char* url);
    void trainCallback();
    // The feedback panel over the content panel, the page hidden.
    void feedbackCallback();
    void createFeedback(float);
    void removeFeedback();
    void popFeedBack() {}
    // The feedback client with the session's parameters ("curLayer" = "helpScene").
    virtual void initFeedbackParas();
    static void pugeScene() {}
    // Only hides the page (no logout, no message box).
    void processConnectError() override;

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(eng::Touch*, eng::Event*) override { return true; }

    eng::Size cellSizeForTable(eng::TableView* table) override;
    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(eng::TableView* table) override;
    void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override;
    void scrollViewDidScroll(eng::ScrollView*) override {}
    void scrollViewDidZoom(eng::ScrollView*) override {}

    int getPage() const { return m_nPage; }
    FeedbackClient* getFeedbackClient() const { return m_pFeedbackClient; }
    FeedbackUI* getFeedbackPanel() const { return m_pFeedback; }
    eng::WebView* getWebView() const { return m_pWebView.get(); }
    UnmovableTableView* getTabs() const { return m_pTabs; }
    ~GameHelpScene() override;

protected:
    // The tabs: (selected, unselected) frame per tab, and each tab's text id.
    virtual void fillCells();
    virtual const char* tabTextId(unsigned idx) const;
    // The analytics event logged when the screen opens.
    virtual const char* openEventName() const { return "event_help"; }

private:
    void paintCell(eng::TableViewCell* cell, unsigned idx, bool selected);

protected:
    std::vector<std::pair<std::string, std::string>> m_cells;  // selected, unselected frame
    int m_nPage = 0;

private:
    float m_fCellHeight = 0;
    float m_fCellWidth = 0;
    bool m_bWebViewCreated = false;
    UnmovableTableView* m_pTabs = nullptr;
    eng::Size m_webArea;
    eng::RefPtr<eng::WebView> m_pWebView;
    BaseGame* m_pGame = nullptr;
    FeedbackClient* m_pFeedbackClient = nullptr;
    FeedbackUI* m_pFeedback = nullptr;
};
