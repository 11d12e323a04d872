// Feeds arbitrary replies to the lobby's web services through the handlers
// the HTTP client calls: the welfare present count, configuration and
// application, the promotion present, the announcement, the pay-activity
// poll, the feedback answers (submit, list and state), the check-in period
// and receive, the version check and the splash description; and the task
// list and claim answers of the task screen. Each input runs on a new lobby.
//
// Input: [0] reply kind, [1] flags (bit 0 the transfer failed, bit 1 the
// check-in is the one after the login, bit 2 a second reply of the same kind
// follows), then the body (with bit 2, after a two-byte length, and the
// second body after it). The check-in receive takes today's period record
// as its first body and the reply as its second.
#include <json/json.h>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/GameConfig.h"
#include "core/GameData.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "framework/GameDelegate.h"
#include "fuzz/FuzzSupport.h"
#include "hall/CoreImpl.h"
#include "hall/HallCore.h"
#include "hall/ICore.h"
#include "hall_ui/CheckIn.h"
#include "hall_ui/CheckInLayer.h"
#include "hall_ui/FeedbackClient.h"
#include "hall_ui/FeedbackUI.h"
#include "hall_ui/HallTaskScene.h"
#include "hall_ui/LoadingScene.h"
#include "hall_ui/RoomScene.h"
#include "hall_ui/Splash.h"
#include "host/HostBridge.h"

namespace {

// The shipped configuration with every web service of the lobby switched on.
std::string configuration() {
    // A member that is absent is created by operator[], so the five switches below end up on even
    // where the file leaves them out. The rest of the shipped configuration stays as it was read.
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    const std::string text = eng::FileUtils::getInstance()->getFileData(HUZI_SOURCE_DIR "/assets/norle/mconfig.json");
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    reader->parse(text.data(), text.data() + text.size(), &root, &errors);
    for (const char* name : {"welfare", "checkin", "activity", "ditui", "feedback"})
        root["mconfig"]["utils"][name]["support"] = 1;
    return Json::writeString(Json::StreamWriterBuilder(), root);
}

// State shared by the whole run. The hall core is given a pointer to games, so the delegate has to
// outlive each input; the object is allocated once and never deleted.
struct World {
    testsupport::QuietGameDelegate games;

