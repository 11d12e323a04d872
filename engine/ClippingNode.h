// A node whose children show only where its stencil node draws (or,
// inverted, where it does not). Headless: the stencil is kept and entered
// with the clipping node, and can be asked whether a point shows.
#pragma once

#include "engine/Node.h"

namespace eng {

class ClippingNode : public Node {
public:
    ~ClippingNode() override;
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    bool init() override;
    bool init(Node* stencil);

    // Retained; not a child.
    void setStencil(Node* stencil);
    Node* getStencil() const { return stencil_; }
    void setAlphaThreshold(float t) { alphaThreshold_ = t; }
    float getAlphaThreshold() const { return alphaThreshold_; }
    void setInverted(bool on) { inverted_ = on; }
    bool isInverted() const { return inverted_; }

    // Whether a world point would show the children: inside the stencil's
    // shapes (draw node) or bounding box (other nodes), flipped when inverted.
    bool isPointVisible(const Point& world) const;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;

private:
    Node* stencil_ = nullptr;
    float alphaThreshold_ = 1;
    bool inverted_ = false;
};

}  // namespace eng
