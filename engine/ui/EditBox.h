// A text field over a stretchable background. A touch released inside it
// starts editing; the keyboard stand-in (tests and the desktop host) then
// types through enterText and ends with pressReturn, which the delegate
// hears as text changed, editing ended and return.
//
// Typed text keeps only the characters the input mode allows (numeric:
// digits and '-'; decimal: digits, '-' and '.'; phone: digits and "+*#(),;/
// -."; single line: no line breaks) and at most the maximum length, counted
// in characters. Password input shows one '*' per character.
#pragma once

#include <string>

#include "engine/ui/ControlButton.h"

namespace eng {

class EditBox;
class Label;
class Scale9Sprite;

enum class EditBoxInputMode {
    Any = 0,
    EmailAddr = 1,
    Numeric = 2,
    PhoneNumber = 3,
    Url = 4,
    Decimal = 5,
    SingleLine = 6,
};

enum class EditBoxInputFlag {
    Password = 0,
    Sensitive = 1,
    InitialCapsWord = 2,
    InitialCapsSentence = 3,
    InitialCapsAllCharacters = 4,
};

enum class KeyboardReturnType { Default = 0, Done = 1, Send = 2, Search = 3, Go = 4 };

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox*) {}
    virtual void editBoxEditingDidEnd(EditBox*) {}
    virtual void editBoxTextChanged(EditBox*, const std::string&) {}
    virtual void editBoxReturn(EditBox* box) = 0;
};

class EditBox : public ControlButton {
public:
    EditBox() = default;
    ~EditBox() override;
    // Null for a null background.
    static EditBox* create(const Size& size, Scale9Sprite* normal, Scale9Sprite* pressed = nullptr,
                           Scale9Sprite* disabled = nullptr);
    virtual bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normal);

    // ---- content (setText stores the text as given)
    virtual void setText(const char* text);
    const char* getText() const { return text_.c_str(); }
    void setPlaceHolder(const char* text);
    const char* getPlaceHolder() const { return placeholder_.c_str(); }
    // What the field shows now: the text (masked for passwords) or the
    // placeholder when the text is empty.
    std::string getDisplayedText() const;
    bool isShowingPlaceholder() const { return text_.empty(); }

    // ---- looks
    void setFont(const char* name, float size);
    void setFontName(const char* name);
    void setFontSize(float size);
    const std::string& getFontName() const { return fontName_; }
    float getFontSize() const { return fontSize_; }
    void setFontColor(const Color3B& c);
    const Color3B& getFontColor() const { return fontColor_; }
    void setPlaceholderFont(const char* name, float size);
    void setPlaceholderFontColor(const Color3B& c);
    const Color3B& getPlaceholderFontColor() const { return placeholderColor_; }
    // Space kept free at the left and right of the text.
    void setMargins(float left, float right);

    // ---- input rules
    void setInputMode(EditBoxInputMode m) { inputMode_ = m; }
    EditBoxInputMode getInputMode() const { return inputMode_; }
    void setInputFlag(EditBoxInputFlag f);
    EditBoxInputFlag getInputFlag() const { return inputFlag_; }
    void setReturnType(KeyboardReturnType t) { returnType_ = t; }
    KeyboardReturnType getReturnType() const { return returnType_; }
    // Characters; 0 or below: no limit.
    void setMaxLength(int n) { maxLength_ = n; }
    int getMaxLength() const { return maxLength_; }
    void setDelegate(EditBoxDelegate* d) { delegate_ = d; }
    EditBoxDelegate* getDelegate() const { return delegate_; }

    // ---- the keyboard stand-in
    // Starts editing (as a touch released inside the box does); the
    // delegate hears editing began. Nothing when editing already.
    void beginEditing();
    bool isEditing() const { return editing_; }
    // The keyboard's whole new text for the box, filtered by the input mode
    // and cut to the maximum length; starts editing when needed. The
    // delegate hears text changed when the text changes.
    void enterText(const std::string& typed);
    // Ends editing with the return key: editing ended, then return.
    void pressReturn();
    // Ends editing without the return key (the keyboard was closed).
    void endEditing();
    // The box being edited now, or null.
    static EditBox* getEditingBox();

    // What the keyboard would leave of typed text under the box's rules.
    std::string filterInput(const std::string& typed) const;

    void onTouchEnded(Touch* touch, Event* event) override;
    void onExit() override;

private:
    void refreshLabels();
    void finishEditing(bool returnKey);

    std::string text_;
    std::string placeholder_;
    std::string fontName_ = "Arial";
    float fontSize_ = 20;
    std::string placeholderFont_ = "Arial";
    float placeholderFontSize_ = 20;
    Color3B fontColor_ = Color3B(255, 255, 255);
    Color3B placeholderColor_ = Color3B(166, 166, 166);
    float marginLeft_ = 5, marginRight_ = 5;
    EditBoxInputMode inputMode_ = EditBoxInputMode::SingleLine;
    EditBoxInputFlag inputFlag_ = EditBoxInputFlag::InitialCapsAllCharacters;
    KeyboardReturnType returnType_ = KeyboardReturnType::Default;
    int maxLength_ = -1;
    EditBoxDelegate* delegate_ = nullptr;
    bool editing_ = false;
    Label* textLabel_ = nullptr;  // child
    Size boxSize_;
};

}  // namespace eng