    World() {
        fuzzsupport::setUpProcess("lobby_web_fuzz");
        HallCore::sharedHallCore()->init(&games);
        eng::HostBridge::getInstance()->reset();
        GameData::resetHardIdCache();
        GameConfig* config = GameData::sharedGameData()->getGameConfig();
        // The switches have to be in the configuration before the core is initialised with it on
        // the next line.
        config->loadFromText(configuration());
        ICore::sharedCore()->init(HallCore::sharedHallCore(), config);
        // A player appears logged in without a logon exchange. The id is the one that taskRecord
        // puts in its answers, so the seeds speak of the current user.
        CoreImpl::sharedCoreImpl()->logonResult().nUserID = 4711;
        CoreImpl::sharedCoreImpl()->userGameInfo().nDeposit = 100;
        ICore::sharedCore()->setLastGbName("player");
    }
};

// The values are part of the input format: the first byte modulo kKinds picks one, so with 15
// kinds a byte of 25 gives 10, the check-in receive. A new kind goes just before kKinds; placed
// higher up it would change what stored inputs mean.
enum Kind {
    kPresentCount,
    kWelfareConfig,
    kApplyWelfare,
    kPromotion,
    kAnnouncement,
    kPayActivity,
    kFeedbackSubmit,
    kFeedbackList,
    kFeedbackState,
    kCheckInPeriod,
    kCheckInReceive,
    kVersionCheck,
    kSplash,
    kTaskInfo,
    kTaskGain,
    kKinds
};

// Builds a feedback client and its dialog for a single reply, delivers the reply to the client,
// and takes both down again, so no dialog is carried over to a second reply.
void feedback(int kind, eng::HttpResponse* response) {
    FeedbackClient* client = FeedbackProxy::createFeedbackClient(nullptr);
    FeedbackUI* ui = FeedbackProxy::createFeedbackUI(client, -200);
    // Without a dialog there is nothing for the reply to act on, and the client is the only
    // reference left to give back.
    if (!ui) {
        client->release();
        return;
    }
    eng::Director::getInstance()->getRunningScene()->addChild(ui);
    // As sending does: the reply handling gives these references back.
    client->retainUIDelegate();
    switch (kind) {
    case kFeedbackSubmit: client->onSubmitFeedbackOk(nullptr, response); break;
    case kFeedbackList: client->onObtainFeedbackMsgOk(nullptr, response); break;
    // Only the three feedback kinds are sent here, so the default is kFeedbackState.
    default: client->onObtainFeedbackStateOk(nullptr, response); break;
    }
    // Teardown is the reverse of creation: the dialog leaves the scene and is released before the
    // client it was created with.
    ui->removeFromParent();
    FeedbackProxy::releaseFeedbackUI(ui);
    client->release();
}

// Delivers one reply to the handler that its kind selects. The record matters to the check-in
// receive alone; the other kinds pass an empty one. The cases leave by break, never by return,
// because the response made here is released after the switch.
void handle(RoomScene* lobby, int kind, std::uint8_t flags, const std::string& body, const std::string& record) {
    // Bit 0 set means failure, so it is inverted for the success argument: flags 0 gives a
    // completed transfer, flags 1 a failed one.
    eng::HttpResponse* response = fuzzsupport::reply((flags & 1) == 0, body);
    switch (kind) {
    case kPresentCount: lobby->onQueryWelfarePresentCountCompleted(nullptr, response); break;
    case kWelfareConfig: lobby->onQueryWelfareConfigCompleted(nullptr, response); break;
    case kApplyWelfare: lobby->onQueryApplyWelfareCompleted(nullptr, response); break;
    case kPromotion: lobby->onCheckPresentCompleted(nullptr, response); break;
    case kAnnouncement: lobby->onAnnouncementCompleted(nullptr, response); break;
    case kPayActivity: lobby->onGetPayActivityCompleted(nullptr, response); break;
    case kFeedbackSubmit:
    case kFeedbackList:
    case kFeedbackState: feedback(kind, response); break;
    // This handler takes the outcome and the text directly instead of a response object, so bit 0
    // is decoded a second time here, and bit 1 is used as well.
    case kCheckInPeriod: lobby->onGetCheckInCompleted((flags & 1) == 0, body, (flags & 2) != 0); break;
    case kCheckInReceive: {
        // The dialog of today's period (the record), as the lobby opens it.
        HallCore::sharedHallCore()->getCheckIn().AddRecordFileForCurrent(record);
        // The record has to be stored before the dialog is opened, since the dialog is meant to
        // show that period. It is then looked up by tag, and if the lobby opened none the reply is
        // dropped.
        lobby->openCheckIn(false);
        if (auto* dialog = dynamic_cast<CheckInLayer*>(lobby->getChildByTag(RoomScene::kTagCheckIn)))
            dialog->onAddCheckInCompleted(nullptr, response);
        break;
    }
    case kVersionCheck: {
        // The loading scene is only built, not run. Its first child is taken as the loading layer,
        // and a null or childless scene gives a null pointer that skips the reply.
        eng::Scene* scene = LoadingScene::scene();
        if (auto* loading = scene && !scene->getChildren().empty()
                                ? dynamic_cast<LoadingScene*>(scene->getChildren().front())
                                : nullptr)
            loading->onCheckVersionCompleted(nullptr, response);
        break;
    }
    case kSplash: Splash::getInstance()->onSplashCompleted(nullptr, response); break;
    case kTaskInfo:
    case kTaskGain: {
        // The task screen hangs on the running scene for this one answer only and is removed
        // before the response is released.
        CHallTaskScene* tasks = CHallTaskScene::create();
        if (!tasks) break;
        eng::Director::getInstance()->getRunningScene()->addChild(tasks);
        if (kind == kTaskInfo) {
            tasks->NTF_TaskInfo(body.data(), static_cast<int>(body.size()));
        } else {
            // A claim answer comes after a list in normal use, so the screen first gets a list
            // notification, here with no data, and then the claim.
            tasks->NTF_TaskInfo(nullptr, 0);
            tasks->NTF_TaskGain(body.data(), static_cast<int>(body.size()));
        }
        tasks->removeFromParent();
        break;
    }
    default: break;
    }
    response->release();
}

// A task list or claim answer of the task connection with three entries.
std::string taskRecord(bool gain, int result) {
    // Both structures start zeroed, so fields not assigned below are zero. The entries pointer
    // selects the array of the one that will be returned, which lets one loop fill either.
    tagHALL_TASK_GAIN claim{};
    tagHALL_TASK_INFO list{};
    tagTASK_ENTRY* entries = gain ? claim.tasks : list.tasks;
    // For i = 2 this gives the entry {3, 2, 0, 300, 3}: ids count from 1, the second field from 0,
    // and the fourth rises in steps of 100.
    for (int i = 0; i < 3; ++i) entries[i] = tagTASK_ENTRY{i + 1, i, 0, 100 * (i + 1), 3};
    if (gain) {
        claim.nUserID = 4711;
        claim.nTaskCount = 3;
        claim.nTaskID = 1;
        claim.nResult = result;
        // The raw bytes of the structure are the message, so its layout in this build decides the
        // seed's layout. The explicit length keeps the zero bytes inside.
        return std::string(reinterpret_cast<const char*>(&claim), sizeof claim);
    }
    list.nUserID = 4711;
    list.nTaskCount = 3;
    return std::string(reinterpret_cast<const char*>(&list), sizeof list);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    using fuzzsupport::seed;
    // Serves three seeds: the period reply with and without the after-login flag, and the stored
    // record of the receive seed. Its two days are opposites, one rewarded and not checked, the
    // other checked and not rewarded.
    const std::string period =
        "{\"Status\":1,\"Message\":\"ok\",\"TotalJoinNum\":2,\"Reward\":[{\"ContinueJoinNum\":1,\"IsCheck\":false,"
        "\"IsRewarded\":true,\"ItemCode\":\"S\",\"SilverNum\":100,\"Type\":1},{\"ContinueJoinNum\":2,\"IsCheck\":true,"
        "\"IsRewarded\":false,\"ItemCode\":\"S\",\"SilverNum\":200,\"Type\":6}]}";
    // The seeds are plain text or structures filled here, so they can be written before World
    // exists. The receive seed sets flag 4 and therefore needs the length prefix, low byte first:
    // the record is 247 bytes long, which gives f7 00, and the reply follows it.
    fuzzsupport::writeSeeds(
        argc, argv,
        {seed(kPresentCount, 0,
              "{\"Count\":3,\"status\":true,\"floorRewardCount\":\"7\",\"floorRewardUserCount\":\"3\"}"),
         seed(kWelfareConfig, 0,
              "{\"Status\":1,\"Limit\":{\"DailyLimitNum\":3,\"UpperLimit\":1000,\"LowerLimit\":500,"
              "\"UserDailyLimitNum\":1,\"StartDate\":1700000000000,\"EndData\":1800000000000}}"),
         seed(kWelfareConfig, 0,
              "{\"Status\":0,\"Limit\":{\"DailyLimitNum\":3,\"UpperLimit\":1000,\"LowerLimit\":500}}"),
         seed(kApplyWelfare, 0, "{\"status\":1}"), seed(kApplyWelfare, 0, "{\"status\":-1}"),
         seed(kPromotion, 0, "true"), seed(kPromotion, 0, "false"),
         seed(kAnnouncement, 0, "{\"result_code\":1,\"result_msg\":\"news of the day\"}"),
         seed(kPayActivity, 0, "{\"HasAward\":true}"),
         seed(kFeedbackSubmit, 0, "{\"is_success\": true, \"message\": \"ok\"}"),
         seed(kFeedbackList, 0,
              "{\"is_success\": true, \"message\": \"\", \"data\": [{\"id\":1,\"type\":0,\"content\":\"question\","
              "\"create_time\":\"2014-05-06 07:08:09\"},{\"id\":2,\"type\":1,\"content\":\"answer\","
              "\"create_time\":\"2014-05-06 08:08:09\"}]}"),
         seed(kFeedbackState, 0, "{\"is_success\":true,\"data\":2,\"message\":\"\"}"), seed(kCheckInPeriod, 0, period),
         seed(kCheckInPeriod, 2, period),
         seed(kCheckInReceive, 4,
              std::string(1, static_cast<char>(period.size() & 0xff)) +
                  std::string(1, static_cast<char>(period.size() >> 8)) + period +
                  "{\"Status\":1,\"Message\":\"ok\",\"SilverNum\":200}"),
         seed(kVersionCheck, 0,
              "{\"State\":1,\"UpdateWay\":1,\"Overlook\":true,\"Version\":\"2.0.0\",\"Description\":\"new\"}"),
         seed(kSplash, 0,
              "{\"id\":3,\"delay\":4,\"name\":\"n\",\"startTime\":0,\"endTime\":2000000000,\"link\":"
              "\"http://127.0.0.1:9/pic.png\",\"sign\":\"0123456789abcdef0123456789abcdef\"}"),
         seed(kTaskInfo, 0, taskRecord(false, 0)), seed(kTaskGain, 0, taskRecord(true, 1))});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built on the first input and kept, because the singletons it prepares are shared by the
    // whole process.
    static World* world = new World();
    (void)world;
    if (size < 2) return 0;
    fuzzsupport::Input in(data, size);
    const int kind = in.byte() % kKinds;
    const std::uint8_t flags = in.byte();
    // With bit 2 clear the first body takes everything that is left, and the second is empty.
    const std::string first = (flags & 4) ? in.piece() : in.rest();
    const std::string second = in.rest();

    eng::Director* director = eng::Director::getInstance();
    eng::Scene* scene = RoomScene::scene(false);
    if (!scene || scene->getChildren().empty()) return 0;
    // Only the first input finds no running scene and has to start one; later inputs replace the
    // lobby of the input before.
    if (director->getRunningScene()) director->replaceScene(scene);
    else director->runWithScene(scene);
    // Gives the scene change a frame to take effect, since the feedback and task cases add their
    // screens to whatever scene is running.
    director->mainLoop();
    auto* lobby = dynamic_cast<RoomScene*>(scene->getChildren().front());
    if (lobby) {
        // Requests that the lobby made while opening are settled first, so that their answers do
        // not mix with the reply under test.
        fuzzsupport::settleRequests();
        if (kind == kCheckInReceive) {
            // The arguments are crossed on purpose: the first body is the stored record and the
            // second is the reply.
            handle(lobby, kind, flags, second, first);
        } else {
            handle(lobby, kind, flags, first, "");
            // The second reply meets the state that the first one left in the same lobby. Both
            // share the flags, so they succeed or fail together.
            if (flags & 4) handle(lobby, kind, flags, second, "");
        }
        // What the replies started runs for a moment.
        director->mainLoop(0.5f);
        director->mainLoop(0.5f);
    }
    fuzzsupport::settleRequests();
    Splash::purge();
    // Nothing stored by one input is read by the next.
    CheckIn& checkIn = HallCore::sharedHallCore()->getCheckIn();
    // The check-in object belongs to the shared hall core and outlives the lobby, so both its
    // stored record and the information it holds in memory have to go.
    checkIn.RemoveCurrentRecord();
    checkIn.CleanCheckInInfo();
    // The settings are dropped from memory as well as from disk; deleting the file alone would
    // leave the loaded values in use.
    eng::UserDefault::purge();
    eng::FileUtils* files = eng::FileUtils::getInstance();
    for (const char* name : {eng::UserDefault::fileName(), Splash::kDescriptionFile})
        files->removeFile(files->getWritablePath() + name);
    fuzzsupport::endInput();
    return 0;
}
