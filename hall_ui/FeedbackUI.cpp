/*
 * Runs the feedback panel: a scrolling list of message bubbles, an edit box with clear and send
 * buttons, and a message box on top. The rows are kept by list_, which holds a reference to each
 * node and lends it to the table's cells; after rows are added or removed, reloadData brings the
 * table in line. A sent message gets its row as soon as the client reports the request, a failed
 * answer removes the last row, and a successful one asks for the list again. While on screen the
 * panel polls for new replies. The last list received is saved in a file per user and shown first
 * at the next opening.
 */
#include "hall_ui/FeedbackUI.h"

#include <json/json.h>

#include <cstdio>
#include <ctime>

#include "core/Backgrounds.h"
#include "core/Charset.h"
#include "core/GameData.h"
#include "core/JsonFields.h"
#include "core/StandardButton.h"
#include "core/StringUtils.h"
#include "core/VisibleArea.h"
#include "engine/ClippingNode.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/Scheduler.h"
#include "engine/SpriteFrame.h"
#include "engine/ui/Scale9Sprite.h"
#include "hall/HallCore.h"

namespace {

// Sizes and font sizes are divided by this factor, so 18 / kUnit comes to about 27.
constexpr float kUnit = 0.667f;
constexpr float kDesignWidth = 1280;
const eng::Color3B kPlayerText(18, 224, 232);
const eng::Color3B kReplyText(220, 165, 110);
const eng::Color3B kTimeText(220, 165, 110);
const eng::Color3B kInputText(200, 190, 180);
const eng::Color3B kBoxText(120, 253, 136);
const char* const kFrames = "feedback.plist";

const char* text(const char* id) { return StringUtils::getStringById(id); }

// Characters between the first and the last character that is not a space.
std::string trimSpaces(const std::string& s) {
    const std::size_t first = s.find_first_not_of(' ');
    // A text of spaces only must stop here, since substr throws when its start lies past the end.
    // Tabs and line breaks are not trimmed.
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

long now() { return static_cast<long>(std::time(nullptr)); }

}  // namespace

// ---- the list's rows

ScrollListDelegate::~ScrollListDelegate() { releaseItems(); }

void ScrollListDelegate::addItem(eng::Node* node) {
    if (!node) return;
    // The row is stored already shifted by offset_; popItem takes the same shift off again.
    node->setPosition(node->getPosition() + offset_);
    nodes_.push_back(node);
    // This reference keeps the row alive while no cell holds it, as happens whenever the table
    // recycles cells.
    node->retain();
}

eng::Node* ScrollListDelegate::popItem() {
    if (nodes_.empty()) return nullptr;
    eng::Node* node = nodes_.back();
    nodes_.pop_back();
    node->removeFromParent();
    node->setPosition(node->getPosition() - offset_);
    // Gives up the reference taken in addItem, but later than release() would, so the returned
    // pointer is still usable by the caller.
    node->autorelease();
    return node;
}

void ScrollListDelegate::removeAllItems() {
    while (!nodes_.empty()) popItem();
}

void ScrollListDelegate::setOffset(const eng::Point& offset) {
    // Moves the rows by the difference only: going from (0, 0) to (0, 50) raises them by 50, and
    // setting (0, 50) again changes nothing.
    for (eng::Node* node : nodes_) node->setPosition(node->getPosition() + offset - offset_);
    offset_ = offset;
}

void ScrollListDelegate::releaseItems() {
    // Unlike popItem, this neither detaches the rows nor undoes their shift; a cell that still
    // shows a row keeps its own reference to it.
    for (eng::Node* node : nodes_) node->autorelease();
    nodes_.clear();
}

eng::Size ScrollListDelegate::tableCellSizeForIndex(eng::TableView*, unsigned idx) {
    // An index past the last row gets a default size instead of reading outside the vector.
    return idx < nodes_.size() ? nodes_[idx]->getContentSize() : eng::Size();
}

eng::Size ScrollListDelegate::cellSizeForTable(eng::TableView* table) { return tableCellSizeForIndex(table, 0); }

eng::TableViewCell* ScrollListDelegate::tableCellAtIndex(eng::TableView* table, unsigned idx) {
    eng::TableViewCell* cell = table->dequeueCell();
    // A recycled cell still carries the row it showed before, which has to go before another is
    // added.
    if (cell) cell->removeAllChildren();
    else cell = eng::TableViewCell::create();
    if (idx < nodes_.size()) {
        eng::Node* node = nodes_[idx];
        // The row may still hang in a different cell, and a node can have only one parent.
        // Removing it does not destroy it, because addItem retained it.
        node->removeFromParent();
        cell->addChild(node);
    }
    return cell;
}

// ---- message pieces

bool FeedbackMsgComDelegate::init(const std::string& message) {
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrames);
    eng::SpriteFrame* frame =
        eng::SpriteFrameCache::getInstance()->spriteFrameByName(player_ ? "feedback_men.png" : "feedback_reply.png");
    // Without the picture's frame the piece becomes a plain sprite, so the message itself can
    // still be shown.
    if (frame ? !initWithSpriteFrame(frame) : !eng::Sprite::init()) return false;
    setAnchorPoint(eng::Point(player_ ? 0.f : 1.f, 0.5f));
    const eng::Size picture = getContentSize();

