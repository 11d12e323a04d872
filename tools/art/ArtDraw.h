// Draws one placeholder picture of the art list: plain, legible shapes in
// the piece's style, with its caption in the CJK system font.
#pragma once

#include "engine/gl/Image.h"
#include "tools/art/ArtList.h"

namespace art {

// The size a piece is drawn at (its own, else its style's default).
void pieceSize(const Piece& piece, int* width, int* height);
eng::Image drawPiece(const Piece& piece);

// The text a Huzi card shows for a face index 1..20 (small 一..十, then big
// 壹..拾), and whether it is printed in red (values 2, 7 and 10).
std::string cardFaceText(int face);
bool cardFaceIsRed(int face);

}  // namespace art
