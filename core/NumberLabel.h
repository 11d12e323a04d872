// A number drawn from one picture per digit: the sprite frame named
// prefix + digit + ".png" of a digit sheet. Only the digits of a text are
// drawn (no sign, separators or spaces), left to right from the origin.
#pragma once

#include <string>
#include <vector>

#include "engine/Sprite.h"

class NumberLabel : public eng::Sprite {
public:
    static NumberLabel* createWithString(const char* text, const char* plist, const char* texture, const char* prefix);
    static NumberLabel* create(const char* plist, const char* texture, const char* prefix);

    virtual bool initWithString(const char* text, const char* plist, const char* texture, const char* prefix);

    void setString(const char* text);
    void setNumber(int n);

    // The digits shown, in order.
    std::string getDigits() const { return std::string(m_digits.begin(), m_digits.end()); }
    eng::SpriteBatchNode* getBatchNode() const { return m_pBatchNode; }

private:
    void takeDigits(const char* text);
    void layout();

    std::vector<char> m_digits;
    std::string m_strPrefix;
    eng::SpriteBatchNode* m_pBatchNode = nullptr;
};