    label_ = eng::Label::create(message, "Arial", 18 / kUnit);
    label_->setColor(player_ ? kPlayerText : kReplyText);
    // The width is measured while the text is still on one line, so this must come before
    // setDimensions. With the margin of 30, a text 100 wide gives 130 and is raised to 265, while
    // one 1000 wide is held at 600. The wrapping width of 570 is that maximum less the margin.
    float width = label_->getContentSize().width + 30;
    width = std::max(265.f, std::min(600.f, width));
    label_->setDimensions(eng::Size(570, 0));
    label_->setHorizontalAlignment(eng::TextHAlignment::Left);
    // Read after setDimensions, so this is the height of the wrapped text plus a margin of 40.
    const float height = label_->getContentSize().height + 40;

    bubble_ = FeedbackMsgGB::Create(eng::Size(width, height));
    if (!bubble_) return false;
    const float y = height / 2 + picture.height * 0.58f;
    bubble_->setAnchorPoint(eng::Point(player_ ? 0.f : 1.f, 0.5f));
    // The player's bubble is anchored at its left edge and ends 12 to the left of the picture's
    // origin. A reply's bubble is anchored at its right edge and starts 100 to the right of it.
    bubble_->setPosition(player_ ? -width - 12 : width + 100, y);
    addChild(bubble_);
    label_->setAnchorPoint(eng::Point(0, 0.5f));
    label_->setPosition(15, height / 2);
    bubble_->addChild(label_);

    if (eng::Sprite* arrow = eng::Sprite::createWithSpriteFrameName("feedback_msg_arrow.png")) {
        arrow->setAnchorPoint(eng::Point(0.5f, 1));
        arrow->setPosition(player_ ? width - 30 : 30, 2);
        if (player_) arrow->setRotation(180);
        bubble_->addChild(arrow);
    }
    const float bubbleX = bubble_->getPosition().x;
    const float realHeight = y + height / 2 + picture.height / 2;
    // The row's size runs from the bubble's far edge to the middle of the picture. With a bubble
    // 265 wide and a picture 80 wide, the player's bubble sits at -277 and gives 40 + 277 = 317; a
    // reply's sits at 365 and gives 405.
    real_ = player_ ? eng::Size(picture.width / 2 - bubbleX, realHeight)
                    : eng::Size(bubbleX + picture.width / 2, realHeight);
    return true;
}

