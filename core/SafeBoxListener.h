// The safe-box dialog's requests, carried out by its owner (the hall
// controller in the hall, the table scene base at a card table), and the
// password prompt's hand-over.
#pragma once

class SafeBoxListener {
public:
    // Saves the amount from the game deposit into the box.
    virtual void onTransferDeposit(int amount) = 0;
    // Takes the amount out of the box; keyResult answers the random key (0
    // when the box has no password).
    virtual void onMoveSaveDeposit(int amount, int keyResult) = 0;
    virtual void onGetRndKey() = 0;
    // Books a finished move (direction 0 adds to the game deposit, 1
    // subtracts) and returns the new game deposit.
    virtual int onUpdateDeposit(int amount, int direction) = 0;
    virtual void onQueryDeposit() = 0;

protected:
    ~SafeBoxListener() = default;
};

class PasswordListener {
public:
    virtual void onPasswordListener(const char* password) = 0;

protected:
    ~PasswordListener() = default;
};
