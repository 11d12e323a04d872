#include "engine/ActionManager.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Node.h"

namespace eng {

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::Entry* ActionManager::find(const Node* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Entry* e = find(target);
    if (!e) {
        auto owned = std::make_unique<Entry>();
        e = owned.get();
        e->target = target;
        e->paused = paused;
        e->fresh = inUpdate_;
        target->retain();
        index_[target] = e;
        entries_.push_back(std::move(owned));
    }
    for (const Item& it : e->items) {
        if (it.action == action && !it.removed) return;  // already running here
    }
    action->retain();
    Item item;
    item.action = action;
    item.fresh = inUpdate_;
    e->items.push_back(item);
    action->startWithTarget(target);
}

void ActionManager::removeItem(Entry* e, std::size_t index) {
    Item& it = e->items[index];
    if (it.removed) return;
    it.removed = true;
    if (inUpdate_) {
        deferredRelease_.push_back(it.action);
        return;
    }
    Action* a = it.action;
    e->items.erase(e->items.begin() + static_cast<std::ptrdiff_t>(index));
    a->release();
    if (e->items.empty()) compact();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (auto& owned : entries_) {
        Entry* e = owned.get();
        for (std::size_t i = 0; i < e->items.size(); ++i) {
            if (e->items[i].action == action && !e->items[i].removed) {
                removeItem(e, i);
                return;
            }
        }
    }
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    Entry* e = find(target);
    if (!e) return;
    for (std::size_t i = 0; i < e->items.size(); ++i) {
        if (!e->items[i].removed && e->items[i].action->getTag() == tag) {
            removeItem(e, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    Entry* e = find(target);
    if (!e) return;
    if (inUpdate_) {
        for (std::size_t i = 0; i < e->items.size(); ++i) removeItem(e, i);
        return;
    }
    std::vector<Item> items;
    items.swap(e->items);
    for (Item& it : items)
        if (!it.removed) it.action->release();
    compact();
}

void ActionManager::removeAllActions() {
    std::vector<const Node*> targets;
    for (auto& e : entries_) targets.push_back(e->target);
    for (const Node* t : targets) removeAllActionsFromTarget(t);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Entry* e = find(target);
    if (!e) return nullptr;
    for (const Item& it : e->items)
        if (!it.removed && it.action->getTag() == tag) return it.action;
    return nullptr;
}

unsigned ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    Entry* e = find(target);
    if (!e) return 0;
    unsigned n = 0;
    for (const Item& it : e->items)
        if (!it.removed) ++n;
    return n;
}

unsigned ActionManager::numberOfRunningActions() const {
    unsigned n = 0;
    for (auto& e : entries_) n += numberOfRunningActionsInTarget(e->target);
    return n;
}

void ActionManager::pauseTarget(const Node* target) {
    if (Entry* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
    if (Entry* e = find(target)) e->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Entry* e = find(target);
    return e && e->paused;
}

void ActionManager::compact() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        Entry* e = it->get();
        e->items.erase(std::remove_if(e->items.begin(), e->items.end(), [](const Item& i) { return i.removed; }),
                       e->items.end());
        for (Item& i : e->items) i.fresh = false;
        e->fresh = false;
        if (e->items.empty()) {
            Node* target = e->target;
            index_.erase(target);
            it = entries_.erase(it);
            target->release();
        } else {
            ++it;
        }
    }
}

void ActionManager::update(float dt) {
    if (inUpdate_) return;  // no nested frames
    inUpdate_ = true;
    // Entries appended while stepping are skipped (fresh), so the bound may grow.
    for (std::size_t ei = 0; ei < entries_.size(); ++ei) {
        Entry* e = entries_[ei].get();
        if (e->paused || e->fresh) continue;
        for (std::size_t i = 0; i < e->items.size(); ++i) {
            if (e->paused) break;  // paused by an action of its own
            if (e->items[i].removed || e->items[i].fresh) continue;
            Action* a = e->items[i].action;
            a->step(dt);
            // Stepping may add items (the vector may move) or remove this one.
            if (!e->items[i].removed && a->isDone()) {
                a->stop();
                removeItem(e, i);
            }
        }
    }
    inUpdate_ = false;
    compact();
    std::vector<Ref*> rel;
    rel.swap(deferredRelease_);
    for (Ref* r : rel) r->release();
}

}  // namespace eng
