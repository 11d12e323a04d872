/*
 * Steps the actions of many nodes once per frame and ends those that are done. Each node with
 * actions has one list entry, found through a hash index by the node's address; the entry holds
 * one reference to the node and one to each action. While update runs, removals only mark items
 * and additions are flagged fresh, so indexes and iterators in use stay valid. When stepping ends,
 * the touched entries are tidied first, and only then are nodes and actions released.
 */
#include "engine/ActionManager.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Node.h"

namespace eng {

ActionManager::~ActionManager() { removeAllActions(); }

std::size_t ActionManager::Index::home(const Node* key) const {
    // Node addresses are aligned, so their low bits vary little; the multiplication mixes them and
    // the upper half is used. The mask needs a power of two as table size.
    const auto h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 32) & (slots_.size() - 1);
}

ActionManager::Entry* ActionManager::Index::find(const Node* key) const {
    if (slots_.empty()) return nullptr;
    // Linear probing ends only at the key or an empty slot, so the table must never be full;
    // insert sees to that.
    for (std::size_t i = home(key);; i = (i + 1) & (slots_.size() - 1)) {
        if (slots_[i].key == key) return slots_[i].entry;
        if (!slots_[i].key) return nullptr;
    }
}

void ActionManager::Index::grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    // insert counts the members again. They fill at most a quarter of the doubled table, so it
    // does not grow again in this loop.
    used_ = 0;
    for (const Slot& s : old)
        if (s.key) insert(s.key, s.entry);
}

void ActionManager::Index::insert(const Node* key, Entry* entry) {
    // Keeps the table at most half full: with 64 slots the 33rd key triggers growth to 128. An
    // empty table grows here too, before home uses its size.
    if ((used_ + 1) * 2 > slots_.size()) grow();
    std::size_t i = home(key);
    while (slots_[i].key && slots_[i].key != key) i = (i + 1) & (slots_.size() - 1);
    if (!slots_[i].key) ++used_;
    slots_[i] = Slot{key, entry};
}

void ActionManager::Index::erase(const Node* key) {
    if (slots_.empty()) return;
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = home(key);
    while (slots_[i].key != key) {
        if (!slots_[i].key) return;
        i = (i + 1) & mask;
    }
    // Shifts later members of the run back, so no look-up stops early.
    for (std::size_t j = (i + 1) & mask; slots_[j].key; j = (j + 1) & mask) {
        // A member may fill the hole at i unless its home lies after i and up to j, going round
        // the end. With 64 slots, a hole at 62 and j = 1, home 63 stays but home 62 moves back.
        const std::size_t h = home(slots_[j].key);
        const bool between = i <= j ? (i < h && h <= j) : (i < h || h <= j);
        if (!between) {
            slots_[i] = slots_[j];
            i = j;
        }
    }
    slots_[i] = Slot{};
    --used_;
}

ActionManager::Entry* ActionManager::find(const Node* target) const { return index_.find(target); }

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Entry* e = find(target);
    if (!e) {
        // The paused argument counts only for a new entry; a known target keeps its state. An
        // entry made during update starts fresh and already dirty, so it is queued once below and
        // not again further down.
        entries_.push_back(Entry{target, {}, paused, inUpdate_, inUpdate_, {}});
        auto it = std::prev(entries_.end());
        it->self = it;
        e = &*it;
        target->retain();
        index_.insert(target, e);
        if (inUpdate_) dirty_.push_back(it);
    }
    for (const Item& it : e->items) {
        if (it.action == action && !it.removed) return;  // already running here
    }
    action->retain();
    Item item;
    item.action = action;
    // An action added during update waits for the next frame instead of getting this frame's dt.
    item.fresh = inUpdate_;
    e->items.push_back(item);
    if (inUpdate_ && !e->dirty) {
        // The flag keeps an entry from being queued twice; tidy may erase it, and a second
        // iterator to it would then be invalid.
        e->dirty = true;
        dirty_.push_back(e->self);
    }
    // Starts at once even on a paused target; only stepping waits for resume.
    action->startWithTarget(target);
}