void FeedbackMsgComDelegate::addTimeLabel(long seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
    std::snprintf(stamp, sizeof stamp, "%d-%d-%d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    eng::Label* time = eng::Label::create(stamp, "Arail", 15 / kUnit);
    time->setColor(kTimeText);
    time->setAnchorPoint(eng::Point(player_ ? 1.f : 0.f, 0.5f));
    time->setPosition(player_ ? -57 : 147, 37);
    addChild(time);
}

FeedbackMsgCom* FeedbackMsgCom::create(bool player, const std::string& message, long seconds) {
    FeedbackMsgComDelegate* piece = player ? static_cast<FeedbackMsgComDelegate*>(new FeedbackQuestCom())
                                           : static_cast<FeedbackMsgComDelegate*>(new FeedbackaReplyCom());
    // A piece that fails here is not yet autoreleased and is deleted by hand. Once autoreleased,
    // it may be abandoned by the later return without leaking.
    if (!piece->init(message)) {
        delete piece;
        return nullptr;
    }
    piece->autorelease();
    piece->addTimeLabel(seconds);
    auto* wrapper = new FeedbackMsgCom();
    if (!wrapper->eng::Sprite::init()) {
        delete wrapper;
        return nullptr;
    }
    wrapper->autorelease();
    wrapper->piece_ = piece;
    wrapper->addChild(piece);
    // The table takes its cell size from the row's content size, so it has to cover the bubble as
    // well as the picture.
    wrapper->setContentSize(piece->getRealContentSize());
    return wrapper;
}

void FeedbackMsgCom::setPosition(const eng::Point& p) {
    // The row keeps the position; the piece sits at the row's origin.
    eng::Sprite::setPosition(p);
}

void FeedbackMsgCom::setAnchorPoint(const eng::Point& p) {
    // The anchor is passed on to the piece; the row's own anchor stays as it was.
    if (piece_) piece_->setAnchorPoint(p);
}

// ---- message box

Feedback_Toast* Feedback_Toast::showToast(eng::Node* parent, const std::string& message, float seconds) {
    if (!parent) return nullptr;
    auto* toast = new Feedback_Toast();
    toast->init();
    toast->autorelease();
    toast->box_ = eng::Scale9Sprite::createWithSpriteFrameName(
        "feedback_dialog_bk.png", eng::Rect(10 / kUnit, 10 / kUnit, 40 / kUnit, 40 / kUnit));
    // An empty box stands in for a missing frame, since the lines below and addButtonOk use box_
    // without a test.
    if (!toast->box_) toast->box_ = eng::Scale9Sprite::create();
    toast->box_->setContentSize(eng::Size(335 / kUnit, 83 / kUnit));
    toast->box_->setAnchorPoint(eng::Point(0.5f, 0.5f));
    toast->addChild(toast->box_);
    toast->label_ = eng::Label::create(message, "Arial", 20 / kUnit);
    toast->label_->setPosition(toast->box_->getContentSize().width / 2, toast->box_->getContentSize().height / 2);
    toast->box_->addChild(toast->label_);
    const eng::Size parentSize = parent->getContentSize();
    toast->setPosition(parentSize.width / 2, parentSize.height / 2);
    parent->addChild(toast, 100);
    // A value of -1 means no timer: the toast stays until something removes it.
    if (seconds != -1) toast->scheduleOnce(schedule_selector(Feedback_Toast::dismissOnTime), seconds);
    return toast;
}

void Feedback_Toast::addButtonOk(bool add) {
    // ok_ tells whether the button is there, so adding it twice or removing it twice has no
    // further effect.
    if (add && !ok_) {
        ok_ = eng::MenuItemImage::createWithFrames("feedback_bt_normal.png", "feedback_bt_press.png", "", this,
                                                   menu_selector(Feedback_Toast::onOk));
        // Leaves before the box is enlarged, so without button pictures the toast keeps its small
        // size.
        if (!ok_) return;
        box_->setContentSize(eng::Size(488 / kUnit, 163 / kUnit));
        const eng::Size box = box_->getContentSize();
        label_->setPosition(box.width / 2, box.height / 2 + ok_->getContentSize().height / 2 + 15);
        menu_ = eng::Menu::createWithItems({ok_});
        menu_->setPosition(box.width / 2, 50 / kUnit);
        box_->addChild(menu_);
    } else if (!add && ok_) {
        // The height is read first, because removing the menu may destroy the button with it.
        const float h = ok_->getContentSize().height;
        menu_->removeFromParent();
        menu_ = nullptr;
        ok_ = nullptr;
        const eng::Size box = box_->getContentSize();
        box_->setContentSize(eng::Size(box.width, box.height - h - 40));
        label_->setPosition(box_->getContentSize().width / 2, box_->getContentSize().height / 2);
    }
}

void Feedback_Toast::setTextColor(const eng::Color3B& colour) {
    if (label_) label_->setColor(colour);
}

// ---- input

void FeedbackInput::editBoxEditingDidBegin(eng::EditBox*) {
    // The input delegate does not know the panel. The notification reaches the observer set in
    // FeedbackUI::onEnter, which closes an open message box when typing starts.
    eng::NotificationCenter::getInstance()->postNotification(FeedbackUI::kDismissNotification);
}

void FeedbackInput::editBoxEditingDidEnd(eng::EditBox* box) {
    if (box && std::string(box->getText()).empty()) reset(box);
}

void FeedbackInput::reset(eng::EditBox* box, const char* value) {
    if (!box) return;
    box->setFontColor(kInputText);
    box->setText(value ? value : "");
}

// ---- the panel

FeedbackUI::~FeedbackUI() { reset(); }

bool FeedbackUI::isDebug() { return GameData::sharedGameData()->getGameConfig()->isFeedbackDebug(); }

bool FeedbackUI::isOfflineMode() const {
    return GameData::sharedGameData()->getGameConfig()->isFeedbackSupportOfflineMode();
}

std::string FeedbackUI::getMsgFileName() {
    // Without a client, or before it has a uid, the name falls back to "0". A uid such as "12a"
    // ends there too and gives feedbackmsg_0.json.
    std::string uid = client_ ? client_->getParas().count("uid") ? client_->getParas().at("uid") : "" : "";
    // Only digits name a user's file.
    if (uid.empty() || uid.find_first_not_of("0123456789") != std::string::npos) uid = "0";
    return "feedbackmsg_" + uid + ".json";
}

bool FeedbackUI::init(int touchPriority) {
    if (!eng::Layer::init()) return false;
    setTouchPriority(touchPriority);
    setTouchMode(eng::TouchMode::OneByOne);
    setTouchEnabled(true);
    setKeypadEnabled(true);
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrames);
    const eng::Size vs = visible_area::size();
    const eng::Point c = visible_area::center();
    const eng::Point o = visible_area::origin();

    const eng::Size tableSize(vs.width * 0.96f - 10, vs.height - 270);
    table_ = eng::TableView::create(&list_, tableSize);
    table_->setDirection(eng::ScrollViewDirection::Vertical);
    table_->setVerticalFillOrder(eng::TableViewVerticalFillOrder::TopDown);
    table_->setDelegate(&list_);
    table_->setAnchorPoint(eng::Point(0, 0));
    table_->setPosition(c.x - tableSize.width / 2 - 5, c.y - tableSize.height / 2 - 10);
    table_->setTouchPriority(touchPriority - 1);
    addChild(table_);
    // Set before the first rows are added, so that addItem raises them by 50.
    list_.setOffset(eng::Point(0, 50));
    // Shows the saved list at once, without waiting for the service. Content that is not an array
    // ends in the default reply row.
    updateMsgListView(SimpleFileOperator::loadJsonFromFile(getMsgFileName().c_str()), false);

    eng::ControlButton* clear = standardButtonWithTitle("all_delete.png", "all_deletelight.png", "", this,
                                                        control_selector(FeedbackUI::onClearClicked), 32, -129);
    eng::Scale9Sprite* inputBg = eng::Scale9Sprite::createWithSpriteFrameName("feedback_input_text.png");
    if (!inputBg) inputBg = eng::Scale9Sprite::create();
    const float inputHeight = inputBg->getContentSize().height;
    inputBg->setPosition(c.x, o.y + inputHeight / 2 + 20);
    addChild(inputBg);

    // The width follows the screen: at a visible width of 1280 the box is about 1049 wide.
    const float editWidth = vs.width * 1064.4678f / kDesignWidth - 15;
    eng::Scale9Sprite* editBg = eng::Scale9Sprite::create();
    edit_ = eng::EditBox::create(eng::Size(editWidth, inputHeight), editBg);
    if (edit_) {
        edit_->setMargins(40, 0);
        edit_->setFont("Arial", 28);
        edit_->setFontColor(kInputText);
        edit_->setPlaceholderFontColor(eng::Color3B(187, 182, 163));
        edit_->setPlaceHolder(text("HLS_FEEDBACK_TEXT_INPUT_HINT"));
        edit_->setInputMode(eng::EditBoxInputMode::Any);
        edit_->setMaxLength(kMaxChars);
        edit_->setReturnType(eng::KeyboardReturnType::Done);
        edit_->setDelegate(&input_);
        edit_->setTouchPriority(touchPriority - 1);
        edit_->setAnchorPoint(eng::Point(0, 0.5f));
        edit_->setPosition(o.x + 30, o.y + inputHeight / 2 + 20);
        addChild(edit_);
        if (clear) {
            const eng::Size box = edit_->getContentSize();
            // The strip under the clear button, clipped to its rectangle.
            eng::LayerColor* stencil =
                eng::LayerColor::create(eng::Color4B(255, 255, 255, 255), box.height - 3, box.height - 10);
            eng::ClippingNode* strip = eng::ClippingNode::create(stencil);
            if (strip) {
                if (eng::Sprite* under = eng::Sprite::createWithSpriteFrameName("feedback_input_text.png")) {
                    under->setAnchorPoint(eng::Point(0, 0));
                    strip->addChild(under);
                }
                // The stencil is box.height - 3 wide, so the strip ends 18 short of the box's
                // right edge, level with the clear button. For a box of 1049 by 80 it starts at
                // 954, is 77 wide and ends at 1031.
                strip->setPosition(box.width - box.height + 3 - 18, 5);
                edit_->addChild(strip);
            }
            clear->setPosition(box.width - clear->getContentSize().width / 2 - 18, box.height / 2);
            // Order 1 puts the button above the strip. It is a child of the edit box, so without
            // an edit box it is not shown.
            edit_->addChild(clear, 1);
        }
    }

    if (eng::MenuItemImage* send =
            eng::MenuItemImage::createWithFrames("feedback_btn_send_up.png", "feedback_btn_send_down.png", "", this,
                                                 menu_selector(FeedbackUI::onSendButtonClicked))) {
        send->setScale(0.7f);
        const float y = edit_ ? edit_->getPosition().y : o.y + inputHeight / 2 + 20;
        send->setPosition(o.x + vs.width + 5 - send->getContentSize().width / 2, y);
        eng::Menu* menu = eng::Menu::createWithItems({send});
        // With the menu at the origin, the button's position counts in the panel's own
        // coordinates.
        menu->setPosition(0, 0);
        menu->setTouchPriority(touchPriority - 1);
        addChild(menu);
    }
    return true;
}

