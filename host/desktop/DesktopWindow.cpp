/*
 * Shows the program's frames in an SDL window and passes the user's input on. open() builds the
 * window, its renderer and one streaming texture; after that pollEvents() forwards events to
 * DesktopInput and present() copies a finished picture to the screen. Window, texture and picture
 * share one fixed size.
 */
#include "host/desktop/DesktopWindow.h"

#include <SDL.h>

#include <cstdlib>

#include "engine/gl/Image.h"
#include "host/desktop/DesktopInput.h"

namespace desktop {

// Exists only once SDL's video part has been started, because its destructor shuts that down
// again.
struct DesktopWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;

    // Releases in reverse order of creation, as the texture depends on the renderer and the
    // renderer on the window. The null checks allow for an open() that failed halfway.
    ~Impl() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
    }
};

bool DesktopWindow::displayPresent() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        // Either variable is enough; one set to an empty string counts as missing.
        if (value && *value) return true;
    }
    return false;
}

std::unique_ptr<DesktopWindow> DesktopWindow::open(int width, int height, std::string& error) {
    // The program's own SIGINT and SIGTERM handling stays in place.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The hint has to be set before this call to take effect. On failure there is no Impl yet, so
    // SDL_Quit() is called by hand.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->width = width;
    impl->height = height;
    impl->window = SDL_CreateWindow("huzi", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    // The frames are drawn in software; the renderer only copies each one
    // to the window.
    if (impl->window) impl->renderer = SDL_CreateRenderer(impl->window, -1, 0);
    if (impl->renderer)
        impl->texture =
            SDL_CreateTexture(impl->renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, width, height);
    // One test covers all three steps, since a missing window or renderer leaves the texture null.
    // The message is copied before impl is destroyed and SDL shut down.
    if (!impl->texture) {
        error = SDL_GetError();
        return nullptr;
    }
    // Pixels replace what was there, whatever their alpha.
    SDL_SetTextureBlendMode(impl->texture, SDL_BLENDMODE_NONE);
    SDL_StartTextInput();
    return std::unique_ptr<DesktopWindow>(new DesktopWindow(std::move(impl)));
}

DesktopWindow::DesktopWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defined here, where Impl is complete, as unique_ptr needs to delete it.
DesktopWindow::~DesktopWindow() = default;

// Empties the whole queue even after a quit event, then returns false if there was one.
bool DesktopWindow::pollEvents(DesktopInput& input) {
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: open = false; break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT)
                input.mouseDown(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            break;
        case SDL_MOUSEMOTION: input.mouseMove(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)); break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT)
                input.mouseUp(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            break;
        case SDL_KEYDOWN:
            // Only control keys are handled here; typed characters arrive as SDL_TEXTINPUT,
            // already composed to UTF-8.
            switch (e.key.keysym.sym) {
            case SDLK_ESCAPE:
            case SDLK_AC_BACK: input.backKey(); break;
            case SDLK_MENU:
            case SDLK_APPLICATION: input.menuKey(); break;
            case SDLK_BACKSPACE: input.backspace(); break;
            case SDLK_RETURN:
            case SDLK_KP_ENTER: input.returnKey(); break;
            default: break;
            }
            break;
        case SDL_TEXTINPUT: input.text(e.text.text); break;
        default: break;
        }
    }
    return open;
}

void DesktopWindow::present(const eng::Image& picture) {
    // A picture of another size is skipped, as the copy below reads rows of width * 4 bytes, 5120
    // for a width of 1280.
    if (picture.width() != impl_->width || picture.height() != impl_->height) return;
    SDL_UpdateTexture(impl_->texture, nullptr, picture.pixels().data(), impl_->width * 4);
    SDL_RenderCopy(impl_->renderer, impl_->texture, nullptr, nullptr);
    SDL_RenderPresent(impl_->renderer);
}

}  // namespace desktop
