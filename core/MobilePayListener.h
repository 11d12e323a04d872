// What the pay centre reports to the screen that opened it.
#pragma once

class MobilePayListener {
public:
    // A purchase succeeded: its price text and whether it was an exchange.
    virtual void onSuccess(const char* price, bool exchange) = 0;
    virtual void onError(int code, const char* text) = 0;
    virtual void onCancel() = 0;
    // The user backed out of the pay centre.
    virtual void onLayerRemoved() = 0;
    // Around each of the pay centre's server requests (4 wealth query, 5
    // exchange, ...).
    virtual void onRequestStart(int code) = 0;
    virtual void onRequestFinish(int code) = 0;

protected:
    ~MobilePayListener() = default;
};
