/*
 * Turns window events into engine input along two paths. Mouse positions go to the GL view as a
 * single finger, while text and return go to the text box being edited; back and menu can reach
 * the keypad dispatcher. The pressed flag ties the mouse calls together: a move or release counts
 * only after a press. The edited box is looked up afresh for each event, so no pointer to it is
 * kept between events.
 */
#include "desktop/DesktopInput.h"

#include <ostream>
#include <sstream>

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/ui/EditBox.h"

namespace desktop {

namespace {

// The mouse is its own finger, apart from the script's.
constexpr int kMouseTouchId = 0;

// Serves the trace only: the touch handlers get the frame pixels unconverted.
std::string at(float x, float y) {
    const eng::Point p = eng::GLView::getInstance()->convertFrameToDesign(x, y);
    std::ostringstream out;
    out << "(" << p.x << ", " << p.y << ")";
    return out.str();
}

// The text without its last UTF-8 character.
std::string withoutLastCharacter(const std::string& s) {
    if (s.empty()) return s;
    // Steps back over continuation bytes to the lead byte, so a whole character goes: with "a" and
    // the bytes E4 BD A0, end moves from 3 to 1 and "a" is left.
    std::size_t end = s.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    return s.substr(0, end);
}

// What the box shows (a password masked), never its text as such.
std::string shown(const eng::EditBox* box) {
    return "text box shows \"" + (box->isShowingPlaceholder() ? std::string() : box->getDisplayedText()) + "\"";
}

}  // namespace

void DesktopInput::say(const std::string& line) {
    if (trace_) *trace_ << "huzi: input " << line << "\n";
}

void DesktopInput::mouseDown(float x, float y) {
    // A repeated press is dropped, so the touch id never begins twice without an end between.
    if (pressed_) return;
    pressed_ = true;
    say("touch began at " + at(x, y));
    eng::GLView::getInstance()->handleTouchBegin(kMouseTouchId, x, y);
}

void DesktopInput::mouseMove(float x, float y) {
    if (!pressed_) return;
    eng::GLView::getInstance()->handleTouchMove(kMouseTouchId, x, y);
}

void DesktopInput::mouseUp(float x, float y) {
    if (!pressed_) return;
    pressed_ = false;
    say("touch ended at " + at(x, y));
    eng::GLView::getInstance()->handleTouchEnd(kMouseTouchId, x, y);
}

void DesktopInput::backKey() {
    if (eng::EditBox* box = eng::EditBox::getEditingBox()) {
        say("back key closes the keyboard");
        box->endEditing();
        return;
    }
    say("back key");
    eng::Director::getInstance()->getKeypadDispatcher()->dispatchBackClicked();
}

void DesktopInput::menuKey() {
    say("menu key");
    eng::Director::getInstance()->getKeypadDispatcher()->dispatchMenuClicked();
}

void DesktopInput::text(const std::string& typed) {
    eng::EditBox* box = eng::EditBox::getEditingBox();
    if (!box) {
        say("text of " + std::to_string(typed.size()) + " bytes, but no text box is being edited");
        return;
    }
    // enterText takes the whole new content, so the old text has to be passed along with the typed
    // part.
    box->enterText(std::string(box->getText()) + typed);
    say(shown(box));
}

void DesktopInput::backspace() {
    eng::EditBox* box = eng::EditBox::getEditingBox();
    if (!box) return;
    box->enterText(withoutLastCharacter(box->getText()));
    say(shown(box));
}

void DesktopInput::returnKey() {
    eng::EditBox* box = eng::EditBox::getEditingBox();
    if (!box) return;
    say("return key");
    box->pressReturn();
}

}  // namespace desktop
