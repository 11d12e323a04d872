// Runs the actions of every node once a frame. Targets and actions are
// retained while actions run. Actions added during a frame's update start
// stepping on the next frame; actions removed during it are not stepped
// again and are released once the update is over. Removing costs time in
// the actions of the one target, never in all of them, so a frame that ends
// N actions or a teardown of N nodes costs O(N).
#pragma once

#include <list>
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
        bool dirty = false;  // holds removed or fresh items to tidy after the update
        std::list<Entry>::iterator self;
    };
    using Entries = std::list<Entry>;

    Entry* find(const Node* target) const;
    void removeItem(Entry* e, std::size_t index);
    // Tidies one entry (outside an update); erases it when no items are
    // left, releasing its target then or, with releaseLater, by the caller.
    void tidy(Entries::iterator it, std::vector<Node*>* releaseLater = nullptr);

    // Target to entry: open addressing in one array, so a look-up in a
    // large scene touches one or two cache lines.
    class Index {
    public:
        Entry* find(const Node* key) const;
        void insert(const Node* key, Entry* entry);
        void erase(const Node* key);

    private:
        struct Slot {
            const Node* key = nullptr;
            Entry* entry = nullptr;
        };
        std::size_t home(const Node* key) const;
        void grow();
        std::vector<Slot> slots_;
        std::size_t used_ = 0;
    };

    // In the order targets got their first action; erasing one is O(1).
    Entries entries_;
    Index index_;
    std::vector<Entries::iterator> dirty_;  // entries touched during the update
    std::vector<Ref*> deferredRelease_;
    bool inUpdate_ = false;
};

}  // namespace eng
