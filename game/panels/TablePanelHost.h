// What the Huzi table's panels and dialogs call on the table they serve.
// Every Huzi table implements it, so the panels hold a TablePanelHost and
// never the table classes, which sit in the layer above them.
#pragma once

#include "engine/Geometry.h"

namespace eng {
class Node;
}

class TablePanelHost {
public:
    // The table's node, which the dialogs are added to.
    virtual eng::Node* panelParent() = 0;

    // The chair of a drawing index (the seat's place on screen).
    virtual int RUL_GetChairNOByDrawIndex(int nDrawIndex) = 0;
    // The like animation and chat line at a seat (drawing index).
    virtual void OPE_UpPlayer(int nDrawIndex) = 0;
    // Where the local player's silver is drawn; (0, 0) without the seat panel.
    virtual eng::Point GetUserSliverPos() = 0;
    // A chat line (GBK) the player typed, at a table without a server: the
    // table takes it as said from the own chair. The online tables send
    // through their chat delegate instead and ignore this.
    virtual void receiveOwnChat(const char* gbk) = 0;

    // Requests to the game server; nothing goes out without a connection.
    // A like for the player on the chair.
    virtual void requestUpPlayer(int nChairNO) = 0;
    // The day's task list.
    virtual void requestTaskInfo() = 0;
    // Claims the reward of a task, then logs the task's event.
    virtual void GetTaskBonusFromServer(int nTaskID) = 0;
    // Sends the relief request for the room's welfare id.
    virtual void OnApplyWelfare() = 0;

protected:
    ~TablePanelHost() = default;
};
