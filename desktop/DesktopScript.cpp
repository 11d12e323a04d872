/*
 * Parses a line-based input script into commands and plays them into the engine between frames.
 * Parsing checks counts and ranges, so the runner indexes a command's numbers without testing them
 * again. beforeFrame drives the rest: it first carries on a drag, an awaited node or a wait, and
 * only then runs further commands until one takes time. Touches go to the touch dispatcher in
 * design points, and the tree, screenshot and node search work on the running scene.
 */
#include "desktop/DesktopScript.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>
#include <typeinfo>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Node.h"
#include "engine/TouchDispatcher.h"
#include "engine/gl/RenderTexture.h"
#include "engine/ui/EditBox.h"

namespace desktop {

namespace {

constexpr int kScriptTouchId = 1;
constexpr int kDefaultDragFrames = 10;
constexpr double kLongestWait = 24 * 3600;
constexpr double kDefaultUntil = 60;

std::string trimmed(const std::string& s) {
    // Trimming \r too lets scripts with Windows line ends parse, since getline leaves it on the
    // line.
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// Gives the dynamic type's name with its namespace, as in eng::Label, and this is the form an
// until must use for a class. The node must not be null, because typeid would throw. The demangled
// buffer comes from malloc, hence std::free as its deleter.
std::string className(const eng::Node* node) {
    const char* mangled = typeid(*node).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : mangled;
}

eng::Director* director() { return eng::Director::getInstance(); }

}  // namespace

bool parseNumber(const std::string& word, double& out) {
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    // An empty word needs its own test, as strtod leaves end on the terminator there too. The end
    // test refuses 12abc, and isfinite refuses nan, inf and overflow such as 1e999; out is then
    // left unchanged.
    if (word.empty() || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool parseScriptLine(const std::string& raw, int lineNumber, ScriptCommand& out, bool& isCommand, std::string& error) {
    const std::string line = trimmed(raw);
    isCommand = !(line.empty() || line[0] == '#');
    if (!isCommand) return true;
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    out = ScriptCommand();
    out.line = lineNumber;
    auto fail = [&](const std::string& why) {
        error = "script line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    // Consumes every word left on the line, so one that is no number fails the command instead of
    // being ignored.
    auto numbers = [&](std::size_t least, std::size_t most) {
        std::string word;
        while (words >> word) {
            double v = 0;
            if (!parseNumber(word, v) || std::fabs(v) > 1e9) return false;
            out.numbers.push_back(static_cast<float>(v));
        }
        return out.numbers.size() >= least && out.numbers.size() <= most;
    };
    // Takes the remainder of the line with its inner spaces kept; it is empty when nothing follows
    // the verb.
    auto rest = [&] {
        std::string text;
        std::getline(words, text);
        return trimmed(text);
    };

    if (verb == "tap") {
        out.kind = ScriptCommand::Kind::Tap;
        if (!numbers(2, 2)) return fail("tap takes X Y");
    } else if (verb == "drag") {
        out.kind = ScriptCommand::Kind::Drag;
        if (!numbers(4, 5)) return fail("drag takes X1 Y1 X2 Y2 [FRAMES]");
        // The lower bound keeps stepDrag from dividing by zero. A fraction is cut off there, so
        // 2.7 gives 2 frames.
        if (out.numbers.size() == 5 && (out.numbers[4] < 1 || out.numbers[4] > 10000))
            return fail("drag frames must be 1 to 10000");
    } else if (verb == "key") {
        out.kind = ScriptCommand::Kind::Key;
        out.text = rest();
        if (out.text != "back" && out.text != "menu") return fail("key takes back or menu");
    } else if (verb == "type") {
        out.kind = ScriptCommand::Kind::Type;
        out.text = rest();
    } else if (verb == "wait") {
        out.kind = ScriptCommand::Kind::Wait;
        if (!numbers(1, 1) || out.numbers[0] < 0 || out.numbers[0] > kLongestWait)
            return fail("wait takes SECONDS (0 to one day)");
    } else if (verb == "until") {
        out.kind = ScriptCommand::Kind::Until;
        // NAME ends at the first blank, and a word after it is read as SECONDS.
        words >> out.text;
        if (out.text.empty() || !numbers(0, 1) ||
            (!out.numbers.empty() && (out.numbers[0] < 0 || out.numbers[0] > kLongestWait)))
            return fail("until takes NAME [SECONDS] (0 to one day)");
        // Filling in the default here lets run read numbers[0] for each until.
        if (out.numbers.empty()) out.numbers.push_back(static_cast<float>(kDefaultUntil));
    } else if (verb == "shot") {
        out.kind = ScriptCommand::Kind::Shot;
        out.text = rest();
        if (out.text.empty()) return fail("shot takes FILE.png");
    } else if (verb == "tree") {
        out.kind = ScriptCommand::Kind::Tree;
        if (!rest().empty()) return fail("tree takes nothing");
    } else if (verb == "quit") {
        out.kind = ScriptCommand::Kind::Quit;
        if (!rest().empty()) return fail("quit takes nothing");
    } else {
        return fail("unknown command \"" + verb + "\"");
    }
    return true;
}

bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines count too, so messages match the line numbers of the script
        // file.
        ++number;
        ScriptCommand command;
        bool isCommand = false;
        if (!parseScriptLine(line, number, command, isCommand, error)) return false;
        if (isCommand) out.push_back(std::move(command));
    }
    return true;
}

void ScriptRunner::startWait(double seconds) {
    // In engine time waitFrames_ is a marker, not a count. It starts at 2 because one countdown
    // follows in the same beforeFrame call: the 1 left over keeps the wait alive until the next
    // call compares the clock, where a 1 would drop to 0 and end it at once.
    if (engineTimeWaits_) {
        waitUntil_ = director()->getTotalTime() + seconds;
        // Counted down once before the next frame, then set from the time.
        waitFrames_ = seconds > 0 ? 2 : 0;
        return;
    }
    // Rounded up, so that any positive wait takes at least one frame: with an interval of 1/60,
    // 0.51 seconds is 30.6 and becomes 31 frames.
    waitFrames_ = static_cast<long>(std::ceil(seconds / director()->getAnimationInterval()));
}

bool ScriptRunner::beforeFrame() {
    if (quit_) return false;
    // (A hair's allowance for the sum of the frames' steps.)
    if (engineTimeWaits_ && waitFrames_ > 0) waitFrames_ = director()->getTotalTime() + 1e-9 >= waitUntil_ ? 0 : 2;
    // A drag takes the whole call, even the one that ends it; the next command runs a frame later.
    if (dragging_) {
        stepDrag();
        return true;
    }
    // While the node is missing, awaitedShown has already counted this frame, hence the return
    // before the countdown below. Once it has come or the time is up, waitFrames_ is 0 and the
    // following commands run in this same call.
    if (awaited_ && !awaitedShown()) return true;
    if (waitFrames_ > 0) {
        --waitFrames_;
        return true;
    }
    while (next_ < commands_.size() && !quit_ && !dragging_ && waitFrames_ == 0 && !awaited_) {
        run(commands_[next_++]);
        // A node already on the screen costs no frame. This first look also counts the coming
        // frame when the node is missing.
        if (awaited_ && awaitedShown()) continue;
    }
    // Counts the frame about to run for a plain wait. A wait of 3 frames leaves 2 here, the next
    // two calls bring it to 0, and the call after those runs the next command.
    if (!awaited_ && waitFrames_ > 0) --waitFrames_;
    return !quit_;
}

// Looks before it counts, so a limit of 3 fixed frames gives four looks, after 0, 1, 2 and 3
// frames. True means the wait is over, whether the node came or not: a timeout marks the run
// failed, but the script goes on.
bool ScriptRunner::awaitedShown() {
    if (showsNode(director()->getRunningScene(), awaited_->text)) {
        awaited_ = nullptr;
        waitFrames_ = 0;
        return true;
    }
    if (waitFrames_ > 0) {
        --waitFrames_;
        return false;
    }
    log_ << "huzi: script line " << awaited_->line << ": " << awaited_->text << " did not come\n";
    failed_ = true;
    awaited_ = nullptr;
    return true;
}

void ScriptRunner::run(const ScriptCommand& c) {
    if (verbose_) log_ << "huzi: script line " << c.line << "\n";
    eng::TouchDispatcher* touches = director()->getTouchDispatcher();
    switch (c.kind) {
    case ScriptCommand::Kind::Tap: {
        const eng::Point p(c.numbers[0], c.numbers[1]);
        // Both halves of the tap happen in one call, with no frame between them.
        touches->touchBegan(kScriptTouchId, p);
        touches->touchEnded(kScriptTouchId, p);
        break;
    }
    case ScriptCommand::Kind::Drag:
        // Only the touch down happens now; the first move comes with the next beforeFrame, after a
        // frame has run.
        drag_ = c;
        dragStep_ = 0;
        dragging_ = true;
        touches->touchBegan(kScriptTouchId, eng::Point(c.numbers[0], c.numbers[1]));
        break;
    case ScriptCommand::Kind::Key:
        if (c.text == "back") director()->getKeypadDispatcher()->dispatchBackClicked();
        else director()->getKeypadDispatcher()->dispatchMenuClicked();
        break;
    case ScriptCommand::Kind::Type:
        if (eng::EditBox* box = eng::EditBox::getEditingBox()) {
            // Hands over the script's text as the whole content, unlike typing in the window,
            // which appends. With no box being edited the line is logged, but the run does not
            // count as failed.
            box->enterText(c.text);
            box->pressReturn();
        } else {
            log_ << "huzi: script line " << c.line << ": no text box is being edited\n";
        }
        break;
    case ScriptCommand::Kind::Wait: startWait(c.numbers[0]); break;
    case ScriptCommand::Kind::Until:
        // Points into commands_, which must therefore not grow or shrink while an until waits.
        awaited_ = &c;
        startWait(c.numbers[0]);
        break;
    case ScriptCommand::Kind::Shot: {
        std::string error;
        if (!saveScreenshot(c.text, error)) {
            log_ << "huzi: script line " << c.line << ": shot " << c.text << ": " << error << "\n";
            failed_ = true;
        }
        break;
    }
    case ScriptCommand::Kind::Tree:
        if (eng::Scene* scene = director()->getRunningScene()) printNodeTree(scene, out_);
        else out_ << "(no scene)\n";
        // Without the flush, a tree sent to a pipe or file could stay buffered while the program
        // runs on.
        out_.flush();
        break;
    case ScriptCommand::Kind::Quit: quit_ = true; break;
    }
}

void ScriptRunner::stepDrag() {
    const int frames = drag_.numbers.size() == 5 ? static_cast<int>(drag_.numbers[4]) : kDefaultDragFrames;
    ++dragStep_;
    // Position follows from the step number, so no rounding builds up. Dragging from x 100 to 300
    // in 4 frames moves to 150, 200, 250 and 300, and the touch ends at that last point.
    const float t = static_cast<float>(dragStep_) / static_cast<float>(frames);
    const eng::Point p(drag_.numbers[0] + (drag_.numbers[2] - drag_.numbers[0]) * t,
                       drag_.numbers[1] + (drag_.numbers[3] - drag_.numbers[1]) * t);
    eng::TouchDispatcher* touches = director()->getTouchDispatcher();
    touches->touchMoved(kScriptTouchId, p);
    if (dragStep_ >= frames) {
        touches->touchEnded(kScriptTouchId, p);
        dragging_ = false;
    }
}

bool showsNode(eng::Node* node, const std::string& name) {
    // A hidden node rules out everything below it. A null scene counts as not shown, so an until
    // may wait before any scene runs.
    if (!node || !node->isVisible()) return false;
    if (className(node) == name) return true;
    if (auto* label = dynamic_cast<eng::Label*>(node); label && label->getString() == name) return true;
    for (eng::Node* child : node->getChildren())
        if (showsNode(child, name)) return true;
    return false;
}

// Hidden nodes are printed and marked, and their children follow, unlike in showsNode, which skips
// them.
void printNodeTree(eng::Node* node, std::ostream& out, int depth) {
    if (!node) return;
    const eng::Point& p = node->getPosition();
    const eng::Size& s = node->getContentSize();
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << className(node) << " tag=" << node->getTag()
        << " z=" << node->getZOrder() << " pos=(" << p.x << ", " << p.y << ") size=" << s.width << "x" << s.height;
    if (!node->isVisible()) out << " hidden";
    if (auto* label = dynamic_cast<eng::Label*>(node)) out << " text=\"" << label->getString() << "\"";
    out << "\n";
    for (eng::Node* child : node->getChildren()) printNodeTree(child, out, depth + 1);
}

bool saveScreenshot(const std::string& path, std::string& error) {
    eng::Scene* scene = director()->getRunningScene();
    if (!scene) {
        error = "no scene is running";
        return false;
    }
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(path, ec).string();
    if (ec) {
        error = "bad file name";
        return false;
    }
    // A FIFO, a device or a symbolic link of that name is not replaced.
    const std::filesystem::file_status status = std::filesystem::symlink_status(absolute, ec);
    // symlink_status reports on a link itself, so a link to a regular file is refused as well. A
    // name not yet in use passes.
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        error = "it exists and is not a regular file; not replaced";
        return false;
    }
    eng::RenderTexture* picture = eng::RenderTexture::createForScreen();
    if (!picture) {
        error = "the screen is too large for a picture";
        return false;
    }
    // Draws the scene again into an off-screen picture over opaque black; end has to come before
    // the picture is saved.
    picture->beginWithClear(0, 0, 0, 1);
    picture->visitNode(scene);
    picture->end();
    if (!picture->saveToFile(absolute)) {
        error = "cannot be written";
        return false;
    }
    return true;
}

}  // namespace desktop
