#include "pay/OqaMobilePay.h"

OqaMobilePay* OqaMobilePay::s_Instance = nullptr;

OqaMobilePay* OqaMobilePay::sharedOqaMobilePay() {
    if (!s_Instance) s_Instance = new OqaMobilePay();
    return s_Instance;
}

void OqaMobilePay::payInit() { m_bInitialised = true; }

void OqaMobilePay::payRelease() { m_bInitialised = false; }

eng::Layer* OqaMobilePay::payLayer(int, int, const char*, MobilePayListener*, int, int) {
    // No pay centre screens in this build.
    return nullptr;
}
