// Stretchable panel backgrounds. CDialogBG, RectBG and InRectBG are layers
// holding one nine-slice sprite of the size (centred on the layer's origin);
// RoundRectBG and FeedbackMsgGB are nine-slice sprites themselves.
#pragma once

#include "engine/Layer.h"
#include "engine/ui/Scale9Sprite.h"

// A layer around one nine-slice sprite of a fixed frame and cap insets.
class StretchedBgLayer : public eng::Layer {
public:
    // The stretchable sprite, its only child (null when the frame is missing).
    eng::Scale9Sprite* getBackground() const;

protected:
    bool initWithFrame(const char* frame, const eng::Rect& capInsets, const eng::Size& size);
};

class CDialogBG : public StretchedBgLayer {
public:
    static CDialogBG* Create(const eng::Size& size);
    virtual bool init(const eng::Size& size);

private:
    using Layer::init;
};

class RectBG : public StretchedBgLayer {
public:
    static RectBG* Create(const eng::Size& size);
    virtual bool init(const eng::Size& size);

private:
    using Layer::init;
};

class InRectBG : public StretchedBgLayer {
public:
    static InRectBG* Create(const eng::Size& size);
    virtual bool init(const eng::Size& size);

private:
    using Layer::init;
};

class RoundRectBG : public eng::Scale9Sprite {
public:
    // Null when the frame is missing.
    static RoundRectBG* Create(const eng::Size& size);
    virtual bool init(const eng::Size& size);

private:
    using Scale9Sprite::init;
};

class FeedbackMsgGB : public eng::Scale9Sprite {
public:
    // Null when the frame is missing.
    static FeedbackMsgGB* Create(const eng::Size& size);
    virtual bool init(const eng::Size& size);

private:
    using Scale9Sprite::init;
};
