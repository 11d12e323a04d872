// The pay centre: a tabbed full-screen layer selling the platform currency
// ("deposit", bought as Vandel coins) and VIP membership. The deposit tab is
// a wizard: a table of price cards (page 1), then the pay modes with the page
// of the chosen mode (page 2). It starts the trades on its trade client,
// takes the hall's wealth and membership answers and the pay plug-in's
// result, reports the result to the pay proxy and tells its host through
// MobilePayListener.
#pragma once

#include <string>
#include <vector>

#include "core/DialogListeners.h"
#include "core/MobilePayListener.h"
#include "engine/RefPtr.h"
#include "engine/ui/EditBox.h"
#include "pay/BaseMultiTabLayer.h"
#include "pay/GameDataForPay.h"
#include "pay/PayTrades.h"
#include "pay/PayVipLayer.h"
#include "pay/PayWrap.h"

// The delegates below store a PayMain pointer before that class is complete, so an inline body in
// them that calls into PayMain would not compile here.
class PayMain;
class MyTableView;

// One price card of the table.
class CustomCell : public eng::Sprite {
public:
    static constexpr float kWidth = 230;
    static constexpr float kHeight = 239;
    // The least room left beside a label that is shrunk to fit.
    static constexpr float kLabelMargin = 4;
    ENG_CREATE_FUNC(CustomCell)
    bool init() override;
    void setPayValue(PayValue* value);
    PayValue* getPayValue() const { return m_pValue; }
    eng::Sprite* getPicture() const { return m_pPicture; }
    eng::Label* getPriceLabel() const { return m_pPrice; }
    eng::Label* getProductLabel() const { return m_pProduct; }
    eng::Node* getRewardBadge() const { return m_pBadge; }
    eng::Label* getRewardLabel() const { return m_pReward; }

private:
    // Scales the label down (never up) to at most room wide.
    static void fitWidth(eng::Label* label, float room);

    // The child pointers start as null and the getters return them unchecked, so a caller must not
    // use them before init has run.
    eng::Sprite* m_pPicture = nullptr;
    eng::Label* m_pPrice = nullptr;
    eng::Label* m_pProduct = nullptr;
    eng::Node* m_pBadge = nullptr;
    eng::Label* m_pReward = nullptr;
    // A plain pointer that does not by itself keep the value alive, and null until setPayValue
    // gives the card a value.
    PayValue* m_pValue = nullptr;
};

// A row of the price table: three cards, tags 7, 8 and 9.
class CustomTableViewCell : public eng::TableViewCell {
public:
    static constexpr int kFirstCardTag = 7;
    ENG_CREATE_FUNC(CustomTableViewCell)
    bool init() override;
    // The index i runs from 0 to 2: added to the first tag of 7 it gives 7, 8 and 9, while 3 would
    // give 10, which no card carries.
    CustomCell* card(int i) const;
};

class Layer1Delegate : public eng::TableViewDataSource, public eng::TableViewDelegate {
public:
    explicit Layer1Delegate(PayMain* main) : m_pMain(main) {}
    eng::Size cellSizeForTable(eng::TableView* table) override;
    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, unsigned idx) override;
    // Counts rows, not prices. At three cards to a row, seven prices take three rows and leave two
    // places over.
    unsigned numberOfCellsInTableView(eng::TableView* table) override;
    // The table reports the touched row, not a card. The cell holds three cards, so the cell alone
    // does not tell which price was meant.
    void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override;

private:
    PayMain* m_pMain;
};

// Serves the list of pay modes and remembers which row is chosen. It reaches the modes through
// PayMain and keeps no list of its own.
class Layer2Delegate : public eng::TableViewDataSource, public eng::TableViewDelegate {
public:
    static constexpr int kTagFrame = 123;
    static constexpr int kTagName = 20;
    explicit Layer2Delegate(PayMain* main) : m_pMain(main) {}
    // Every row has the same size whatever the table, so six modes stacked vertically need 600
    // units of height.
    eng::Size cellSizeForTable(eng::TableView*) override { return eng::Size(250, 100); }
    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(eng::TableView* table) override;
    void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override;
    int getSelected() const { return m_nSelected; }
    // Only stores the number: it neither repaints the rows, nor builds the page of the mode, nor
    // checks the range. The caller has to do those steps and keep the row inside PayMain's mode
    // list.
    void setSelected(int row) { m_nSelected = row; }

private:
    void paint(eng::TableViewCell* cell, int row);
    PayMain* m_pMain;
    // A row of the list, not a PayMode type: row 0 can hold type 5 if WeChat is listed first.
    int m_nSelected = 0;
};

