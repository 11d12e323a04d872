// The lobby's areas and rooms: the number texts and the cards, the button
// that ignores drags, room mode and area mode laid out from the hall's
// lists, and, against the fake hall and room servers on 127.0.0.1, the
// lists in lay order, entering a room to the table of its port, the
// server's offer of another room, the quick start and the user-number timer.
#include <climits>

#include "core/Charset.h"
#include "core/TextFormat.h"
#include "core/Toast.h"
#include "engine/Menu.h"
#include "engine/TouchDispatcher.h"
#include "hall/HallObjects.h"
#include "hall_ui/MyTableView.h"
#include "hall_ui/RoomPanels.h"
#include "hall_ui/tests/LobbyTest.h"
#include "tests/support/RefusedPort.h"

using namespace hallmsg;
using testsupport::FakeHallServer;

namespace lobbytest {
namespace {

// The game's side as the lobby sees it: which port a table is started for,
// the offline table and the quick-start answer.
class TableDelegate : public screens::RecordingGameDelegate {
public:
    // The count handed over is kept so that a test can tell three cases apart: -1 while nothing
    // was asked or the list was null, 0 for an empty list, and otherwise the number of rooms
    // offered.
    int GetQuickStartRoomID(eng::Array* rooms) override {
        quickStartAsked = rooms ? static_cast<int>(rooms->count()) : -1;
        return quickStart;
    }
    // A start is recorded and no table is opened, so tests wait for ports to grow. A null port is
    // stored as an empty string and still counts as a start.
    void onStart(const char* port) override { ports.push_back(port ? port : ""); }
    eng::Scene* getOfflineScene() override {
        ++offlineScenes;
        return eng::Scene::create();
    }

    // The answer given until a test names a room; TheStartButtonQuickStarts leaves it alone for
    // its serverless half and sets 11 once room 11 is listed.
    int quickStart = -2000;
    int quickStartAsked = -1;
    std::vector<std::string> ports;
    int offlineScenes = 0;
};

// Literals in this source are UTF-8 while the server records carry GBK names, so each name passes
// through here before it goes into a record.
std::string gbk(const char* utf8) { return Charset::convertToString(Charset::kUtf8ToGbk, utf8); }

// The defaults matter to the card texts: option 0x4 makes a card show the deposit limit instead of
// the score limits, and the minimum deposit is 1000 times the room id, so room 1 asks for 1000.
// The port and game port keep the defaults of the record type.
FakeHallServer::Room room(int areaId, int roomId, int layOrder, const char* utf8Name, int online = 0) {
    FakeHallServer::Room r;
    r.areaId = areaId;
    r.roomId = roomId;
    r.layOrder = layOrder;
    r.gbName = gbk(utf8Name);
    r.usersOnline = online;
    r.options = 0x4;
    r.minDeposit = 1000 * roomId;
    return r;
}

// The room is built from the bytes the fake server would send, so record parsing and name decoding
// are exercised even in tests that use no connection.
IRoom* makeRoom(const FakeHallServer::Room& r) {
    const std::string rec = FakeHallServer::roomRecord(r);
    return IRoom::createWithData(rec.data(), rec.size());
}

// Rooms are added in the order given, which is the order the area cards weigh them in and the
// order the room ids are checked against.
IArea* makeArea(int areaId, const char* utf8Name, const std::vector<FakeHallServer::Room>& rooms) {
    const std::string rec = FakeHallServer::areaRecord(areaId, gbk(utf8Name), 0);
    IArea* area = IArea::createWithData(rec.data(), rec.size());
    for (const FakeHallServer::Room& r : rooms) area->addRoom(makeRoom(r));
    return area;
}

// The room configuration with the two weighted backgrounds named by rank.
Switch weightedRanks() {
    // The entries form an array, matched to a room by its name. A room whose name is not in it,
    // such as 无名场 below, gets no weight.
    Json::Value ranks(Json::arrayValue);
    auto rank = [&](const char* name, const char* bg) {
        Json::Value r;
        r["name"] = name;
        r["rank"] = "room_rank_1.png";
        r["rankbg"] = bg;
        ranks.append(r);
    };
    // The background decides the weight: the first two give a crowd to the count, while 新手场 with
    // room_rankbg_1.png gives none and shows 0 for 10 players.
    rank("大师场", "room_bk_dashijichang.png");
    rank("高级场", "room_bk_gaojichang.png");
    rank("新手场", "room_rankbg_1.png");
    // A switch is a path of keys in the configuration together with the value to put there;
    // configure() takes a list of them.
    return {{"roomconfig", "roomranks", "roomrank"}, ranks};
}

// With 1 the hall gains an offline area of its own, so tests that count area cards set 0 to keep
// only the areas they list.
Switch offline(int on) { return {{"offline", "support"}, on}; }

// Without this switch the lobby lays out the rooms of the areas directly; with type 1 it shows
// area cards first.
Switch areaMode() { return {{"roomconfig", "roomPanelType", "type"}, 1}; }

// Tests come in two kinds. Those that call hallHolds() fill the hall's lists by hand and then run
// the lobby. The others add areas, rooms and an account to the fake servers and call
// loggedOnLobby(), which must come after those additions.
class LobbyRoomsTest : public LobbyTest {
protected:
    // The hall core is one shared object that outlives a test, so area mode and the shown area are
    // reset here and again in TearDown; a leftover area would be reopened by the next lobby. The
    // init call comes after the base set-up so that tables_ replaces the delegate installed there.
    void SetUp() override {
        LobbyTest::SetUp();
        HallCore::sharedHallCore()->init(&tables_);
        HallCore::sharedHallCore()->setAreaPanelMode(false);
        HallCore::sharedHallCore()->setShownArea(0);
    }
    void TearDown() override {
        // The room server runs in only some of the tests, so it is stopped only if its start
        // succeeded, and before the base class takes down the rest.
        if (roomStarted_) room_.stop();
        HallCore::sharedHallCore()->setAreaPanelMode(false);
        HallCore::sharedHallCore()->setShownArea(0);
        LobbyTest::TearDown();
    }

