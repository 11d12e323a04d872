// The desktop host's input script: one command a line, run between frames
// (the first ones after the first frame).
//
//   tap X Y                   a touch down and up at a design point
//   drag X1 Y1 X2 Y2 [FRAMES] a touch moved from one point to the other over
//                             that many frames (default 10)
//   key back                  the device's back key (also: key menu)
//   type TEXT                 the keyboard's text for the box being edited,
//                             then the return key
//   wait SECONDS              lets that much engine time pass
//   until NAME [SECONDS]      lets time pass until a shown node of that
//                             class, or a shown label of that text, is on
//                             the screen (at most SECONDS, default 60; the
//                             script fails when it does not come)
//   shot FILE.png             a picture of the screen
//   tree                      prints the running scene's node tree
//   quit                      ends the program
//
// Empty lines and lines starting with '#' are skipped. Points are in design
// units (1280 x 720, origin at the bottom left), as the tree prints them.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace eng {
class Node;
}

namespace desktop {

struct ScriptCommand {
    enum class Kind { Tap, Drag, Key, Type, Wait, Until, Shot, Tree, Quit };
    Kind kind = Kind::Quit;
    std::vector<float> numbers;
    std::string text;
    int line = 0;
};

// A whole finite decimal number; false for anything else.
bool parseNumber(const std::string& word, double& out);

// Parses a whole script; false with a message naming the line on the first
// bad command.
bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error);
bool parseScriptLine(const std::string& line, int lineNumber, ScriptCommand& out, bool& isCommand, std::string& error);

// Runs a script one frame at a time.
class ScriptRunner {
public:
    explicit ScriptRunner(std::vector<ScriptCommand> commands, std::ostream& out, std::ostream& log, bool verbose)
        : commands_(std::move(commands)), out_(out), log_(log), verbose_(verbose) {}

    // Runs the commands due before the next frame (called after each
    // frame): everything up to the next command that takes time. Returns
    // false once quit was run.
    bool beforeFrame();
    // On: wait and until count the engine time that passes (the frames of
    // a window step by the wall clock); off: the director's fixed frames.
    void setEngineTimeWaits(bool on) { engineTimeWaits_ = on; }
    bool finished() const { return next_ >= commands_.size() && waitFrames_ == 0 && !dragging_ && awaited_ == nullptr; }
    bool failed() const { return failed_; }

private:
    void run(const ScriptCommand& c);
    void stepDrag();
    // Whether the awaited node is on the screen; fails the script when the
    // time is up.
    bool awaitedShown();
    // Starts a wait of that many seconds.
    void startWait(double seconds);

    std::vector<ScriptCommand> commands_;
    std::size_t next_ = 0;
    // Frames still to wait; waiting in engine time, 1 or more until the
    // director's total time reaches waitUntil_.
    long waitFrames_ = 0;
    bool engineTimeWaits_ = false;
    double waitUntil_ = 0;
    const ScriptCommand* awaited_ = nullptr;  // an until command that waits
    bool dragging_ = false;
    ScriptCommand drag_;
    int dragStep_ = 0;
    bool quit_ = false;
    bool failed_ = false;
    std::ostream& out_;
    std::ostream& log_;
    bool verbose_;
};

// Whether a shown node below node (itself included) is of that class or a
// label of that text.
bool showsNode(eng::Node* node, const std::string& name);

// The node tree with class names, tags, z orders, positions, sizes and label
// texts, two spaces of indent a level.
void printNodeTree(eng::Node* node, std::ostream& out, int depth = 0);
// A PNG of the screen as the frame shows the running scene; false with a
// message when there is no scene, the name is taken by something other
// than a regular file, or the file cannot be written.
bool saveScreenshot(const std::string& path, std::string& error);

}  // namespace desktop