// OK goes back to the login scene.
class LoginAgainPositiveListener : public OnPositiveClickListener {
public:
    static LoginAgainPositiveListener* create();
    void onPositiveClick() override;
};

// The layer is itself the receiver for its edit boxes, the pay wrap, the trade client and the VIP
// trades. Answers therefore arrive as calls on this object, and it has to be alive whenever one of
// them comes in.
class PayMain : public BaseMultiTabLayer,
                public eng::EditBoxDelegate,
                public PayWrapResultListener,
                public ITradesBackDelegate,
                public OnPayForVipTradeDelegate {
public:
    struct PayMode {
        int type = 0;  // 0 Alipay, 1 UnionPay, 2 SMS, 3 Vandel exchange, 4 prepaid card, 5 WeChat
        std::string selectedFrame;
        std::string normalFrame;
        std::string name;
    };
    // Pages and elements other code finds by tag.
    static constexpr int kTagPage1 = 1;
    static constexpr int kTagPage2 = 2;
    static constexpr int kTagModePage = 3;
    static constexpr int kTagBalance = 5;
    static constexpr int kTagExchangeResult = 6;
    static constexpr int kTagAmountBox = 10;
    static constexpr int kTagCardNumberBox = 11;
    static constexpr int kTagVerifyPicture = 14;
    static constexpr int kTagDialog = 15;
    static constexpr int kTagCardMenu = 19;
    // The same number as Layer2Delegate::kTagName, so a lookup by tag must start from the right
    // parent node.
    static constexpr int kTagVipPage = 20;
    static constexpr int kTouchPriority = -199;
    // Request codes of the pay centre's own requests.
    static constexpr int kReqQueryWealth = 4;
    // Request codes and node tags are separate number ranges: 5 is this request here and the
    // balance element above.
    static constexpr int kReqExchange = 5;
    static constexpr int kReqResultReport = 10;
    static constexpr int kReqVipRefresh = 11;
    // getPayNotificationMethod returns this same constant. Whoever posts the pay result and
    // whoever observes it must use one name, or the result never arrives.
    static constexpr const char* kPayResultNotification = "PayMain::onPayResult";
    static constexpr const char* kPaySceneGoBack = "PayScene::goBack";

    static PayMain* create(int userId, int bouts, const char* clientId, MobilePayListener* listener, int tabs,
                           int wantedTab);
    using BaseMultiTabLayer::init;
    // Declaring an init here would hide every init of the base class. The using declaration above
    // keeps those overloads callable.
    virtual bool init(int userId, int bouts, const char* clientId, MobilePayListener* listener, int tabs,
                      int wantedTab);
    PayMain();
    ~PayMain() override;

    // ---- frame and navigation ----
    void setTabOrder(int tabs, int wantedTab);
    void onAddTabs() override;
    virtual int getActionIndex(int position) const;
    void actionCallback() override;
    void onBackClicked(eng::Ref* sender) override;
    void goBack(eng::Ref* sender) override;
    // The back key takes the same path as the back button but has no sender, so goBack must work
    // with null.
    void keyBackClicked() override { goBack(nullptr); }
    // Passes the priority straight on to the items and keeps no copy of it here.
    void setTouchPriority(int priority) override { setItemsTouchPriority(priority); }
    // The layer is already a table delegate through its base class. The price table and the mode
    // list have delegate objects of their own, which keeps their touches apart from this one.
    void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override;
    void showDialog(const char* text, OnPositiveClickListener* positive = nullptr,
                    OnNegativeClickListener* negative = nullptr);
    void hideDialog();
    bool dismissDialog();
    void onEnter() override;
    void onExit() override;

    // ---- pages ----
    void createPayDepositLayer();
    void createPayVipLayer();
    void removeCurLayer();
    void createLayer1();
    void createLayer2(PayValue* value);
    // The row is a place in the mode list, not a PayMode type, so loadPayMode must have filled the
    // list first.
    void createLayer3(int row);
    // The modes depend on the price value. After a reload the same row can mean another mode, so a
    // row number kept from an earlier value must not be reused.
    void loadPayMode(PayValue* value);
    // On the deposit tab, goes to the pay modes of the price card of that
    // price (when there is one).
    void openPriceCard(int price);
    void onSubmitClicked(eng::Ref* sender);
    void onExchageClicked(eng::Ref* sender);
    void onNewVerifyCodeClicked(eng::Ref* sender);
    void onExchangeCheckClicked(eng::Ref* sender);
    void editBoxReturn(eng::EditBox* box) override;

    // ---- trades ----
    void createAliPayTrade(int exchangeId) override;
    void createUnionPayTrade(int exchangeId) override;
    // Not an override, so unlike the Alipay and UnionPay calls above it cannot be reached through
    // the delegate interfaces.
    void createSkyPayTrade(int exchangeId);
    void createSilvershellPayTrade(int exchangeId);
    void createWeChatPayTrade(int exchangeId);
    void createMobileCarriersPayTrade(int exchangeId);
    void create360PayTrade(PayValue* value) override;
    void createBaiduPayTrade(PayValue* value) override;
    void createNd91PayTrade(PayValue* value);
    void createSDKPayTrade(PayValue* value) override;
    void getVerifyCode();
    void payCard(int exchangeId);
    void InitHardInfo();
    PayTrades* getPayTrades() override { return m_pPayTrades; }

    // ---- ITradesBackDelegate ----
    void onCreateSkyPayTradeCompleted(bool ok, int code, const char* msg) override;
    void onCreateAliPayTradeCompleted(bool ok, int code, const char* msg) override;
    void onCreateUnionPayTradeCompleted(bool ok, int code, const char* msg) override;
    void onGetVerifyCodeCompleted(bool ok, VerifyCodeImage* image) override;
    void onCreate360PayTradeCompleted(bool ok, int code, const char* msg) override;
    void onCreateNd91PayTradeCompleted(bool ok, int code, const char* msg) override;
    void onCreateBaiduPayTradeCompleted(bool ok, int code, const char* msg) override;
    void onCreateSDKPayTradeCompleted(bool ok, int code, const char* msg) override;
    void onCreateSilverShellPayTradeCompleted(bool ok, int code, const char* msg) override;
    void onCreateWeChatPayTradeCompleted(bool ok, int code, const char* msg) override;
    void onCreateMobileCarriersPayTradeCompleted(bool ok, int code, const char* msg) override;
    void onPayCardFailed() override;
    void onPayCardSucceed(bool ok, int code, const char* msg) override;
    void onPayResult(eng::Ref* result) override;
    void requestFinish(int code) override;
    void requestStart(int code) override;
    // Follows whether the layer is running on stage, not m_bTrading. A trade answer that comes
    // after the layer has left the stage gets false here.
    bool isOnTradingBack() override { return isRunning(); }
    int getPayModeCard() const override;
    std::string getPayBaseUrl() override;
    void logEvent(const char* name, std::map<std::string, std::string>* params) override;
    // Points into this object, so the pointer is valid only while the layer lives and must not be
    // deleted by the caller.
    IGameData* getSharedGameDataForPay() override { return &m_gameData; }
    void payByMode(std::map<std::string, std::string> params, MyPayMode mode) override;
    int getExchange() override { return m_nExchange; }
    int getUsingSDKNameID() override;
    int getGameID() override;
    std::string getUsingSDKPayProxyName() override;
    std::map<std::string, std::string> getSDKParaPairs() override;
    std::string getPayNotificationMethod() override { return kPayResultNotification; }

    // ---- PayWrapResultListener ----
    void onQueryWealthResultSucceed(double wealth) override;
    void onQueryWealthResultFailed(int code, const char* text) override;
    // Brings no new wealth figure, unlike onQueryWealthResultSucceed, so the shown balance is not
    // brought up to date by this answer's arguments.
    void onExchangeWealthResultSucceed() override;
    void onExchangeWealthResultFailed(int code, const char* text) override;
    void onBuyVipResultSucceed() override;
    void onBuyVipResultFailed() override;

    // The plug-in result notification.
    void onPayResultNotification(void* object);
    void SendResultRecord(NotificationResult* result, int state);
    // The reply to the result report arrives later, when the user may already have moved to
    // another page, so it must not rely on the page that was open at sending.
    void onResultRecordReply(eng::HttpClient*, eng::HttpResponse*);

    // ---- accessors ----
    PayWrap* getPayWrap() const { return m_pPayWrap.get(); }
    // Assigning to the RefPtr takes a reference to the new wrap and drops the one to the old. A
    // raw pointer fetched earlier with getPayWrap may then be dangling.
    void setPayWrap(PayWrap* wrap) { m_pPayWrap = wrap; }
    void setExchange(int exchange) { m_nExchange = exchange; }
    bool isTrading() const { return m_bTrading; }
    bool isVipRefreshing() const { return m_bVipRefresh; }
    int getTabMask() const { return m_nTabMask; }
    // A reference to the live list, not a copy. A later loadPayMode changes what the caller sees
    // and can invalidate references to single modes.
    const std::vector<PayMode>& getPayModes() const { return m_payModes; }
    eng::Node* getPage1() const { return m_pLayer1; }
    eng::Node* getPage2() const { return m_pLayer2; }
    eng::Node* getModePage() const { return m_pLayer3; }
    eng::Node* getVipPage() const { return m_pVipLayer; }
    MyTableView* getPriceTable() const { return m_pPriceTable; }
    MyTableView* getModeList() const { return m_pModeList; }
    Layer2Delegate* getModeDelegate() const { return m_pLayer2Delegate; }
    eng::EditBox* getCardNumberBox() const { return m_pCardNumber; }
    eng::EditBox* getCardPasswordBox() const { return m_pCardPassword; }
    eng::EditBox* getVerifyCodeBox() const { return m_pVerifyCode; }
    MobilePayListener* getListener() const { return m_pListener; }
    int getPendingExchange() const { return m_nPendingExchange; }

private:
    void holdForTrade();
    void releaseTradeHold();
    // Has the signature of a scheduler callback, with the elapsed time left unnamed because it is
    // not needed.
    void setTradingLater(float);
    // Takes the same ok, code and msg as the trade completion callbacks, so they can share one
    // handling; firstBox is the only extra choice.
    void tradeAnswer(bool ok, int code, const char* msg, bool firstBox);
    void buildConfirmationPage(eng::Node* page, PayValue* value);
    void buildExchangePage(eng::Node* page);
    void buildCardPage(eng::Node* page);
    // The action must be a menu handler taking the sender, as onSubmitClicked does.
    eng::MenuItem* submitButton(const char* titleId, eng::SEL_MenuHandler action);
    void InitPayLayer(int userId, int bouts, const char* clientId, MobilePayListener* listener);

    // Plain pointers that do not notice when a page is destroyed. Code that removes a page must
    // also set its pointer to null, because the getters hand it out unchecked.
    eng::Node* m_pLayer1 = nullptr;
    eng::Node* m_pLayer2 = nullptr;
    eng::Node* m_pLayer3 = nullptr;
    eng::Node* m_pVipLayer = nullptr;
    eng::EditBox* m_pCardNumber = nullptr;
    eng::EditBox* m_pCardPassword = nullptr;
    eng::EditBox* m_pVerifyCode = nullptr;
    // Unlike the pointers around them, the two delegates have no initial value here, so the
    // constructor must set both before they are read.
    Layer1Delegate* m_pLayer1Delegate;
    Layer2Delegate* m_pLayer2Delegate;
    MyTableView* m_pPriceTable = nullptr;
    MyTableView* m_pModeList = nullptr;
    int m_nBouts = 0;
    int m_nExchange = 2;
    int m_nTabMask = 0;
    bool m_bTrading = false;
    bool m_bVipRefresh = false;
    // Not owned through this pointer: the host must keep the listener alive as long as the layer
    // may still report to it.
    MobilePayListener* m_pListener = nullptr;
    std::vector<PayMode> m_payModes;
    // A plain pointer, unlike m_pPayWrap, so destroying the layer does not release the trade
    // client by itself.
    PayTrades* m_pPayTrades = nullptr;
    GameDataForPay m_gameData;
    eng::RefPtr<PayWrap> m_pPayWrap;
    int m_nPendingExchange = 0;
    // A count rather than a flag, so holds can overlap: after two holds and one release, one is
    // still open. Each holdForTrade needs its own releaseTradeHold.
    int m_nTradeHolds = 0;
};
