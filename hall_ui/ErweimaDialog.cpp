#include "hall_ui/ErweimaDialog.h"

bool ErweimaDialog::init() { return initWithColor(eng::Color4B(0, 0, 0, 127)); }
