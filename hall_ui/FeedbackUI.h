// The feedback page of the help scenes: the player's messages (right, with
// the player's picture) and the service's replies (left) in a list, an input
// line with a clear button and a send button. A text of 8 to 120 characters
// (spaces at the ends not counted) is sent and shown at once, and taken back
// when the submission fails. The last list is kept in a file per user; a new
// reply reported by the server reloads the list, polled every 40 minutes.
#pragma once

#include <string>
#include <vector>

#include "engine/Layer.h"
#include "engine/RefPtr.h"
#include "engine/Sprite.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/TableView.h"
#include "hall_ui/FeedbackClient.h"

namespace eng {
class Label;
class Menu;
class MenuItem;
}  // namespace eng
class FeedbackMsgGB;

// The list's rows: nodes, each retained while listed.
class ScrollListDelegate : public eng::TableViewDataSource, public eng::TableViewDelegate {
public:
    ~ScrollListDelegate() override;
    void addItem(eng::Node* node);
    eng::Node* popItem();
    void removeAllItems();
    void setOffset(const eng::Point& offset);
    void releaseItems();
    std::size_t count() const { return nodes_.size(); }
    eng::Node* itemAt(std::size_t i) const { return nodes_[i]; }

    eng::Size tableCellSizeForIndex(eng::TableView* table, unsigned idx) override;
    eng::Size cellSizeForTable(eng::TableView* table) override;
    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(eng::TableView*) override { return static_cast<unsigned>(nodes_.size()); }
    void tableCellTouched(eng::TableView*, eng::TableViewCell*) override {}

private:
    std::vector<eng::Node*> nodes_;
    eng::Point offset_;
};

// One message piece: the picture with the text bubble and the time.
class FeedbackMsgComDelegate : public eng::Sprite {
public:
    virtual eng::Size getRealContentSize() const { return real_; }
    using eng::Sprite::init;
    virtual bool init(const std::string& text);
    virtual void addTimeLabel(long seconds);
    bool isPlayer() const { return player_; }
    eng::Label* getTextLabel() const { return label_; }

protected:
    explicit FeedbackMsgComDelegate(bool player) : player_(player) {}

private:
    bool player_;
    eng::Label* label_ = nullptr;
    FeedbackMsgGB* bubble_ = nullptr;
    eng::Size real_;
};

class FeedbackQuestCom : public FeedbackMsgComDelegate {
public:
    FeedbackQuestCom() : FeedbackMsgComDelegate(true) {}
};

class FeedbackaReplyCom : public FeedbackMsgComDelegate {
public:
    FeedbackaReplyCom() : FeedbackMsgComDelegate(false) {}
};

// A row of the list: wraps one piece, reports its real size as its own and
// hands position and anchor on to it.
class FeedbackMsgCom : public eng::Sprite {
public:
    // Player's or reply piece with the text and the time; null when it fails.
    static FeedbackMsgCom* create(bool player, const std::string& text, long seconds);
    void setPosition(const eng::Point& p) override;
    using eng::Sprite::setPosition;
    void setAnchorPoint(const eng::Point& p) override;
    FeedbackMsgComDelegate* getPiece() const { return piece_; }

private:
    FeedbackMsgComDelegate* piece_ = nullptr;
};

// The nine-slice message box.
class Feedback_Toast : public eng::Node {
public:
    // Added to the parent at its centre; unless seconds is -1 it removes
    // itself after that many seconds.
    static Feedback_Toast* showToast(eng::Node* parent, const std::string& text, float seconds);
    void addButtonOk(bool add);
    void setTextColor(const eng::Color3B& colour);
    eng::Label* getLabel() const { return label_; }
    eng::Menu* getOkMenu() const { return menu_; }

private:
    void onOk(eng::Ref*) { removeFromParent(); }
    void dismissOnTime(float) { removeFromParent(); }

    eng::Scale9Sprite* box_ = nullptr;
    eng::Label* label_ = nullptr;
    eng::MenuItem* ok_ = nullptr;
    eng::Menu* menu_ = nullptr;
};

class FeedbackInput : public eng::EditBoxDelegate {
public:
    void editBoxEditingDidBegin(eng::EditBox*) override;
    void editBoxEditingDidEnd(eng::EditBox* box) override;
    void editBoxTextChanged(eng::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::EditBox*) override {}
    static void reset(eng::EditBox* box, const char* text = "");
};

class FeedbackUI : public eng::Layer, public FeedbackUIDesign {
public:
    static constexpr const char* kDismissNotification = "dismissMessageBox";
    static constexpr int kMinChars = 8;
    static constexpr int kMaxChars = 120;
    static constexpr float kPollInterval = 2400;
    static constexpr float kFirstPoll = 600;

    ~FeedbackUI() override;

    bool isDebug() override;
    void onSubmitFeedbackOk(bool success, const std::string& message) override;
    virtual std::string getMsgFileName();
    void onObtainFeedbackMsgListOk(bool success, const Json::Value& data, const std::string& message) override;
    void onObtainFeedbackStateOk(bool success, int state, const std::string& message) override;
    void onRespondFault() override;
    void onSendRequestFailed(const HttpParams& params, const std::string& text) override;
    void onRequestSent(const HttpParams& params) override;
    virtual void appendMsgToList(const std::string& text);
    virtual void abortMsgFromList();
    virtual void updateMsgListView(const Json::Value& list, bool animated);
    virtual void obtainFeedbackStateOnTime(float);
    virtual void obtainFeedbackMsgList();
    virtual void setClientDelegate(FeedbackClientDesign* client) { client_ = client; }
    virtual void showMessageTip(const std::string& text) { showMessageBoxAutoDismiss(text); }
    virtual void showMessageBox(const std::string& text);
    using eng::Layer::init;
    virtual bool init(int touchPriority);
    virtual void reset();

    void showMessageBoxAutoDismiss(const std::string& text);
    bool dismissMessageBox();
    void dismissMessageBoxOnTime(float seconds);
    bool isOfflineMode() const;

    void onSendButtonClicked(eng::Ref* sender);
    void onClearClicked(eng::Ref* sender, unsigned events);
    void keyBackClicked() override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(eng::Touch*, eng::Event*) override { return true; }

    eng::TableView* getTable() const { return table_; }
    eng::EditBox* getEditBox() const { return edit_; }
    const ScrollListDelegate& getList() const { return list_; }
    Feedback_Toast* getMessageBox() const { return toast_ && toast_->getParent() ? toast_.get() : nullptr; }
    FeedbackClientDesign* getClient() const { return client_; }
    int getThrottle() const { return throttle_; }

private:
    FeedbackMsgCom* addPiece(bool player, const std::string& text, long seconds, float x);
    void openToast(const std::string& text, float seconds);
    void dismissOnTimer(float) { dismissMessageBox(); }

    ScrollListDelegate list_;
    eng::TableView* table_ = nullptr;
    FeedbackInput input_;
    eng::EditBox* edit_ = nullptr;
    eng::RefPtr<Feedback_Toast> toast_;
    int throttle_ = 0;
    FeedbackClientDesign* client_ = nullptr;
};
