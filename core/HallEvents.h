// Numbered hall events (analytics) that the screens record through
// HallInterface::recordHallEvent. Add an event here when a screen records a
// new one.
#pragma once

enum HallEvent : int {
    kHallEventNetworkType = 1,           // 1 to 3: the host's network type at start-up
    kHallEventNetworkOther = 4,          // any other network type
    kHallEventPasswordResetDone = 8,     // the password-reset success box was closed
    kHallEventAccountPicked = 13,        // a remembered account was chosen from the list
    kHallEventHelpRules = 38,            // the game help's rules tab
    kHallEventHelpQuestions = 39,        // the game help's questions tab
    kHallEventSafeBoxSave = 43,          // the safe box's save button
    kHallEventSafeBoxTake = 44,          // the safe box's take button
    kHallEventSafeBoxClose = 45,         // the safe box was closed
    kHallEventPayVipTab = 47,            // the pay centre's membership tab
    kHallEventVipCardBuy = 48,           // a membership card's buy button
    kHallEventVipPrivileges = 49,        // the membership privileges page
    kHallEventPayDepositTab = 50,        // the pay centre's silver tab
    kHallEventAlipayResult = 60,         // 60 to 62: the result codes 2 to 0 of the Alipay channel
    kHallEventUnionPayResult = 63,       // 63 to 65: the result codes 2 to 0 of the UnionPay channel
    kHallEventPriceCard = 50,            // 51 and on: a price card of the given id (50 + id) was picked
    kHallEventAlipayTrade = 66,          // an Alipay trade is created
    kHallEventAlipayTradeFailed = 67,    // its creation failed
    kHallEventAlipayTradeMade = 68,      // it was created
    kHallEventUnionPayTrade = 69,        // a UnionPay trade is created
    kHallEventUnionPayTradeFailed = 70,  // its creation failed
    kHallEventUnionPayTradeMade = 71,    // it was created
    kHallEventDepositShort = 73,         // a room or a table refused for too little deposit
    kHallEventDepositShortClosed = 74,   // the deposit-short dialog was closed
    kHallEventRegisteredHere = 79,       // an account was already registered on this device
    kHallEventPaySubmit = 81,            // the pay mode's submit button
};
