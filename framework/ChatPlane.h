// The table's chat: the panel of ready-made phrases with a text field and a
// send button, which hands a message to the table through ChatDelegate, and
// the speech bubble that shows a received message over a seat.
#pragma once

#include <string>

#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/TableView.h"

namespace eng {
class Label;
}

class ChatDelegate {
public:
    // Sends the GBK text (at most 250 bytes, zero-terminated) to the table.
    virtual void chatToTable(const char* text) = 0;

protected:
    ~ChatDelegate() = default;
};

class ChatPlane : public eng::LayerColor,
                  public eng::TableViewDataSource,
                  public eng::TableViewDelegate,
                  public eng::EditBoxDelegate {
public:
    static constexpr int kTagBoard = 0;
    static constexpr int kTagRowText = 123;
    static constexpr int kTagRowLight = 124;
    static constexpr int kTouchPriority = -129;
    static constexpr int kControlPriority = -130;
    static constexpr float kRowWidth = 563;
    static constexpr float kRowHeight = 70;
    static constexpr float kListHeight = 330;
    // Longest message of a member and of anyone else, in GBK bytes.
    static constexpr std::size_t kLongMessage = 250;
    static constexpr std::size_t kShortMessage = 60;
    static constexpr std::size_t kBufferSize = 255;
    // Seconds between two messages of one panel (unless unlimited).
    static constexpr double kRateSeconds = 2.0;

    static ChatPlane* create(bool noRateLimit, bool longMessages, int phraseCount);
    virtual bool init(bool noRateLimit, bool longMessages, int phraseCount);

    void setDelegate(ChatDelegate* delegate) { m_pDelegate = delegate; }
    // The send button.
    void sendChatMessage(eng::Ref* sender);
    eng::EditBox* getEditBox() const { return m_pEditBox; }
    eng::TableView* getTableView() const { return m_pTableView; }
    // The GBK bytes a text field's UTF-8 text is sent as, cut to the limit
    // on a character boundary.
    static std::string messageBytes(const std::string& utf8, bool longMessages);

    void onExit() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    // Phrase list.
    eng::Size cellSizeForTable(eng::TableView* table) override;
    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(eng::TableView* table) override;
    void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override;
    void tableCellHighlight(eng::TableView* table, eng::TableViewCell* cell) override;
    void tableCellUnhighlight(eng::TableView* table, eng::TableViewCell* cell) override;
    void scrollViewDidScroll(eng::ScrollView*) override {}
    void scrollViewDidZoom(eng::ScrollView*) override {}
    void editBoxReturn(eng::EditBox*) override {}

    // The text of phrase idx.
    static std::string phraseText(unsigned idx);

protected:
    // Takes the panel off the screen (it stays alive to the end of the frame).
    void close();

    eng::EditBox* m_pEditBox = nullptr;
    ChatDelegate* m_pDelegate = nullptr;
    double m_dLastSend = 0;
    bool m_bNoRateLimit = false;
    bool m_bLongMessages = false;
    int m_nPhraseCount = 0;
    bool m_bSentOnce = false;
    eng::TableView* m_pTableView = nullptr;

    using LayerColor::init;
};

class ChatTip : public eng::Sprite {
public:
    static constexpr float kShowSeconds = 6.0f;

    static ChatTip* create(const char* bubbleFrame);
    using Sprite::init;
    virtual bool init(const char* bubbleFrame);
    // The size of the text box.
    virtual void GetRectSize(int& width, int& height);
    // Shows the text and hides the bubble again after a while; a new text
    // restarts the wait.
    virtual void show(const char* text);
    eng::Label* getLabel() const { return m_pLabel; }

protected:
    virtual float showSeconds() const { return kShowSeconds; }
    eng::Label* m_pLabel = nullptr;
};
