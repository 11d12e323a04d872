// The QR-code share dialog of the lobby.
#pragma once

#include "core/DialogBase.h"

class ErweimaDialog : public DialogBase {
public:
    ENG_CREATE_FUNC(ErweimaDialog)
    bool init() override;
};
