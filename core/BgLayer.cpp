/*
 * Builds the backdrop once in init from two pictures, both centred on the visible area but sized
 * from the window. A picture that cannot be loaded is left out, and init still succeeds.
 */
#include "core/BgLayer.h"

#include "core/VisibleArea.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

bool BgLayer::init() {
    if (!Layer::init()) return false;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const eng::Point center = visible_area::center();

    // Repeat wrapping makes the part of the rectangle beyond the picture's edge show the picture
    // again.
    if (eng::Texture2D* block = eng::TextureCache::getInstance()->addImage("bg_block.png")) {
        eng::TexParams params;
        params.minFilter = eng::kTexLinear;
        params.magFilter = eng::kTexLinear;
        params.wrapS = eng::kTexRepeat;
        params.wrapT = eng::kTexRepeat;
        block->setTexParameters(params);
        // The repeating texture tiles the rectangle over the whole window.
        if (eng::Sprite* tiles = eng::Sprite::createWithTexture(block, eng::Rect(0, 0, win.width, win.height))) {
            tiles->setPosition(center);
            addChild(tiles);
        }
    }
    if (eng::Sprite* light = eng::Sprite::create("bg_light.png")) {
        light->setPosition(center);
        const eng::Size image = light->getContentSize();
        // The check keeps the divisions below from dividing by zero. A picture 400 wide in a
        // window 800 wide gets scale 2.
        if (image.width > 0 && image.height > 0) {
            light->setScaleX(win.width / image.width);
            light->setScaleY(win.height / image.height);
        }
        addChild(light);
    }
    return true;
}
