/*
 * Follows two host events from the entry points, through the activity's queue, to observers in the
 * notification center. The events are raised on a second thread, and nothing may be heard until
 * the main loop runs.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/JniUtils.h"
#include "engine/Director.h"
#include "engine/NotificationCenter.h"
#include "host/HostEntryPoints.h"

namespace {

// The host raises its events on a thread of its own; observers hear them on
// the main thread at the next frame.
TEST(HostEvents, BatteryAndPatchEventsReachObserversOnTheMainThread) {
    auto* center = eng::NotificationCenter::getInstance();
    auto* owner = new eng::Ref;
    std::vector<std::string> heard;
    std::thread::id heardOn;
    center->addObserver(
        owner,
        [&](void*) {
            heard.push_back("battery");
            heardOn = std::this_thread::get_id();
        },
        "HallUtils_Battery");
    // Starts at -1 because the event delivers 0, so a callback that did not run cannot pass for
    // success.
    int patchCode = -1;
    std::string patchMessage;
    center->addObserver(
        owner,
        [&](void* obj) {
            // The observer gets an untyped pointer, so this cast must match the type that the
            // patch event posts.
            auto* info = static_cast<PatchResultInfo*>(obj);
            patchCode = info->code;
            patchMessage = info->message;
        },
        "HallUtils_Patch");

    eng::HostActivity::getInstance()->clearEvents();
    std::thread host([] {
        eng::hostevents::batteryChange(80, 1);
        eng::hostevents::patchFinished(0, "patched");
    });
    host.join();
    EXPECT_TRUE(heard.empty());
    eng::Director::getInstance()->mainLoop();
    EXPECT_EQ(heard, std::vector<std::string>{"battery"});
    EXPECT_EQ(heardOn, std::this_thread::get_id());
    EXPECT_EQ(patchCode, 0);
    EXPECT_EQ(patchMessage, "patched");
    EXPECT_EQ(eng::HostActivity::getInstance()->raisedEvents(),
              (std::vector<std::string>{"CommonActivity.batteryChangeNotify", "CommonActivity.onPatchFinishedNotify"}));
    // The callbacks capture locals by reference, so they must be removed before this function
    // returns.
    center->removeAllObservers(owner);
    owner->release();
}

}  // namespace
