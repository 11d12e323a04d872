#include "desktop/DesktopWindow.h"

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "desktop/DesktopInput.h"
#include "engine/gl/Image.h"

namespace desktop {

struct DesktopWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    // The texture holds the window surface's own pixel order, so that
    // copying it to the window converts nothing; swapRedBlue: that order is
    // the picture's with red and blue swapped.
    bool swapRedBlue = false;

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
        if (value && *value) return true;
    }
    return false;
}

std::unique_ptr<DesktopWindow> DesktopWindow::open(int width, int height, std::string& error) {
    // The program's own SIGINT and SIGTERM handling stays in place.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->width = width;
    impl->height = height;
    // The frames are drawn in software; the renderer only copies each one
    // to the window, itself in software onto the window's own surface: a
    // GL driver (in software too where there is no GPU, as under a virtual
    // X server) would add its own copies, threads and much memory.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    impl->window = SDL_CreateWindow("huzi", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    if (impl->window) impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
    if (impl->renderer) {
        // The window's order when it is one of the two 32-bit orders of
        // red, green and blue; else the picture's own.
        const Uint32 windowFormat = SDL_GetWindowPixelFormat(impl->window);
        Uint32 format = SDL_PIXELFORMAT_RGBA32;
        if (SDL_BYTEORDER != SDL_LIL_ENDIAN) {
            // (The swap below is of little-endian words.)
        } else if (windowFormat == SDL_PIXELFORMAT_XRGB8888 || windowFormat == SDL_PIXELFORMAT_ARGB8888) {
            format = windowFormat;
            impl->swapRedBlue = true;
        } else if (windowFormat == SDL_PIXELFORMAT_XBGR8888 || windowFormat == SDL_PIXELFORMAT_ABGR8888) {
            format = windowFormat;
        }
        impl->texture = SDL_CreateTexture(impl->renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
    }
    if (!impl->texture) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_SetTextureBlendMode(impl->texture, SDL_BLENDMODE_NONE);
    SDL_StartTextInput();
    return std::unique_ptr<DesktopWindow>(new DesktopWindow(std::move(impl)));
}

DesktopWindow::DesktopWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

DesktopWindow::~DesktopWindow() = default;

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

namespace {

// Pixels of four bytes from the picture into the texture, red and blue
// swapped on the way when asked; every alpha is taken as opaque.
void copyRow(uint8_t* to, const eng::Pixel* from, int width, bool swapRedBlue) {
    if (!swapRedBlue) {
        std::memcpy(to, from, static_cast<std::size_t>(width) * 4);
        return;
    }
    int x = 0;
#if defined(__SSE2__)
    // Four at a time: red and blue are bytes 0 and 2 of each word, swapped
    // by turning their word by 16 bits.
    const __m128i greenAlpha = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
    const __m128i redBlue = _mm_set1_epi32(0x00FF00FF);
    for (; x + 4 <= width; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        const __m128i rb = _mm_and_si128(p, redBlue);
        const __m128i swapped = _mm_or_si128(_mm_srli_epi32(rb, 16), _mm_slli_epi32(rb, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + static_cast<std::size_t>(x) * 4),
                         _mm_or_si128(_mm_and_si128(p, greenAlpha), swapped));
    }
#endif
    for (; x < width; ++x) {
        uint32_t p;
        std::memcpy(&p, from + x, 4);
        // In memory r, g, b, a (as one little-endian word: a b g r) becomes
        // b, g, r, a.
        p = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
        std::memcpy(to + static_cast<std::size_t>(x) * 4, &p, 4);
    }
}

}  // namespace

void DesktopWindow::present(const eng::Image& picture) {
    if (picture.width() != impl_->width || picture.height() != impl_->height) return;
    // The texture is written in place: no copy of the frame is made on the
    // way but the one into it.
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(impl_->texture, nullptr, &pixels, &pitch) != 0) return;
    const eng::Pixel* from = picture.pixels().data();
    for (int y = 0; y < impl_->height; ++y)
        copyRow(static_cast<uint8_t*>(pixels) + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch),
                from + static_cast<std::size_t>(y) * static_cast<std::size_t>(impl_->width), impl_->width,
                impl_->swapRedBlue);
    SDL_UnlockTexture(impl_->texture);
    SDL_RenderCopy(impl_->renderer, impl_->texture, nullptr, nullptr);
    SDL_RenderPresent(impl_->renderer);
}

}  // namespace desktop