    // The hall's lists as if they had arrived, with the player logged on.
    static void hallHolds(const std::vector<IArea*>& areas) {
        // Three things together make the lists count as arrived: the areas themselves, the fetched
        // mark and the logged-on flag. Call this before runLobby(), since the cards are laid out
        // from what the hall holds at that time.
        eng::Array* list = eng::Array::create();
        for (IArea* a : areas) list->addObject(a);
        HallCore* hall = HallCore::sharedHallCore();
        hall->setAreas(list);
        hall->setRoomsFetched(true);
        hall->setFlag(HallCore::kFlagLoggedOn);
    }

    // Finds the cards placed directly or in a scroll view. Cards inside the cells of a table list
    // are not among the room panels, so an empty result can also mean that the rooms are shown
    // through listOf(). The pointers are borrowed and must be fetched again after a new layout.
    static std::vector<NewRoomPanel*> roomCards(RoomScene* lobby) {
        std::vector<NewRoomPanel*> cards;
        for (eng::Ref* r : *lobby->getRoomPanels())
            if (auto* card = dynamic_cast<NewRoomPanel*>(r)) cards.push_back(card);
        return cards;
    }
    static std::vector<RoomAreaPanel*> areaCards(RoomScene* lobby) {
        std::vector<RoomAreaPanel*> cards;
        for (eng::Ref* r : *lobby->getAreaPanels())
            if (auto* card = dynamic_cast<RoomAreaPanel*>(r)) cards.push_back(card);
        return cards;
    }
    // Returns null both when no cards are laid out and when they are laid out without a table
    // list, so callers assert on it before use.
    static MyTableView* listOf(RoomScene* lobby) {
        eng::Node* cards = lobby->getChildByTag(RoomScene::kTagCards);
        if (!cards) return nullptr;
        for (eng::Node* n : cards->getChildren())
            if (auto* table = dynamic_cast<MyTableView*>(n)) return table;
        return nullptr;
    }
    // The way is split into five equal moves, the last of which already lands on the end point. A
    // drag of -56 thus moves by -11.2 at a time, and lifting the finger adds no distance of its
    // own.
    static void drag(const eng::Point& from, const eng::Point& to) {
        eng::TouchDispatcher* touches = director()->getTouchDispatcher();
        touches->touchBegan(1, from);
        const int steps = 5;
        for (int i = 1; i <= steps; ++i) touches->touchMoved(1, from + (to - from) * (static_cast<float>(i) / steps));
        touches->touchEnded(1, to);
    }

    // Must run before served(), which reads the port the server was given. A failed assertion
    // leaves only this helper, so the started mark stays false and TearDown does not stop a server
    // that never ran.
    void startRoomServer() {
        ASSERT_TRUE(room_.start());
        roomStarted_ = true;
    }
    // A room of the hall server's lists served by the room server.
    FakeHallServer::Room served(int areaId, int roomId, int layOrder, const char* name, int gamePort = 26470) {
        FakeHallServer::Room r = room(areaId, roomId, layOrder, name);
        // The lobby connects to the listed port plus 1000, so the list carries the real port less
        // 1000.
        r.port = room_.port() - 1000;
        r.gamePort = gamePort;
        // Replaces the 1000 per room id set by room(), so that the account's deposit does not
        // stand in the way of entering.
        r.minDeposit = 0;
        r.maxDeposit = 1000000;
        return r;
    }
    // The account is known to the hall server and remembered on the client with the same id and
    // password, which lets the lobby log on without any input. Both sides must agree or the logon
    // does not go through.
    void addAccount(int gameDeposit = 5000, int safeDeposit = 0) {
        FakeHallServer::Account a;
        a.password = "secret1";
        a.userId = 321;
        a.gameDeposit = gameDeposit;
        a.safeDeposit = safeDeposit;
        hall_.addAccount("player", a);
        remember("player", 321, true, "secret1");
    }
    // A lobby logged on against the servers, its lists shown.
    RoomScene* loggedOnLobby(bool withAccount = true) {
        // A test that needs its own deposits adds the account first and passes false, so that the
        // default one is not added over it.
        if (withAccount) addAccount();
        startServer();
        RoomScene* lobby = runLobby();
        // EXPECT is used because a function that returns a value cannot hold an ASSERT. The extra
        // frame after the wait lets the lobby lay out what has just arrived.
        EXPECT_TRUE(pump(gameInfoArrived));
        frame();
        return lobby;
    }