void FeedbackUI::reset() {
    // Clears the client's link only if it still points here, since the client may have been given
    // another receiver meanwhile. A second call does nothing, so the destructor may follow an
    // explicit release.
    if (client_ && client_->getUIDelegate() == this) client_->setUIDelegate(nullptr);
    client_ = nullptr;
}

void FeedbackUI::onEnter() {
    eng::Layer::onEnter();
    // The parent's key handling is off while the panel is shown, so the back key is handled here
    // alone; onExit turns it on again.
    if (auto* parent = dynamic_cast<eng::Layer*>(getParent())) parent->setKeypadEnabled(false);
    eng::NotificationCenter::getInstance()->addObserver(
        this, [this](void*) { dismissMessageBox(); }, kDismissNotification);
    schedule(schedule_selector(FeedbackUI::obtainFeedbackStateOnTime), kPollInterval, eng::Scheduler::kRepeatForever,
             kFirstPoll);
    HallCore* hall = HallCore::sharedHallCore();
    // The flag is kept in HallCore and so outlives this panel: a later one fetches on entry only
    // if the state is 2, the value that also triggers a fetch in onObtainFeedbackStateOk.
    if (hall->getObtainedFeedbackMsgListOnce() && hall->getFeedbackState() != 2) return;
    obtainFeedbackMsgList();
    hall->setObtainedFeedbackMsgListOnce(true);
}

