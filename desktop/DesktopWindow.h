// The desktop host's window (SDL2): shows each frame's picture at one
// pixel per frame pixel and hands the mouse and keyboard to DesktopInput.
#pragma once

#include <memory>
#include <string>

namespace eng {
class Image;
}

namespace desktop {

class DesktopInput;

class DesktopWindow {
public:
    // Whether the environment names a display to open a window on.
    static bool displayPresent();
    // A window of width x height pixels; null with a message when none
    // can be opened.
    static std::unique_ptr<DesktopWindow> open(int width, int height, std::string& error);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Hands every pending event to the input; false once the window was
    // closed.
    bool pollEvents(DesktopInput& input);
    // Shows a picture of the window's size (RGBA, rows top to bottom).
    void present(const eng::Image& picture);

private:
    struct Impl;
    explicit DesktopWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace desktop
