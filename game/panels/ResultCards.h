// The laid cards the result dialogs draw for the winner's groups. The card
// views of the rules library give the real laid-card sprite; until a table
// installs it, a stand-in draws the laid-card frame with the card's face.
#pragma once

namespace eng {
class Node;
}

// Makes the laid card of a card id (0..79) on a frame; null on failure.
using ResultCardMaker = eng::Node* (*)(int cardId, const char* frame);

// The maker in use, and installing another (null restores the stand-in).
ResultCardMaker resultCardMaker();
void setResultCardMaker(ResultCardMaker maker);
eng::Node* createResultCard(int cardId, const char* frame);
// The stand-in: the frame with the card's face written on it.
eng::Node* createStandInResultCard(int cardId, const char* frame);
