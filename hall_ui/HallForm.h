// Pieces of the hall's form screens (sign-up, password reset) and of the
// login panel: the text box, the screen's frame and the row labels.
#pragma once

#include "engine/ui/EditBox.h"

namespace eng {
class Label;
class Node;
}  // namespace eng

// Black Arial text on the "all_editbox.png" frame, at most 16 characters,
// one line, the done key; a password box masks its text. Null when the frame
// is missing.
eng::EditBox* makeHallEditBox(const eng::Size& size, float fontSize, const eng::Color3B& placeholderColour,
                              bool password, eng::EditBoxDelegate* delegate);

// The full background, the top bar, the dialog panel of (visible width - 50)
// x 560 and the title of the text id at the top.
void addHallFormFrame(eng::Node* screen, const char* titleId);

// A row label: Arial 36, right-aligned 189 left of the centre at y.
eng::Label* addHallFormLabel(eng::Node* screen, const char* textId, float y);
