/*
 * Keeps the newest Application as the one getInstance() returns and passes launch and background
 * changes on to its virtual handlers, using flags to drop repeated calls.
 */
#include "engine/Application.h"

#include "engine/Log.h"

namespace eng {

namespace {
Application* g_application = nullptr;
}

Application::Application() {
    if (g_application) log("a second application was created; the newest one is used");
    g_application = this;
}

Application::~Application() {
    // An older application destroyed later must not clear the newer one's pointer.
    if (g_application == this) g_application = nullptr;
}

Application* Application::getInstance() { return g_application; }

int Application::run() {
    if (launched_) return 1;
    launched_ = true;
    return applicationDidFinishLaunching() ? 0 : 1;
}

void Application::enterBackground() {
    if (inBackground_) return;
    inBackground_ = true;
    applicationDidEnterBackground();
}

void Application::enterForeground() {
    if (!inBackground_) return;
    inBackground_ = false;
    applicationWillEnterForeground();
}

}  // namespace eng