// Outside update the later items move down one place, so callers stop after one removal. During
// update the item stays, and its reference passes to deferredRelease_. A removed action gets no
// stop call from here.
void ActionManager::removeItem(Entry* e, std::size_t index) {
    Item& it = e->items[index];
    // An action may remove itself while stepping or stopping; this keeps it from being released
    // twice.
    if (it.removed) return;
    it.removed = true;
    if (inUpdate_) {
        deferredRelease_.push_back(it.action);
        if (!e->dirty) {
            e->dirty = true;
            dirty_.push_back(e->self);
        }
        return;
    }
    Action* a = it.action;
    e->items.erase(e->items.begin() + static_cast<std::ptrdiff_t>(index));
    a->release();
    if (e->items.empty()) tidy(e->self);
}

// Marked items are dropped without a release, because deferredRelease_ holds their references. An
// empty entry leaves the index and the list before its node is released, so a call back from that
// release no longer finds it.
void ActionManager::tidy(Entries::iterator it, std::vector<Node*>* releaseLater) {
    Entry& e = *it;
    e.items.erase(std::remove_if(e.items.begin(), e.items.end(), [](const Item& i) { return i.removed; }),
                  e.items.end());
    for (Item& i : e.items) i.fresh = false;
    e.fresh = false;
    e.dirty = false;
    if (e.items.empty()) {
        Node* target = e.target;
        index_.erase(target);
        entries_.erase(it);
        if (releaseLater) releaseLater->push_back(target);
        else target->release();
    }
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    // The action's own target first; then every target, for an action
    // whose target has changed.
    if (Entry* e = find(action->getOriginalTarget())) {
        for (std::size_t i = 0; i < e->items.size(); ++i) {
            if (e->items[i].action == action && !e->items[i].removed) {
                removeItem(e, i);
                return;
            }
        }
    }
    for (Entry& e : entries_) {
        for (std::size_t i = 0; i < e.items.size(); ++i) {
            if (e.items[i].action == action && !e.items[i].removed) {
                removeItem(&e, i);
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
        // Items are only marked here, so the indexes hold for the whole loop.
        for (std::size_t i = 0; i < e->items.size(); ++i) removeItem(e, i);
        return;
    }
    std::vector<Item> items;
    // Takes the items out first, so tidy sees an empty entry and drops it, and releasing the
    // actions does not touch the entry.
    items.swap(e->items);
    tidy(e->self);
    for (Item& it : items)
        if (!it.removed) it.action->release();
}

void ActionManager::removeAllActions() {
    // Works on a copy, since removal erases list entries. A node gone in the meantime is only
    // looked up by address, not dereferenced.
    std::vector<const Node*> targets;
    for (Entry& e : entries_) targets.push_back(e.target);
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
    for (const Entry& e : entries_) n += numberOfRunningActionsInTarget(e.target);
    return n;
}

// Has an effect only while the target has an entry; the state is lost when its last action goes.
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

void ActionManager::update(float dt) {
    if (inUpdate_) return;  // no nested frames
    inUpdate_ = true;
    // Entries appended while stepping are skipped (fresh); list iterators
    // stay valid while entries are added.
    for (Entry& entry : entries_) {
        Entry* e = &entry;
        if (e->paused || e->fresh) continue;
        // The size is read again on each pass because step may append items; those are fresh and
        // skipped.
        for (std::size_t i = 0; i < e->items.size(); ++i) {
            if (e->paused) break;  // paused by an action of its own
            if (e->items[i].removed || e->items[i].fresh) continue;
            // Kept as a pointer because the item may move during step. The action itself stays
            // alive, as releases wait until the frame ends.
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
    // Releasing a target may remove other targets' actions: nothing is
    // released until every touched entry is tidy.
    std::vector<Entries::iterator> touched;
    // Calls made by the releases below now act at once, as inUpdate_ is false; swapping the lists
    // out keeps these loops apart from such changes.
    touched.swap(dirty_);
    std::vector<Node*> targets;
    for (Entries::iterator it : touched) tidy(it, &targets);
    for (Node* t : targets) t->release();
    std::vector<Ref*> rel;
    rel.swap(deferredRelease_);
    for (Ref* r : rel) r->release();
}

}  // namespace eng
