// The Huzi tables' chat: CMyChatPlane, the modal panel of canned phrases,
// nine faces and a text field, which hands a message to the table (or, at
// the offline table, straight to the offline scene); CMyChatTip, the bubble
// that shows a received message above a seat for a few seconds.
#pragma once

#include <string>

#include "engine/Menu.h"
#include "framework/ChatPlane.h"

class CMyChatTip : public ChatTip {
public:
    static constexpr float kShowSeconds = 5.0f;
    static constexpr const char* kDownFrame = "game_chatTipDown.png";

    static CMyChatTip* create(const char* frame, bool flip);
    bool init(const char* frame, bool flip);
    // The text's box: the picture less the bubble's rim.
    void GetRectSize(int& width, int& height) override;
    // Shows the text; the bubble hides 5 s after the last show.
    void show(const char* text) override;
    void disapper(float dt);

private:
    using ChatTip::init;
    std::string m_strFrame;
};

class CMyChatPlane : public ChatPlane {
public:
    static constexpr int kFaces = 9;
    static constexpr int kTagRowMark = 234;
    static constexpr float kRowWidth = 330;
    static constexpr float kRowHeight = 60;
    // Where the tables put the panel.
    static constexpr int kTagOnTable = 3;
    static constexpr int kZOrderOnTable = 90;

    // A face: its message (UTF-8 here, sent as GBK) and picture code.
    struct Face {
        const char* message;
        const char* code;
    };
    static const Face kFaceTable[kFaces];

    static CMyChatPlane* create(bool admin, bool member, int sex, int phraseCount);
    bool init(bool admin, bool member, int sex, int phraseCount);

    // The send button, a phrase and a face.
    void sendChatMessage(eng::Ref* sender);
    void onSelectFace(eng::Ref* sender);
    void onClose(eng::Ref* sender);

    eng::Size cellSizeForTable(eng::TableView* table) override;
    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, unsigned idx) override;
    void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override;
    void tableCellHighlight(eng::TableView* table, eng::TableViewCell* cell) override;

    eng::Menu* getFaceMenu() const { return m_pFaceMenu; }
    eng::Menu* getMenu() const { return m_pMenu; }

private:
    using ChatPlane::init;
    // The 2-second rule (not for admins); true when the message may go.
    bool mayGo();
    // To the offline scene at the offline table, else to the delegate.
    void hand(const char* gbk);

    int m_nLastSend = 0;
    int m_nSex = 0;
    eng::Menu* m_pMenu = nullptr;
    eng::Menu* m_pFaceMenu = nullptr;
};
