// The application delegate: the program's entry into the engine. The host
// creates one (a subclass), runs it once, and reports going to the
// background and coming back.
#pragma once

namespace eng {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one live application, or null.
    static Application* getInstance();

    // Sets up the screen and runs the first scene; false stops the program.
    virtual bool applicationDidFinishLaunching() { return true; }
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    // Calls the launch handler once; returns 0 on success, 1 when it
    // failed (or had already run).
    int run();
    bool isLaunched() const { return launched_; }
    // Host notifications; each is passed on once per change of state.
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return inBackground_; }

private:
    bool launched_ = false;
    bool inBackground_ = false;
};

}  // namespace eng
