// Runs the actions of every node once a frame. Targets and actions are
// retained while actions run. Actions added during a frame's update start
// stepping on the next frame; actions removed during it are not stepped
// again and are released once the update is over.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Ref.h"

namespace eng {

class Action;
class Node;

class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target; paused applies to a target that has
    // no running actions yet.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, const Node* target);
    void removeAllActionsFromTarget(const Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    unsigned numberOfRunningActionsInTarget(const Node* target) const;
    unsigned numberOfRunningActions() const;

    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);
    bool isTargetPaused(const Node* target) const;

    // One frame: steps every action of every unpaused target by dt.
    void update(float dt);

private:
    struct Item {
        Action* action;
        bool removed = false;
        bool fresh = false;  // added during the current update
    };
    struct Entry {
        Node* target;
        std::vector<Item> items;
        bool paused = false;
        bool fresh = false;
    };

    Entry* find(const Node* target) const;
    void removeItem(Entry* e, std::size_t index);
    void compact();

    std::vector<std::unique_ptr<Entry>> entries_;
    std::unordered_map<const Node*, Entry*> index_;
    std::vector<Ref*> deferredRelease_;
    bool inUpdate_ = false;
};

}  // namespace eng
