// What the desktop's mouse and keyboard do to the engine, as a phone's
// screen and keys would: the left mouse button is one finger (positions in
// frame pixels, origin at the top left), Esc is the back key, and typed
// text, Backspace and Return go to the text box being edited. Main thread.
#pragma once

#include <iosfwd>
#include <string>

namespace desktop {

class DesktopInput {
public:
    // trace (when given) hears one line per input handed to the engine.
    explicit DesktopInput(std::ostream* trace = nullptr) : trace_(trace) {}

    void mouseDown(float x, float y);
    // Moves the finger while the button is down; nothing otherwise.
    void mouseMove(float x, float y);
    void mouseUp(float x, float y);
    // The phone's back key: with the keyboard up (a text box being edited)
    // it closes the keyboard, otherwise the scene hears it.
    void backKey();
    void menuKey();
    // Typed text (UTF-8) appended to the text box being edited.
    void text(const std::string& typed);
    // Removes the last character of the text box being edited.
    void backspace();
    // Ends editing with the return key.
    void returnKey();

    bool isPressed() const { return pressed_; }

private:
    void say(const std::string& line);

    std::ostream* trace_;
    bool pressed_ = false;
};

}  // namespace desktop