void FeedbackUI::onExit() {
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
    unschedule(schedule_selector(FeedbackUI::obtainFeedbackStateOnTime));
    dismissMessageBox();
    setKeypadEnabled(false);
    if (auto* parent = dynamic_cast<eng::Layer*>(getParent())) parent->setKeypadEnabled(true);
    eng::Layer::onExit();
}

void FeedbackUI::keyBackClicked() {
    // The first press closes an open message box; only a press with none open leaves the screen.
    if (!dismissMessageBox()) eng::NotificationCenter::getInstance()->postNotification("HelpScene::goBack");
}

void FeedbackUI::onClearClicked(eng::Ref*, unsigned) { FeedbackInput::reset(edit_); }

void FeedbackUI::onSendButtonClicked(eng::Ref*) {
    if (!edit_) return;
    const std::string typed = edit_->getText();
    const std::string trimmed = trimSpaces(typed);
    // Lengths are counted in characters of the trimmed text, not in bytes. The rejections below
    // return early, so the typed text stays in the box for correction.
    const int n = MyCharset::getUtf8StrLen(trimmed.c_str());
    if (n == 0) return showMessageBoxAutoDismiss(text("HLS_FEEDBACK_TEXT_INPUT_NOTHING"));
    if (n < kMinChars) return showMessageBoxAutoDismiss(text("HLS_FEEDBACK_TEXT_INPUT_TOO_FEW"));
    if (n > kMaxChars) return showMessageBoxAutoDismiss(text("HLS_FEEDBACK_TEXT_INPUT_TOO_MUCH"));
    // Offline the row is added here and nothing is sent. Otherwise the row comes from
    // onRequestSent, so adding it here as well would show it twice.
    if (isOfflineMode()) appendMsgToList(trimmed);
    else if (client_) client_->submitFeedbackMessage(trimmed);
    FeedbackInput::reset(edit_);
}

