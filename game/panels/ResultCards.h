// The laid cards the result dialogs draw for the winner's groups: the card
// views' laid-card sprite, or another maker a screen installs (the stand-in
// draws the frame with the card's face written on it).
#pragma once

namespace eng {
class Node;
}

// Makes the laid card of a card id (0..79) on a frame; null on failure.
using ResultCardMaker = eng::Node* (*)(int cardId, const char* frame);

// The maker in use, and installing another (null restores the laid-card sprite).
ResultCardMaker resultCardMaker();
void setResultCardMaker(ResultCardMaker maker);
eng::Node* createResultCard(int cardId, const char* frame);
// The stand-in: the frame with the card's face written on it.
eng::Node* createStandInResultCard(int cardId, const char* frame);
