/*
 * Keeps the text of a field, filters what is typed into it and tells the delegate about each step
 * of an edit. Setters store their value and call refreshLabels, which picks text or placeholder
 * for the single label. An edit runs from beginEditing through enterText to finishEditing, and the
 * shared s_editing pointer lets just one box be edited at a time. State is updated before the
 * delegate is called, so a callback sees the new state.
 */
#include "engine/ui/EditBox.h"

#include <cstring>

#include "engine/Label.h"
#include "engine/gl/FontRaster.h"
#include "engine/ui/Scale9Sprite.h"

namespace eng {

namespace {

// Not retained. The destructor and finishEditing clear it, so it doesn't outlive its box.
EditBox* s_editing = nullptr;

bool allowed(EditBoxInputMode mode, uint32_t cp) {
    const bool digit = cp >= '0' && cp <= '9';
    switch (mode) {
    case EditBoxInputMode::Numeric: return digit || cp == '-';
    case EditBoxInputMode::Decimal: return digit || cp == '-' || cp == '.';
    // The 0x80 bound matters because strchr narrows its argument to a char: U+012B would otherwise
    // pass as '+' (0x2B).
    case EditBoxInputMode::PhoneNumber: return digit || (cp < 0x80 && std::strchr("+*#(),;/ -.", static_cast<int>(cp)));
    case EditBoxInputMode::Any: return true;
    default: return cp != '\n' && cp != '\r';
    }
}

}  // namespace

EditBox::~EditBox() {
    if (s_editing == this) s_editing = nullptr;
}

EditBox* EditBox::create(const Size& size, Scale9Sprite* normal, Scale9Sprite* pressed, Scale9Sprite* disabled) {
    EditBox* box = createInited<EditBox>(&EditBox::initWithSizeAndBackgroundSprite, size, normal);
    if (!box) return nullptr;
    if (pressed) box->setBackgroundSpriteForState(pressed, kControlStateHighlighted);
    if (disabled) box->setBackgroundSpriteForState(disabled, kControlStateDisabled);
    return box;
}

// The empty title only satisfies the button's init; the text goes into a label of its own,
// left-aligned and above the background.
bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normal) {
    if (!normal) return false;
    Label* title = Label::create("", "Arial", 12);
    if (!title || !initWithLabelAndBackgroundSprite(title, normal)) return false;
    boxSize_ = size;
    setZoomOnTouchDown(false);
    setPreferredSize(size);
    textLabel_ = Label::create("", fontName_, fontSize_);
    if (!textLabel_) return false;
    textLabel_->setAnchorPoint(Point(0, 0.5f));
    addChild(textLabel_, 1);
    // Setters called before this point only stored their values, because refreshLabels does
    // nothing without the label.
    refreshLabels();
    return true;
}

void EditBox::setText(const char* text) {
    text_ = text ? text : "";
    refreshLabels();
}

void EditBox::setPlaceHolder(const char* text) {
    placeholder_ = text ? text : "";
    refreshLabels();
}

// Emptiness is tested first, so a placeholder is shown in clear even in a password field. Decoding
// before counting gives a two-byte "é" one '*', not two.
std::string EditBox::getDisplayedText() const {
    if (text_.empty()) return placeholder_;
    if (inputFlag_ == EditBoxInputFlag::Password) return std::string(FontRaster::decodeUtf8(text_).size(), '*');
    return text_;
}

// Overwrites the placeholder's font as well, and so do setFontName and setFontSize, so call
// setPlaceholderFont after them.
void EditBox::setFont(const char* name, float size) {
    fontName_ = name ? name : "Arial";
    fontSize_ = size;
    placeholderFont_ = fontName_;
    placeholderFontSize_ = size;
    refreshLabels();
}

void EditBox::setFontName(const char* name) { setFont(name, fontSize_); }

void EditBox::setFontSize(float size) { setFont(fontName_.c_str(), size); }

void EditBox::setFontColor(const Color3B& c) {
    fontColor_ = c;
    refreshLabels();
}

void EditBox::setPlaceholderFont(const char* name, float size) {
    placeholderFont_ = name ? name : "Arial";
    placeholderFontSize_ = size;
    refreshLabels();
}

void EditBox::setPlaceholderFontColor(const Color3B& c) {
    placeholderColor_ = c;
    refreshLabels();
}

void EditBox::setMargins(float left, float right) {
    marginLeft_ = left;
    marginRight_ = right;
    refreshLabels();
}

void EditBox::setInputFlag(EditBoxInputFlag f) {
    inputFlag_ = f;
    refreshLabels();
}

void EditBox::refreshLabels() {
    if (!textLabel_) return;
    const bool placeholder = text_.empty();
    textLabel_->setFontName(placeholder ? placeholderFont_ : fontName_);
    textLabel_->setFontSize(placeholder ? placeholderFontSize_ : fontSize_);
    textLabel_->setString(getDisplayedText());
    textLabel_->setColor(placeholder ? placeholderColor_ : fontColor_);
    textLabel_->setPosition(Point(marginLeft_, getContentSize().height / 2));
}

// Rejected characters don't use up the limit: numeric input with a maximum of 3 turns "1a2-34"
// into "12-". Working on code points keeps the cut from splitting a UTF-8 sequence.
std::string EditBox::filterInput(const std::string& typed) const {
    std::vector<uint32_t> kept;
    for (uint32_t cp : FontRaster::decodeUtf8(typed)) {
        if (maxLength_ > 0 && kept.size() >= static_cast<std::size_t>(maxLength_)) break;
        if (allowed(inputMode_, cp)) kept.push_back(cp);
    }
    return FontRaster::encodeUtf8(kept);
}

EditBox* EditBox::getEditingBox() { return s_editing; }

void EditBox::beginEditing() {
    if (editing_) return;
    // The other box is closed before this one registers, so its delegate hears the end before this
    // delegate hears the beginning.
    if (s_editing && s_editing != this) s_editing->endEditing();
    editing_ = true;
    s_editing = this;
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

// Replaces the text rather than appending to it, so numeric input of "abc" empties the field. When
// the filtered text equals the current one, the delegate hears nothing.
void EditBox::enterText(const std::string& typed) {
    if (!editing_) beginEditing();
    const std::string next = filterInput(typed);
    if (next == text_) return;
    text_ = next;
    refreshLabels();
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

// The editing flag is cleared first, so ending the edit again from within a callback does nothing.
// The delegate is read anew for the second call, because the first may have cleared it.
void EditBox::finishEditing(bool returnKey) {
    if (!editing_) return;
    editing_ = false;
    if (s_editing == this) s_editing = nullptr;
    retain();  // a delegate may remove the box
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
    if (returnKey && delegate_) delegate_->editBoxReturn(this);
    release();
}

void EditBox::pressReturn() { finishEditing(true); }

void EditBox::endEditing() { finishEditing(false); }

void EditBox::onTouchEnded(Touch* touch, Event* event) {
    // Decided before the button's own handling, whose control event may run handlers that move or
    // disable the box.
    const bool open = isTouchInside(touch) && canTakeTouch();
    // Such a handler may also drop the last reference to the box; this one keeps it alive until
    // editing has begun.
    retain();
    ControlButton::onTouchEnded(touch, event);
    if (open) beginEditing();
    release();
}

void EditBox::onExit() {
    // A box that leaves the screen closes its keyboard.
    if (editing_) endEditing();
    ControlButton::onExit();
}

}  // namespace eng
