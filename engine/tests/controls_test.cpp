/*
 * Drives buttons, a slider and edit boxes in a running scene and checks what they report and show.
 * Touches go through the director's dispatcher in design units, so hit tests, priorities and
 * visibility take part as they do in a program. Control events arrive at a recording target, edit
 * box calls at a recording delegate, and the tests compare these records with the state of the
 * widget. The edit box tests also type straight into the box without a touch. Pictures are made
 * without files, with sizes chosen to keep the expected numbers simple.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/tests/WidgetTest.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/ControlSlider.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Scale9Sprite.h"

namespace {

using namespace eng;

// A picture of the size that no file stands behind (drawn as a flat box).
Texture2D* fakeTexture(const char* key, int w, int h) {
    // The autorelease gives up the reference from new, so a caller that wants to keep the texture
    // has to hand it to an owner or retain it.
    auto* t = new Texture2D(key, w, h, false);
    t->autorelease();
    return t;
}

// The inner 10 x 10 part of a 30 x 30 picture is the stretchable middle, which leaves borders of
// 10 units on each side. The preferred size then sets how large the whole is drawn.
Scale9Sprite* background(float w, float h) {
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(
        SpriteFrame::createWithTexture(fakeTexture("box", 30, 30), Rect(0, 0, 30, 30)), Rect(10, 10, 10, 10));
    s->setPreferredSize(Size(w, h));
    return s;
}

// Records the control events sent to it, in order of arrival. It derives from Ref because targets
// are called through a Ref member function.
class Events : public Ref {
public:
    std::vector<unsigned> got;
    void onEvent(Ref*, unsigned ev) { got.push_back(ev); }
    // Matches the exact value, so pass a single event and not a combined mask.
    int count(unsigned ev) const { return static_cast<int>(std::count(got.begin(), got.end(), ev)); }
};

class ControlsTest : public engtest::WidgetTest {
protected:
    // Adds a 200 x 80 button at (300, 300) that reports three kinds of event to ev. Two calls in
    // one test give two buttons on the same spot, which the priority test relies on.
    ControlButton* button(Events* ev) {
        ControlButton* b = ControlButton::create(background(200, 80));
        b->setPosition(Point(300, 300));
        // With adjustment on, the background would be fitted to the title plus margins and the 200
        // x 80 size would be lost.
        b->setAdjustBackgroundImage(false);
        b->addTargetWithActionForControlEvents(
            ev, control_selector(Events::onEvent),
            kControlEventTouchUpInside | kControlEventTouchUpOutside | kControlEventTouchDown);
        scene_->addChild(b);
        frame();
        return b;
    }
};

TEST_F(ControlsTest, ButtonFiresTouchUpInsideOnlyForATouchThatEndsInside) {
    Events ev;
    ControlButton* b = button(&ev);
    EXPECT_EQ(b->getContentSize(), Size(200, 80));
    // Pins the number itself, so a change to the order of the event bits shows up here.
    EXPECT_EQ(kControlEventTouchUpInside, 32u);

    tap(Point(300, 300));
    EXPECT_EQ(ev.count(kControlEventTouchDown), 1);
    EXPECT_EQ(ev.count(kControlEventTouchUpInside), 1);

    // Pressed inside, released outside.
    touches()->touchBegan(1, Point(300, 300));
    touches()->touchMoved(1, Point(600, 300));
    touches()->touchEnded(1, Point(600, 300));
    // Still the one from the first tap: a release outside is reported as its own event and not as
    // an inside one.
    EXPECT_EQ(ev.count(kControlEventTouchUpInside), 1);
    EXPECT_EQ(ev.count(kControlEventTouchUpOutside), 1);

    // Slid out and back in: still inside at the end.
    touches()->touchBegan(1, Point(300, 300));
    touches()->touchMoved(1, Point(600, 300));
    touches()->touchMoved(1, Point(310, 290));
    touches()->touchEnded(1, Point(310, 290));
    EXPECT_EQ(ev.count(kControlEventTouchUpInside), 2);

    // A touch that begins outside is not the button's.
    tap(Point(50, 50));
    // Three presses began on the button: the tap, the one released outside and the one that slid
    // back. The tap at (50, 50) adds none.
    EXPECT_EQ(ev.count(kControlEventTouchDown), 3);
}

TEST_F(ControlsTest, DisabledOrHiddenButtonsTakeNoTouches) {
    Events ev;
    ControlButton* b = button(&ev);
    // Three obstacles in turn: the button disabled, the button hidden, its parent hidden. Each is
    // lifted before the next is set, so every tap meets just one of them.
    b->setEnabled(false);
    tap(Point(300, 300));
    b->setEnabled(true);
    b->setVisible(false);
    tap(Point(300, 300));
    b->setVisible(true);
    scene_->setVisible(false);
    tap(Point(300, 300));
    scene_->setVisible(true);
    EXPECT_TRUE(ev.got.empty());

    // Disabled while the touch is down: the release reports nothing.
    touches()->touchBegan(1, Point(300, 300));
    // The press has already been reported; disabling the button has to cancel the rest of that
    // touch.
    b->setEnabled(false);
    touches()->touchEnded(1, Point(300, 300));
    EXPECT_EQ(ev.count(kControlEventTouchUpInside), 0);
    b->setEnabled(true);
    tap(Point(300, 300));
    EXPECT_EQ(ev.count(kControlEventTouchUpInside), 1);

    // Removing the target silences the button.
    b->removeTargetWithActionForControlEvents(&ev, control_selector(Events::onEvent), kControlEventTouchUpInside);
    tap(Point(300, 300));
    EXPECT_EQ(ev.count(kControlEventTouchUpInside), 1);
    // The removal named only the inside event, so the last tap still reports its press: one before
    // the disabling, one after enabling again, one now.
    EXPECT_EQ(ev.count(kControlEventTouchDown), 3);
}

TEST_F(ControlsTest, ButtonPrioritiesZoomStatesAndTitles) {
    Events low, high;
    ControlButton* under = button(&low);
    ControlButton* over = button(&high);
    // A lower number is served first. The button added earlier gets -20001 and takes the touch,
    // although the other one was added later on the same spot; the touch does not go on to the
    // second button.
    under->setTouchPriority(-20001);
    over->setTouchPriority(-130);
    tap(Point(300, 300));
    EXPECT_EQ(low.count(kControlEventTouchUpInside), 1);
    EXPECT_EQ(high.count(kControlEventTouchUpInside), 0);

    // Highlighted while pressed, with the highlighted background and zoom.
    Scale9Sprite* pressed = background(200, 80);
    under->setBackgroundSpriteForState(pressed, kControlStateHighlighted);
    under->setTitleForState("OK", kControlStateNormal);
    under->setTitleForState("ok!", kControlStateHighlighted);
    touches()->touchBegan(1, Point(300, 300));
    EXPECT_TRUE(under->isHighlighted());
    EXPECT_EQ(under->getBackgroundSprite(), pressed);
    EXPECT_EQ(under->getTitleLabel()->getString(), "ok!");
    // The zoom is animated, so time has to pass before the scale reads 1.1; the same holds for the
    // way back after the release.
    Director::getInstance()->advance(0.1);
    EXPECT_FLOAT_EQ(under->getScale(), 1.1f);
    touches()->touchEnded(1, Point(300, 300));
    Director::getInstance()->advance(0.1);
    EXPECT_FLOAT_EQ(under->getScale(), 1.0f);
    EXPECT_EQ(under->getTitleLabel()->getString(), "OK");
    // No title was set for the disabled state, so the normal one stands in.
    EXPECT_EQ(under->getTitleForState(kControlStateDisabled), "OK");

    under->setZoomOnTouchDown(false);
    touches()->touchBegan(1, Point(300, 300));
    Director::getInstance()->advance(0.1);
    EXPECT_FLOAT_EQ(under->getScale(), 1.0f);
    touches()->touchEnded(1, Point(300, 300));

    // Adjusting the background to the title: title plus margins.
    ControlButton* t = ControlButton::create(Label::create("Send", "Arial", 32), background(10, 10));
    const Size title = t->getTitleLabel()->getContentSize();
    EXPECT_EQ(t->getBackgroundSprite()->getContentSize(), Size(title.width + 48, title.height + 24));
}

TEST_F(ControlsTest, SliderClampsItsValueAndFollowsTouches) {
    ControlSlider* s = ControlSlider::create(Sprite::createWithTexture(fakeTexture("track", 200, 20)),
                                             Sprite::createWithTexture(fakeTexture("bar", 200, 20)),
                                             Sprite::createWithTexture(fakeTexture("thumb", 30, 30)));
    ASSERT_NE(s, nullptr);
    Events ev;
    s->addTargetWithActionForControlEvents(&ev, control_selector(Events::onEvent), kControlEventValueChanged);
    s->setMinimumValue(0);
    s->setMaximumValue(255);
    s->setPosition(Point(400, 200));
    scene_->addChild(s);
    frame();
    // Drops anything reported while the range was being set, so the counts below start from zero.
    ev.got.clear();

    // Values outside the range are clamped to 255 and 0, and each of these two calls still reports
    // a change.
    s->setValue(300);
    EXPECT_FLOAT_EQ(s->getValue(), 255);
    s->setValue(-5);
    EXPECT_FLOAT_EQ(s->getValue(), 0);
    EXPECT_EQ(ev.count(kControlEventValueChanged), 2);
    // Half of the range puts the thumb at half of the 200-unit track: 127.5 / 255 * 200 = 100. The
    // progress bar is cut to the same width.
    s->setValue(127.5f);
    EXPECT_FLOAT_EQ(s->getThumbSprite()->getPositionX(), 100);
    EXPECT_FLOAT_EQ(s->getProgressSprite()->getContentSize().width, 100);

    // A touch at three quarters of the track, then a drag to the end.
    const float left = 400 - 100;
    touches()->touchBegan(1, Point(left + 150, 200));
    // 150 / 200 * 255 = 191.25. The drag then goes 60 units past the end of the track, where the
    // value stays at the maximum.
    EXPECT_FLOAT_EQ(s->getValue(), 191.25f);
    touches()->touchMoved(1, Point(left + 260, 200));
    EXPECT_FLOAT_EQ(s->getValue(), 255);
    touches()->touchEnded(1, Point(left + 260, 200));

    s->setEnabled(false);
    const int before = ev.count(kControlEventValueChanged);
    tap(Point(left + 20, 200));
    EXPECT_EQ(ev.count(kControlEventValueChanged), before);
}

// Writes each delegate call down as a string, so that order and text can be checked together. The
// return entry reads the text from the box at the moment of the call.
class BoxWatcher : public EditBoxDelegate {
public:
    std::vector<std::string> calls;
    void editBoxEditingDidBegin(EditBox*) override { calls.push_back("began"); }
    void editBoxEditingDidEnd(EditBox*) override { calls.push_back("ended"); }
    void editBoxTextChanged(EditBox*, const std::string& t) override { calls.push_back("changed:" + t); }
    void editBoxReturn(EditBox* b) override { calls.push_back(std::string("return:") + b->getText()); }
};

TEST_F(ControlsTest, NumericEditBoxOfSevenKeepsSevenDigits) {
    EditBox* e = EditBox::create(Size(230, 52), background(230, 52));
    ASSERT_NE(e, nullptr);
    e->setInputMode(EditBoxInputMode::Numeric);
    e->setMaxLength(7);
    BoxWatcher w;
    e->setDelegate(&w);

    struct Case {
        const char* typed;
        const char* kept;
    };
    // Each entry replaces the text of the one before. The last literal is written in two pieces
    // because a 9 right after the hex escape would be read as part of it.
    const Case cases[] = {
        {"12345678", "1234567"},  // an eighth digit does not go in
        {"1234567", "1234567"},
        {"12ab34", "1234"},  // the numeric keyboard has no letters
        {"abc", ""},
        {"0", "0"},
        {"\xE5\xA5\xBD"
         "9",
         "9"},
    };
    for (const Case& c : cases) {
        e->enterText(c.typed);
        EXPECT_STREQ(e->getText(), c.kept) << c.typed;
    }
    e->enterText("120");
    e->pressReturn();
    EXPECT_EQ(w.calls.front(), "began");
    // Counted from the end, since the cases above have left their own calls in the list. The end
    // of editing comes before the return call, and the text is still there for both.
    EXPECT_EQ(w.calls[w.calls.size() - 3], "changed:120");
    EXPECT_EQ(w.calls[w.calls.size() - 2], "ended");
    EXPECT_EQ(w.calls.back(), "return:120");
    EXPECT_FALSE(e->isEditing());
    // setText from the program is kept as given.
    e->setText("99999999");
    EXPECT_STREQ(e->getText(), "99999999");
}

TEST_F(ControlsTest, EditBoxCountsCharactersAndMasksPasswords) {
    EditBox* e = EditBox::create(Size(440, 64), background(440, 64));
    e->setMaxLength(16);
    e->setPlaceHolder("name");
    EXPECT_EQ(e->getDisplayedText(), "name");
    EXPECT_TRUE(e->isShowingPlaceholder());
    // Sixteen Chinese characters fit, a seventeenth does not.
    std::string many;
    for (int i = 0; i < 17; ++i) many += "\xE5\xA5\xBD";
    e->enterText(many);
    // The limit counts characters, not bytes: 17 characters of three bytes are typed and 16 stay,
    // which makes 48 bytes.
    EXPECT_EQ(std::string(e->getText()).size(), 16u * 3);
    e->enterText("a\nb");
    EXPECT_STREQ(e->getText(), "ab");  // single line
    e->setInputFlag(EditBoxInputFlag::Password);
    e->enterText("secret");
    // One star for each character; only the displayed text is masked.
    EXPECT_EQ(e->getDisplayedText(), "******");
    // The box being edited is found through a static function, so editing is ended here and does
    // not linger into a test that expects none.
    e->endEditing();
}

TEST_F(ControlsTest, ATapInsideTheEditBoxStartsEditingAtItsPriority) {
    EditBox* e = EditBox::create(Size(300, 60), background(300, 60));
    BoxWatcher w;
    e->setDelegate(&w);
    e->setPosition(Point(640, 360));
    e->setTouchPriority(-199);
    scene_->addChild(e);
    frame();
    tap(Point(100, 100));
    EXPECT_EQ(EditBox::getEditingBox(), nullptr);
    tap(Point(640, 360));
    EXPECT_EQ(EditBox::getEditingBox(), e);
    // Compares the whole list: the tap outside called nothing, and the tap inside called began
    // once.
    EXPECT_EQ(w.calls, std::vector<std::string>{"began"});
    EditBox::getEditingBox()->enterText("hello");
    EditBox::getEditingBox()->pressReturn();
    EXPECT_EQ(EditBox::getEditingBox(), nullptr);
    EXPECT_EQ(w.calls.back(), "return:hello");
    // A box leaving the screen while editing closes its keyboard.
    tap(Point(640, 360));
    // The test holds no reference to the box, so e is not used from here on; the checks read the
    // static function and the watcher. Editing ends without a return call.
    e->removeFromParent();
    EXPECT_EQ(EditBox::getEditingBox(), nullptr);
    EXPECT_EQ(w.calls.back(), "ended");
}

}  // namespace