    TableDelegate tables_;
    // The same fake class plays the room server, on a port of its own; the hall server is hall_
    // from the base class.
    FakeHallServer room_;
    bool roomStarted_ = false;
};

// A unit is used only when the amount divides by it without a rest: 150000 becomes 15万, while
// 150001 keeps its digits. Deposits differ from points below zero, where -10000 stays in plain
// digits. INT_MIN is in the list because its positive counterpart does not fit an int.
TEST_F(LobbyRoomsTest, AmountsAreShownInTheirUnits) {
    struct Case {
        int n;
        bool deposit;
        std::string text;
    };
    const std::string wan = "万";
    const std::string yi = "亿";
    const Case cases[] = {
        {0, false, "0"},
        {150000, false, "15" + wan},
        {150001, false, "150001"},
        {200000000, false, "2" + yi},
        {-10000, false, "-1" + wan},
        {-10000, true, "-10000"},
        {10000, true, "1" + wan},
        {INT_MIN, false, std::to_string(INT_MIN)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(c.deposit ? FormatDeposit(c.n) : FormatPoint(c.n), c.text);
    }
}

TEST_F(LobbyRoomsTest, RoomCardsShowNameLimitAndTheirWeightedCount) {
    // No lobby is run here, so the test itself sets the ranks and loads the sheet with the card
    // images before it creates a card.
    configure({weightedRanks()});
    loadSheet("room_panels.plist");
    struct Case {
        const char* name;
        int online;
        int options;
        int minScore, maxScore;
        // The limit text depends on options first: with 0x4 it is the minimum deposit. Otherwise
        // -2000000000 and 2000000000 mean no bound on their side, which leaves an upper limit, a
        // lower limit, a range or, with both open, no limit.
        std::string limit;
        std::string shown;
    };
    const std::string none = text("HLS_LIMIT_NONE");
    // The counts follow from the rank's background. For 大师场 10 players give 10 * 11 + 666 = 776,
    // and for 高级场 they give 10 * 7 + 333 = 403. The same step on INT_MAX would overflow an int, so
    // the result is held at INT_MAX.
    const Case cases[] = {
        {"大师场", 10, 0x4, 0, 0, formatTextId("HLS_ROOM_DEPOSIT_LIMIT", {FormatDeposit(1000)}),
         formatTextId("HLS_ROOM_ONLINE_SUM", {776})},
        {"高级场", 10, 0, -2000000000, 50000, formatTextId("HLS_ROOM_SCORE_HIGH_LIMIT", {"5" + std::string("万")}),
         formatTextId("HLS_ROOM_ONLINE_SUM", {403})},
        {"新手场", 10, 0, 100, 2000000000, formatTextId("HLS_ROOM_SCORE_LOW_LIMIT", {"100"}),
         formatTextId("HLS_ROOM_ONLINE_SUM", {0})},
        {"无名场", 10, 0, 100, 200, formatTextId("HLS_ROOM_SCORE_RANGE_LIMIT", {"100", "200"}),
         formatTextId("HLS_ROOM_ONLINE_SUM", {0})},
        // A wild online number from the server stays within the count.
        {"大师场", INT_MAX, 0, -2000000000, 2000000000, none, formatTextId("HLS_ROOM_ONLINE_SUM", {INT_MAX})},
        // A long name from the server shrinks to the card's left part.
        {"Four-seat practice room", 10, 0, 100, 2000000000, formatTextId("HLS_ROOM_SCORE_LOW_LIMIT", {"100"}),
         formatTextId("HLS_ROOM_ONLINE_SUM", {0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Room id 1 makes the minimum deposit 1000, which is the amount the first case expects in
        // its limit text.
        FakeHallServer::Room r = room(1, 1, 0, c.name, c.online);
        r.options = c.options;
        r.minScore = c.minScore;
        r.maxScore = c.maxScore;
        NewRoomPanel* card = NewRoomPanel::create("room_rankbg_1.png", "room_rankbg_1.png", nullptr, nullptr, 0,
                                                  eng::kControlEventTouchUpInside);
        ASSERT_NE(card, nullptr);
        card->setRoom(makeRoom(r));
        EXPECT_EQ(card->getRoomId(), 1);
        // The record holds the name in GBK and the label must give back the UTF-8 literal, so this
        // also checks the conversion.
        EXPECT_EQ(card->getNameLabel()->getString(), c.name);
        // Centred at x 100: inside the card's frame, clear of the limit at x 250.
        const eng::Label* name = card->getNameLabel();
        // The content size ignores the scale, so the two are multiplied to get the width on the
        // card. Centred at 100, a width of 140 runs from 30 to 170. The lower bound below catches
        // a name that was shrunk to nothing or left empty.
        EXPECT_LE(name->getContentSize().width * name->getScaleX(), 140.5f);
        EXPECT_GT(name->getContentSize().width * name->getScaleX(), 40.0f);
        EXPECT_EQ(card->getLimitLabel()->getString(), c.limit);
        EXPECT_EQ(card->getOnlineLabel()->getString(), c.shown);
        EXPECT_TRUE(card->getOnlineLabel()->isVisible());
    }

    // The offline room: no limit, no count; an activity room shows its flag.
    IRoom* offline = IRoom::create(RoomScene::kOfflineRoomId);
    // With option 0x4 absent the card would look at the score bounds, yet the offline room must
    // still show no limit.
    offline->setOptions(0);
    NewRoomPanel* card = NewRoomPanel::create("room_rankbg_1.png", "room_rankbg_1.png", nullptr, nullptr, 0,
                                              eng::kControlEventTouchUpInside);
    card->setRoom(offline);
    EXPECT_EQ(card->getLimitLabel()->getString(), none);
    EXPECT_FALSE(card->getOnlineLabel()->isVisible());
    EXPECT_FALSE(card->getActivityFlag()->isVisible());
    // The flag stays hidden after setRoom() and appears only through this call, so it is checked
    // on both sides of it.
    card->ShowGifIcon(3);
    EXPECT_TRUE(card->getActivityFlag()->isVisible());
}

TEST_F(LobbyRoomsTest, AreaCardsWeighTheirFirstTwoRooms) {
    loadSheet("room_panels.plist");
    struct Case {
        int areaId;
        // One entry per room, in list order. The order counts, because the weight of a room
        // depends on its place in the area.
        std::vector<int> online;
        std::string shown;
    };
    // For area 2282 the first room gives 1 * 11 + 666 = 677 and the second 2 * 7 + 333 = 347,
    // together 1024. Area 2213 has its own weights and comes to 1352. Area 77 is not weighted: the
    // 5 and 6 of its first two rooms do not show, and the 7 is that of its third. Two rooms at
    // INT_MAX stop at INT_MAX, and the offline area shows a fixed text.
    const Case cases[] = {
        {2213, {1, 2, 3}, formatTextId("HLS_ROOM_ONLINE_HUMANS", {1352})},
        {2282, {1, 2}, formatTextId("HLS_ROOM_ONLINE_HUMANS", {11 + 666 + 14 + 333})},
        {77, {5, 6, 7}, formatTextId("HLS_ROOM_ONLINE_HUMANS", {7})},
        {2213, {INT_MAX, INT_MAX}, formatTextId("HLS_ROOM_ONLINE_HUMANS", {INT_MAX})},
        {RoomScene::kOfflineRoomId, {}, text("HLS_ROOM_OFFLINE_HUMANS")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.areaId);
        std::vector<FakeHallServer::Room> rooms;
        for (std::size_t i = 0; i < c.online.size(); ++i)
            rooms.push_back(room(c.areaId, static_cast<int>(i) + 1, 0, "r", c.online[i]));
        RoomAreaPanel* card =
            RoomAreaPanel::create("room_bk_danjichang.png", "room_bk_danjichang.png", "", "room_bk_frame.png", nullptr,
                                  nullptr, 0, eng::kControlEventTouchUpInside);
        ASSERT_NE(card, nullptr);
        card->setArea(makeArea(c.areaId, "area", rooms));
        EXPECT_EQ(card->getAreaId(), c.areaId);
        EXPECT_EQ(card->getOnlineLabel()->getString(), c.shown);
    }
}

TEST_F(LobbyRoomsTest, RoomModeLaysOutOneToThreeCardsAroundTheCentre) {
    const eng::Point c(640, 360);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        std::vector<FakeHallServer::Room> rooms;
        for (int i = 0; i < n; ++i) rooms.push_back(room(1, 10 + i, i, "新手场"));
        // Each round replaces the hall's areas and runs a new lobby, so the cards of the round
        // before do not mix in.
        hallHolds({makeArea(1, "area", rooms)});
        RoomScene* lobby = runLobby(true);
        const std::vector<NewRoomPanel*> cards = roomCards(lobby);
        ASSERT_EQ(cards.size(), static_cast<std::size_t>(n));
        // The width is read from a card, so the expected gaps hold whatever the size of the card
        // image.
        const float cw = cards[0]->getContentSize().width;
        if (n == 1) {
            EXPECT_EQ(cards[0]->getPosition(), c);
        } else if (n == 2) {
            // They meet at the centre, 100 units apart.
            EXPECT_FLOAT_EQ(cards[0]->boundingBox().getMaxX(), c.x - 50);
            EXPECT_FLOAT_EQ(cards[1]->boundingBox().getMinX(), c.x + 50);
        } else {
            // The middle card covers half its width on either side of the centre, so its
            // neighbours begin 30 units beyond that.
            EXPECT_FLOAT_EQ(cards[0]->boundingBox().getMaxX(), c.x - cw / 2 - 30);
            EXPECT_EQ(cards[1]->getPosition(), c);
            EXPECT_FLOAT_EQ(cards[2]->boundingBox().getMinX(), c.x + cw / 2 + 30);
            testsupport::saveGalleryShot("lobby_room_mode");
        }
        // The cards keep the lay order, which here is the order in which the rooms were made.
        for (int i = 0; i < n; ++i) EXPECT_EQ(cards[static_cast<std::size_t>(i)]->getRoomId(), 10 + i);
    }
}

TEST_F(LobbyRoomsTest, ManyRoomsScrollAndADragNeverEntersARoom) {
    // A port that refuses connections lets an entry begin without a room server to answer it,
    // which is all that isRoomEntering() needs.
    testsupport::RefusedPort refused;
    std::vector<FakeHallServer::Room> rooms;
    for (int i = 0; i < 6; ++i) {
        rooms.push_back(room(1, 20 + i, i, "新手场"));
        rooms.back().port = refused.port() - 1000;
    }
    hallHolds({makeArea(1, "area", rooms)});
    RoomScene* lobby = runLobby(true);
    // Six rooms no longer fit as single cards. They go into the cells of a table list, and the
    // room panels stay empty.
    EXPECT_TRUE(roomCards(lobby).empty());
    MyTableView* list = listOf(lobby);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getDirection(), eng::ScrollViewDirection::Horizontal);
    EXPECT_EQ(list->getViewSize(), eng::Size(1280, 720));
    eng::TableViewCell* first = list->cellAtIndex(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(list->cellAtIndex(1)->getPositionX(), RoomScene::kCellWidth);
    auto* card = dynamic_cast<NewRoomPanel*>(first->getChildByTag(RoomScene::kTagCellCard));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->getRoomId(), 20);
    testsupport::saveGalleryShot("lobby_room_list");

    // 56 units of drag scroll the list and enter nothing.
    const eng::Point on = worldCenterOf(card->getButton());
    // The two drags stand on either side of the button's drag limit: 56 units count as scrolling,
    // 50 units still count as a tap. The negative offset shows that the list itself took the
    // longer one.
    drag(on, on + eng::Point(-56, 0));
    EXPECT_FALSE(lobby->isRoomEntering());
    EXPECT_LT(list->getContentOffset().x, 0);
    // The list may still be moving after the drag; these frames let it come to rest before a
    // position on it is measured.
    for (int i = 0; i < 60; ++i) frame();

    // 50 units that end on the card enter its room.
    card = dynamic_cast<NewRoomPanel*>(list->cellAtIndex(0)->getChildByTag(RoomScene::kTagCellCard));
    // The list has scrolled, so the centre measured before no longer lies on the card and is taken
    // again.
    const eng::Point again = worldCenterOf(card->getButton());
    drag(again, again + eng::Point(-50, 0));
    EXPECT_TRUE(lobby->isRoomEntering());
    ASSERT_NE(HallCore::sharedHallCore()->getCurrentRoom(), nullptr);
    EXPECT_EQ(HallCore::sharedHallCore()->getCurrentRoom()->getRoomId(), 20);
}

TEST_F(LobbyRoomsTest, AreaModeOpensAnAreaAndTheBackKeyReturns) {
    // Offline support is off, since an offline area would be a third card and shift the two
    // positions checked below.
    configure({areaMode(), offline(0)});
    testsupport::RefusedPort refused;
    FakeHallServer::Room entered = room(2282, 2, 1, "新手场", 2);
    // Only the second room is entered by this test, so only it needs a port that refuses.
    entered.port = refused.port() - 1000;
    hallHolds({makeArea(2282, "四人场", {room(2282, 1, 0, "新手场", 1), entered}),
               makeArea(2213, "三人场", {room(2213, 3, 0, "新手场", 1)})});
    RoomScene* lobby = runLobby(true);
    const eng::Point c(640, 360);
    std::vector<RoomAreaPanel*> areas = areaCards(lobby);
    ASSERT_EQ(areas.size(), 2u);
    // The first card starts at 340 and the second at 780.
    EXPECT_FLOAT_EQ(areas[0]->boundingBox().getMinX(), c.x - 300);
    EXPECT_FLOAT_EQ(areas[1]->boundingBox().getMinX(), c.x + 140);
    testsupport::saveGalleryShot("lobby_area_mode");

    // A tap on the first area shows its two rooms under its title.
    tap(worldCenterOf(areas[0]->getButton()));
    // In the hall this mode means that the rooms of one area are open. It is false while the area
    // cards are shown, even though the configuration asks for areas.
    EXPECT_TRUE(HallCore::sharedHallCore()->getAreaPanelMode());
    EXPECT_EQ(HallCore::sharedHallCore()->getShownArea(), 2282);
    std::vector<NewRoomPanel*> rooms = roomCards(lobby);
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(rooms[0]->getRoomId(), 1);
    EXPECT_FLOAT_EQ(rooms[0]->boundingBox().getMaxX(), c.x - 50);
    EXPECT_NE(lobby->getChildByTag(RoomScene::kTagFourSeatTitle), nullptr);
    eng::Node* back = lobby->getChildByTag(RoomScene::kTagAreaBackButton);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isVisible());
    EXPECT_FALSE(
        lobby->getChildByTag(RoomScene::kTagSilenceMenu)->getChildByTag(RoomScene::kTagSilenceToggle)->isVisible());
    EXPECT_TRUE(lobby->getChildByTag(RoomScene::kTagBackToAreas)->isVisible());
    EXPECT_TRUE(lobby->getChildByTag(RoomScene::kTagStartButton)->isVisible());
    EXPECT_FALSE(lobby->getChildByTag(RoomScene::kTagTopLogo)->isVisible());
    // The name is stored in UTF-8, although the area's record holds it in GBK.
    EXPECT_EQ(eng::UserDefault::getInstance()->getStringForKey("area.name", ""), "四人场");
    testsupport::saveGalleryShot("lobby_area_rooms");
    tap(worldCenterOf(rooms[1]->getButton()));
    EXPECT_TRUE(lobby->isRoomEntering());
    ASSERT_NE(HallCore::sharedHallCore()->getCurrentRoom(), nullptr);
    EXPECT_EQ(HallCore::sharedHallCore()->getCurrentRoom()->getRoomId(), 2);

    // A lobby rebuilt (back from a table) reopens the area shortly after.
    lobby = runLobby(true);
    EXPECT_TRUE(roomCards(lobby).empty());
    advance(0.06);
    frame();
    EXPECT_EQ(roomCards(lobby).size(), 2u);
    EXPECT_NE(lobby->getChildByTag(RoomScene::kTagAreaBackButton), nullptr);

    // The back key returns to the area cards.
    director()->getKeypadDispatcher()->dispatchBackClicked();
    EXPECT_EQ(lobby->getChildByTag(RoomScene::kTagAreaBackButton), nullptr);
    EXPECT_EQ(lobby->getChildByTag(RoomScene::kTagFourSeatTitle), nullptr);
    EXPECT_EQ(areaCards(lobby).size(), 2u);
    EXPECT_FALSE(HallCore::sharedHallCore()->getAreaPanelMode());
    EXPECT_TRUE(lobby->getChildByTag(RoomScene::kTagTopLogo)->isVisible());
    EXPECT_FALSE(lobby->getChildByTag(RoomScene::kTagStartButton)->isVisible());
    EXPECT_EQ(lobby->getChildByTag(RoomScene::kTagExitDialog), nullptr);
}

TEST_F(LobbyRoomsTest, ManyAreasAndManyRoomsScroll) {
    configure({areaMode(), offline(0)});
    std::vector<FakeHallServer::Room> many;
    // Five rooms are too many to set around the centre. Unlike room mode, which uses a table list,
    // an open area puts them in a plain scroll view, so roomCards() does find them.
    for (int i = 0; i < 5; ++i) many.push_back(room(2213, 30 + i, i, "新手场", i));
    hallHolds({makeArea(2213, "三人场", many), makeArea(2282, "四人场", {}), makeArea(5, "五区", {}),
               makeArea(6, "六区", {})});
    RoomScene* lobby = runLobby(true);
    MyTableView* list = listOf(lobby);
    ASSERT_NE(list, nullptr) << "four areas scroll";
    auto* first = dynamic_cast<RoomAreaPanel*>(list->cellAtIndex(0)->getChildByTag(RoomScene::kTagCellCard));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getAreaId(), 2213);
    EXPECT_EQ(first->getPosition(), eng::Point(120, 360));

    tap(worldCenterOf(first->getButton()));
    const std::vector<NewRoomPanel*> rooms = roomCards(lobby);
    ASSERT_EQ(rooms.size(), 5u);
    // The direct parent of a card is the container that moves; the scroll view is one level above
    // it.
    auto* scroll = dynamic_cast<eng::ScrollView*>(rooms[0]->getParent()->getParent());
    ASSERT_NE(scroll, nullptr) << "the cards sit in a scroll view";
    EXPECT_EQ(scroll->getDirection(), eng::ScrollViewDirection::Horizontal);
    // The view is 420 high, which leaves 300 of the screen free, and the cards stand at half of
    // that height, 210.
    EXPECT_EQ(scroll->getViewSize(), eng::Size(1280, 720 - 300));
    const float cw = rooms[0]->getContentSize().width;
    EXPECT_EQ(rooms[1]->getPosition(), eng::Point(cw + 20 + 30, 210));
    // Every card lies wholly in the view's height, and the last can be scrolled to.
    const eng::Rect view = scroll->getViewRect();
    for (NewRoomPanel* card : rooms) {
        const eng::Rect box = card->getWorldBoundingBox();
        EXPECT_GE(box.getMinY(), view.getMinY());
        EXPECT_LE(box.getMaxY(), view.getMaxY());
    }
    // A content width short of the last card's right edge would leave that card out of reach.
    EXPECT_GE(scroll->getContentSize().width, rooms.back()->boundingBox().getMaxX());
    testsupport::saveGalleryShot("lobby_area_room_list");
}

TEST_F(LobbyRoomsTest, TheOfflineAreaStartsTheOfflineTable) {
    configure({areaMode(), offline(1)});
    hallHolds({makeArea(2282, "四人场", {room(2282, 1, 0, "新手场")})});
    RoomScene* lobby = runLobby(true);
    std::vector<RoomAreaPanel*> areas = areaCards(lobby);
    ASSERT_EQ(areas.size(), 2u) << "the offline area joins the list";
    // The offline area is added behind the areas the server listed, so it is the second card here.
    EXPECT_EQ(areas[1]->getAreaId(), RoomScene::kOfflineRoomId);
    tap(worldCenterOf(areas[1]->getButton()));
    // The table comes from the delegate's offline scene. The offline room also becomes the current
    // room, though no server was asked.
    EXPECT_EQ(tables_.offlineScenes, 1);
    ASSERT_NE(HallCore::sharedHallCore()->getCurrentRoom(), nullptr);
    EXPECT_EQ(HallCore::sharedHallCore()->getCurrentRoom()->getRoomId(), RoomScene::kOfflineRoomId);
}

// ---- against the servers

TEST_F(LobbyRoomsTest, RoomsAreListedInLayOrderAndACardStartsTheTableOfItsPort) {
    configure({offline(1)});
    startRoomServer();
    hall_.addArea(1, gbk("一区"));
    hall_.addArea(2, gbk("二区"));
    // Room 14 has another game port and is left out of the cards, though it stays in the hall's
    // lists and can be entered by its id further down.
    hall_.addRoom(served(1, 11, 30, "高级场"));
    hall_.addRoom(served(2, 12, 10, "新手场"));
    hall_.addRoom(served(1, 13, 20, "中级场"));
    hall_.addRoom(served(2, 14, 5, "三人场", 23470));
    hall_.addRoom(served(1, 15, 10, "初级场"));  // listed before 12, whose equal lay order moves behind
    RoomScene* lobby = loggedOnLobby();
    ASSERT_NE(lobby, nullptr);
    MyTableView* list = listOf(lobby);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(lobby->numberOfCellsInTableView(list), 4u) << "rooms of the listed game port only";
    std::vector<int> ids;
    for (unsigned i = 0; i < 4; ++i) {
        // The cells are asked of the lobby, as the source of the list's data, so the order can be
        // read for cells that are not on the screen.
        eng::TableViewCell* cell = lobby->tableCellAtIndex(list, i);
        ids.push_back(static_cast<NewRoomPanel*>(cell->getChildByTag(RoomScene::kTagCellCard))->getRoomId());
    }
    // Rooms 15, 13 and 11 follow their lay orders 10, 20 and 30. Room 12 also has 10, but that
    // place is taken, so it goes to the very end and not next to 15.
    EXPECT_EQ(ids, (std::vector<int>{15, 13, 11, 12}));
    // In room mode the offline area is in the hall's lists too, yet it adds no card to the four
    // counted above. Its room name is kept in GBK like those from the server.
    IArea* offline = HallCore::sharedHallCore()->findAreaById(RoomScene::kOfflineRoomId);
    ASSERT_NE(offline, nullptr);
    ASSERT_EQ(offline->getRoomCount(), 1u);
    EXPECT_EQ(Charset::convertToString(Charset::kGbkToUtf8, offline->getRoomAt(0)->getRoomName()),
              text("HLS_ROOM_OFFLINE"));
    EXPECT_EQ(offline->getRoomAt(0)->getMaxDeposit(), 100000000);

    // The first card: the room server assigns no table, so a new table is asked for.
    room_.setRoomMode(FakeHallServer::RoomMode::kNormal);
    auto* first = static_cast<NewRoomPanel*>(list->cellAtIndex(0)->getChildByTag(RoomScene::kTagCellCard));
    tap(worldCenterOf(first->getButton()));
    ASSERT_TRUE(pump([&] { return !tables_.ports.empty(); }));
    // A table's port is the room's game port plus 20000: 26470 gives 46470, and 23470 below gives
    // 43470.
    EXPECT_EQ(tables_.ports, (std::vector<std::string>{"46470"}));
    EXPECT_EQ(room_.requestCount(kEnterRoom), 1);
    // The room id stands at byte 16 of the enter request; the other tests read it from the same
    // place.
    EXPECT_EQ(testsupport::bodyInt(room_.lastRequest(kEnterRoom).body, 16), 15);
    EXPECT_EQ(room_.requestCount(kNewTable), 1);

    // A hidden room asks to enter the game; its port starts the 3-seat table.
    room_.setRoomMode(FakeHallServer::RoomMode::kHidden);
    // Room 14 has no card to tap, so the entry is called directly. The first start stays recorded,
    // which is why the wait is for two ports.
    lobby->enterRoom(14);
    ASSERT_TRUE(pump([&] { return tables_.ports.size() == 2; }));
    EXPECT_EQ(tables_.ports[1], "43470");
    EXPECT_EQ(room_.requestCount(kAskEnterGame), 1);
}

TEST_F(LobbyRoomsTest, ACardPressedLoggedOffEntersItsRoomOnceLoggedOn) {
    startRoomServer();
    hall_.addArea(1, gbk("一区"));
    hall_.addRoom(served(1, 11, 1, "新手场"));
    RoomScene* lobby = loggedOnLobby();
    ASSERT_EQ(roomCards(lobby).size(), 1u);
    // An enter-room success that no entering path of this lobby asked for starts nothing.
    lobby->onEnterRoomOk();
    EXPECT_TRUE(tables_.ports.empty());

    // Logging out alone does not clear the user's game information, so its flag is cleared as well
    // to make the next entry go through the whole logon again.
    HallCore::sharedHallCore()->logout();
    HallCore::sharedHallCore()->clearFlag(HallCore::kFlagUserGameInfo);
    // The lobby has logged on once already, so the check below compares with this number and not
    // with zero.
    const int logons = hall_.requestCount(kLogon);
    room_.setRoomMode(FakeHallServer::RoomMode::kNormal, 1, 2);
    tap(worldCenterOf(roomCards(lobby)[0]->getButton()));
    // The gate keeps the pressed button and the room id and holds back the entry. Once the logon
    // is done it uses them to enter room 11 without another tap.
    EXPECT_EQ(lobby->getPendingButton(), RoomScene::kGateEnterRoom);
    EXPECT_EQ(lobby->getPendingArg(), 11);
    EXPECT_FALSE(lobby->isRoomEntering());
    ASSERT_TRUE(pump([&] { return !tables_.ports.empty(); }));
    EXPECT_EQ(hall_.requestCount(kLogon), logons + 1);
    EXPECT_EQ(testsupport::bodyInt(room_.lastRequest(kEnterRoom).body, 16), 11);
}

TEST_F(LobbyRoomsTest, NoPlayableRoomIsToldInAToast) {
    hall_.addArea(1, gbk("一区"));
    hall_.addRoom(room(1, 11, 1, "别的游戏"));
    // Room 12 differs only in its game port, 26471, which is not the one the lobby lists, so the
    // two rooms give a single card.
    hall_.addRoom([] {
        FakeHallServer::Room other = room(1, 12, 2, "别的游戏");
        other.gamePort = 26471;
        return other;
    }());
    RoomScene* lobby = loggedOnLobby();
    EXPECT_EQ(roomCards(lobby).size(), 1u);

    // The same lists without a room of the listed port.
    HallCore::sharedHallCore()->findAreaById(1)->getRooms()->removeObjectAtIndex(0);
    lobby->onGetRoomsFinished();
    auto* toast = lobby->getChildByTag(Toast::kToastTag);
    ASSERT_NE(toast, nullptr);
    std::string shown;
    // The toast has no accessor for its words, so they are read from the label among its children.
    for (eng::Node* n : toast->getChildren())
        if (auto* label = dynamic_cast<eng::Label*>(n)) shown = label->getString();
    EXPECT_EQ(shown, text("HLS_HALL_NO_ROOMS"));
    EXPECT_TRUE(roomCards(lobby).empty());
    EXPECT_EQ(lobby->getChildByTag(RoomScene::kTagCards), nullptr);
}

TEST_F(LobbyRoomsTest, ARefusedEntryOffersAnotherRoomAndEntersIt) {
    startRoomServer();
    hall_.addArea(1, gbk("一区"));
    hall_.addRoom(served(1, 11, 1, "新手场"));
    hall_.addRoom(served(1, 12, 2, "高级场"));
    RoomScene* lobby = loggedOnLobby();
    ASSERT_EQ(roomCards(lobby).size(), 2u);

    // Too rich for the first room: the server names the second.
    room_.setRoomMode(FakeHallServer::RoomMode::kNormal, 2, 1);
    // This answer is used for one enter request only; the entry after it is answered by the room
    // mode again. Its four-byte body is the id of the room offered instead.
    room_.answerNext(kEnterRoom, kRoomNeedHidden, testsupport::BodyWriter(4).i32(0, 12));
    tap(worldCenterOf(roomCards(lobby)[0]->getButton()));
    ASSERT_TRUE(pump([&] { return !boxText(lobby).empty(); }));
    EXPECT_EQ(boxText(lobby), text("HLS_ROOM_NEED_DXXW"));
    EXPECT_TRUE(tables_.ports.empty());

    auto* box = dynamic_cast<InfoDialog*>(lobby->getChildByTag(BaseScene::kTagMessageBox));
    ASSERT_NE(box, nullptr);
    tap(worldCenterOf(box->getOkButton()));
    ASSERT_TRUE(pump([&] { return !tables_.ports.empty(); }));
    // Accepting the offer must change the current room as well as the request, or the table would
    // be started for the room that refused.
    EXPECT_EQ(HallCore::sharedHallCore()->getCurrentRoom()->getRoomId(), 12);
    EXPECT_EQ(testsupport::bodyInt(room_.lastRequest(kEnterRoom).body, 16), 12);
    // One request was refused and one entered room 12; a third would mean that the offer had been
    // acted on twice.
    EXPECT_EQ(room_.requestCount(kEnterRoom), 2) << "one request per entry";

    // A refusal for a full room is a message box and starts nothing.
    const std::size_t started = tables_.ports.size();
    room_.answerNext(kEnterRoom, kRoomFull);
    lobby->enterRoom(11);
    ASSERT_TRUE(pump([&] { return boxText(lobby) == text("HLS_ROOM_FULL"); }));
    // Nothing is expected to happen, so there is nothing to wait for; the ten frames give a
    // wrongly started table time to show up.
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(tables_.ports.size(), started);
}

TEST_F(LobbyRoomsTest, TooLittleSilverForARoomOffersTheSafeBox) {
    // The welfare switch is set to 0 so that the shortfall leads to the safe box offer.
    configure({utility("welfare", 0)});
    startRoomServer();
    hall_.addArea(1, gbk("一区"));
    FakeHallServer::Room dear = served(1, 11, 1, "高级场");
    dear.minDeposit = 5000;
    hall_.addRoom(dear);
    // The game deposit of 1200 is below the room's 5000, and the 9000 in the safe box covers the
    // missing 3800.
    addAccount(1200, 9000);
    RoomScene* lobby = loggedOnLobby(false);
    ASSERT_EQ(roomCards(lobby).size(), 1u);

    // The refusal carries the amount needed at byte 0 and the amount held at byte 4. The offer
    // shows 5000 and the difference, 5000 - 1200 = 3800.
    room_.answerNext(kEnterRoom, kDepositNotEnough, testsupport::BodyWriter(8).i32(0, 5000).i32(4, 1200));
    tap(worldCenterOf(roomCards(lobby)[0]->getButton()));
    const std::string offer = formatTextId("HLS_DEPOSIT_NOTENOUGH_ROOM", {5000, 3800});
    ASSERT_TRUE(pump([&] { return boxText(lobby) == offer; })) << boxText(lobby);
    // The safe box balance is asked of the hall server on the way to the offer.
    EXPECT_GE(hall_.requestCount(kQuerySafeDeposit), 1);
    EXPECT_TRUE(tables_.ports.empty());

    // Taking the shortfall opens the safe box, to enter the room once the take succeeds.
    auto* box = dynamic_cast<InfoDialog*>(lobby->getChildByTag(BaseScene::kTagMessageBox));
    ASSERT_NE(box, nullptr);
    tap(worldCenterOf(box->getOkButton()));
    frame();
    EXPECT_NE(lobby->getChildByTag(RoomScene::kTagSafeBox), nullptr);
    // This mark is what ties the safe box to the room: with it set, a successful take goes on to
    // the entry.
    EXPECT_TRUE(lobby->isEnterAfterMove());
}

TEST_F(LobbyRoomsTest, TheStartButtonQuickStarts) {
    // No server at all: the offline table.
    configure({offline(1)});
    // The hall server is not started yet, so this lobby has no lists and the quick start must do
    // without them.
    RoomScene* lobby = runLobby();
    ASSERT_NE(lobby, nullptr);
    tap(worldCenterOf(lobby->getStartButton()));
    EXPECT_EQ(tables_.offlineScenes, 1);
    // The game is asked even when there are no rooms. It receives an empty list and not a null
    // one, which would have been recorded as -1.
    EXPECT_EQ(tables_.quickStartAsked, 0);
    ASSERT_NE(HallCore::sharedHallCore()->getCurrentRoom(), nullptr);
    EXPECT_EQ(HallCore::sharedHallCore()->getCurrentRoom()->getRoomId(), RoomScene::kOfflineRoomId);
    EXPECT_EQ(std::count(games_.events.begin(), games_.events.end(), 5), 0) << "events go to the installed delegate";
    EXPECT_EQ(std::count(tables_.events.begin(), tables_.events.end(), 5), 1);

    // With rooms: the room the game picks is entered, without the gate.
    startRoomServer();
    hall_.addArea(1, gbk("一区"));
    hall_.addRoom(served(1, 11, 1, "新手场"));
    // The offline start reported no port, so the wait below can only end through a start from this
    // second lobby.
    lobby = loggedOnLobby();
    // The answer has to be in place before the tap, since the game is asked for its room at that
    // moment.
    tables_.quickStart = 11;
    room_.setRoomMode(FakeHallServer::RoomMode::kNormal, 1, 0);
    tap(worldCenterOf(lobby->getStartButton()));
    ASSERT_TRUE(pump([&] { return !tables_.ports.empty(); }));
    EXPECT_EQ(tables_.quickStartAsked, 1);
    EXPECT_EQ(tables_.ports[0], "46470");
}

TEST_F(LobbyRoomsTest, RoomUserNumbersAreAskedForOnTheirTimer) {
    hall_.addArea(1, gbk("一区"));
    hall_.addRoom(room(1, 11, 1, "新手场"));
    hall_.addRoom(room(1, 12, 2, "高级场"));
    RoomScene* lobby = loggedOnLobby();
    ASSERT_NE(lobby, nullptr);
    // Taken after the logon, so that requests made while the lobby was starting do not count.
    const int before = hall_.requestCount(kRoomUsers);
    // The period is 120 seconds: at 119 nothing may have been sent, and a further 1.5 seconds
    // passes the mark. The 20 frames in between give an early request time to reach the server,
    // where it would be counted.
    advance(119);
    frame();
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_EQ(hall_.requestCount(kRoomUsers), before);
    advance(1.5);
    ASSERT_TRUE(pump([&] { return hall_.requestCount(kRoomUsers) == before + 1; }));
    const std::string body = hall_.lastRequest(kRoomUsers).body;
    // The request names the rooms it asks about: their number at byte 20, then one four-byte id
    // each from byte 24 on, in list order.
    EXPECT_EQ(testsupport::bodyInt(body, 20), 2);
    EXPECT_EQ(testsupport::bodyInt(body, 24), 11);
    EXPECT_EQ(testsupport::bodyInt(body, 28), 12);
}

}  // namespace
}  // namespace lobbytest
