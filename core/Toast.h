// A message bubble that pops up on a node and goes after a few seconds. A
// node holds at most one toast (the child with tag kToastTag).
#pragma once

#include "engine/Geometry.h"
#include "engine/Sprite.h"

class Toast : public eng::Sprite {
public:
    static constexpr int kToastTag = 2147483647;
    static constexpr int kToastZOrder = 200;
    // Durations with a meaning of their own; any other value is seconds.
    static constexpr int kLong = -1;     // 5 s
    static constexpr int kShort = -2;    // 3 s
    static constexpr int kForever = -3;  // until dismissed or replaced

    static Toast* create(const char* text, int duration);
    static Toast* create(int duration);

    virtual bool init(const char* text, int duration);
    virtual int getDuration() const { return m_nDuration; }
    virtual void setDuration(int duration) { m_nDuration = duration; }

    // Grows the toast in and schedules its removal.
    void show();
    // Replaces the parent's toast by a new one at the centre of the screen.
    static void show(const char* text, int duration, eng::Node* parent);
    static void show(const char* text, int duration, eng::Node* parent, const eng::Point& position);
    static void dismiss(eng::Node* parent);
    void remove(float dt);

    // Seconds a duration lasts; negative for a toast that stays.
    static float secondsOf(int duration);

private:
    using Sprite::init;
    int m_nDuration = 0;
};