void FeedbackUI::onRequestSent(const HttpParams& params) {
    auto type = params.find("feedbackType");
    auto message = params.find("message");
    if (type != params.end() && type->second == "0") appendMsgToList(message == params.end() ? "" : message->second);
}

void FeedbackUI::onSubmitFeedbackOk(bool success, const std::string& message) {
    if (success) {
        showMessageBox(text("HLS_FEEDBACK_TEXT_SUBMIT_SUCCEED"));
        // Fetching the list again replaces the provisional row with the service's own record of
        // the message.
        obtainFeedbackMsgList();
    } else {
        abortMsgFromList();
        showMessageBox(message);
    }
}

void FeedbackUI::onRespondFault() {
    showMessageBox(text("HLS_FEEDBACK_TIP_NETWORK_RESPOND_FAILED"));
    abortMsgFromList();
}

void FeedbackUI::onSendRequestFailed(const HttpParams& params, const std::string&) {
    auto uid = params.find("uid");
    // The client's refusal for a missing login carries the id as "userID". An id of 0 or none
    // selects the "not logged in" text.
    if (uid == params.end()) uid = params.find("userID");
    const int id = uid == params.end() ? 0 : std::atoi(uid->second.c_str());
    showMessageBox(id > 0 ? "undefined error" : text("HLS_FEEDBACK_TIP_NOT_LOGINED"));
}

void FeedbackUI::onObtainFeedbackMsgListOk(bool, const Json::Value& data, const std::string&) {
    SimpleFileOperator::saveToFile(getMsgFileName().c_str(), data);
    updateMsgListView(data, true);
    // Takes back what obtainFeedbackMsgList added for this request, never going below 0.
    throttle_ = std::max(0, throttle_ - 2);
}

void FeedbackUI::onObtainFeedbackStateOk(bool success, int state, const std::string&) {
    if (success && state == 2) obtainFeedbackMsgList();
}

void FeedbackUI::obtainFeedbackMsgList() {
    // A request raises the counter by 2 and its answer lowers it again. If no answer comes, the
    // next two calls only count down from 2 to 0 and the third sends again, so a lost answer
    // cannot block fetching for good.
    if (throttle_ > 0) {
        --throttle_;
        return;
    }
    throttle_ += 2;
    if (client_) client_->obtainFeedbackMsgList();
}

void FeedbackUI::obtainFeedbackStateOnTime(float) {
    if (client_) client_->obtainFeedbackState();
}

FeedbackMsgCom* FeedbackUI::addPiece(bool player, const std::string& message, long seconds, float x) {
    FeedbackMsgCom* piece = FeedbackMsgCom::create(player, message, seconds);
    if (!piece) return nullptr;
    piece->setPosition(x, 0);
    list_.addItem(piece);
    return piece;
}

