// The hall scene in which a player sets a new password for an account; it
// is pushed over the lobby and pops itself to return.
#pragma once

#include <string>

#include "core/BaseScene.h"

namespace eng {
class Scene;
}

class ResetPwdScene : public BaseScene {
public:
    static ResetPwdScene* create(const char* name);
    // A new scene holding one password-reset scene for the name.
    static eng::Scene* scene(const char* name);
    virtual bool init(const char* name);

    // The OK of the success box: records the hall event and pops the scene.
    void onResetPwdSucceed();

    const std::string& getName() const { return m_strName; }

private:
    using BaseScene::init;
    std::string m_strName;
};