void FeedbackUI::updateMsgListView(const Json::Value& list, bool animated) {
    // Without a client nothing is listed, which is why the client must be set before init.
    if (!client_ || !table_) return;
    list_.removeAllItems();
    const float width = table_->getViewSize().width;
    bool shown = false;
    if (list.isArray()) {
        for (const Json::Value& item : list) {
            if (!item.isObject()) continue;
            // Each entry gives the player's message first and then, if there is one, its reply. In
            // a view 1000 wide they are placed at 940 and 60.
            addPiece(true, jsonf::textAt(item, "message"), jsonf::intAt(item, "message_time"), width * 0.94f);
            const std::string reply = jsonf::textAt(item, "reply");
            if (!reply.empty()) addPiece(false, reply, jsonf::intAt(item, "reply_time"), width * 0.06f);
            shown = true;
        }
    }
    if (!shown) addPiece(false, text("HLS_FEEDBACK_TEXT_DEFAULT_REPLY"), now(), width * 0.06f);
    table_->reloadData();
    // A list taller than the view starts at a negative offset, showing its top; offset 0 brings
    // the last row into view. In a view 400 high, content of 1000 moves from -600 to 0. A shorter
    // list is left where it is.
    if (table_->getContentOffset().y < 0) table_->setContentOffset(eng::Point(0, 0), animated);
}

void FeedbackUI::appendMsgToList(const std::string& message) {
    if (!table_) return;
    FeedbackMsgCom* piece = addPiece(true, message, now(), visible_area::size().width * 0.93f - 30);
    if (!piece) return;
    // Must be read before reloadData, which can move the content.
    const eng::Point old = table_->getContentOffset();
    table_->reloadData();
    const float h = piece->getContentSize().height;
    if ((old.x == 0 && old.y == 0) || old.y < h) {
        // Starting one row height below and scrolling to 0 makes the new row slide in: a row 150
        // high moves from -150 to 0.
        table_->setContentOffset(eng::Point(0, -h), false);
        table_->setContentOffset(eng::Point(0, 0), true);
    }
}

void FeedbackUI::abortMsgFromList() {
    if (!table_) return;
    const eng::Point old = table_->getContentOffset();
    // Removes whatever row is last, counting on the unsent message having been appended at the
    // end.
    list_.popItem();
    table_->reloadData();
    // The old scroll position is restored only while the content is still taller than the view; a
    // shorter list keeps the position reloadData gave it.
    if (table_->getContainer() && table_->getContainer()->getContentSize().height > table_->getViewSize().height)
        table_->setContentOffset(old, false);
}

void FeedbackUI::openToast(const std::string& message, float seconds) {
    dismissMessageBox();
    // The toast gets no timer of its own. The panel's timer is used instead, so that toast_ is
    // cleared along with the box; 0 seconds leaves it open until dismissed.
    toast_ = Feedback_Toast::showToast(this, message, -1);
    if (!toast_) return;  // held: its OK button may remove it first
    if (seconds > 0) dismissMessageBoxOnTime(seconds);
}

void FeedbackUI::showMessageBox(const std::string& message) {
    openToast(message, 0);
    if (!toast_) return;
    toast_->setTextColor(kBoxText);
    toast_->addButtonOk(true);
}

void FeedbackUI::showMessageBoxAutoDismiss(const std::string& message) { openToast(message, 2); }

bool FeedbackUI::dismissMessageBox() {
    // Stops the timer first, so that one started for this box cannot close a later one.
    unschedule(schedule_selector(FeedbackUI::dismissOnTimer));
    if (!toast_) return false;
    // The OK button may have closed it already.
    const bool open = toast_->getParent() == this;
    if (open) toast_->removeFromParent();
    toast_.reset();
    // False for a box its OK button had already closed, so keyBackClicked then leaves the screen
    // at the first press.
    return open;
}

void FeedbackUI::dismissMessageBoxOnTime(float seconds) {
    scheduleOnce(schedule_selector(FeedbackUI::dismissOnTimer), seconds);
}
