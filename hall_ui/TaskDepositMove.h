// The pay task's move of bought silver out of the safe box into the game,
// driven by a one-second timer of the screen that sold it. Each tick sends
// one move request, but never while an earlier one still waits for its own
// answer (whatever else the hall answers meanwhile) or its time-out; the
// move ends when the hall controller records its success in the settings,
// or at the tenth tick.
#pragma once

class TaskDepositMove {
public:
    // The tick at which the move gives up (ticks 1 to 9 may send).
    static constexpr int kTicks = 10;
    // Settings: a move is under way; the hall controller records its success.
    static constexpr const char* kMoveKey = "tagsTaskMoveDeposit";
    static constexpr const char* kMoveDoneKey = "tagsTaskMoveDepositSuccess";

    // The silver a deposit package of that price holds; 0 for any other price.
    static int depositForPrice(int price);

    // A new move of amount (0 moves nothing but still runs its ticks): the
    // settings say under way and not done, and the ticks count from 0.
    void start(int amount);
    // One timer tick; false when the move is over and the timer should stop
    // (the settings are cleared then).
    bool tick();
    // The move's amount was taken: nothing more is sent.
    void moved() { amount_ = 0; }
    // Sets the settings to under way and not done.
    static void markUnderWay();
    // Clears the settings.
    static void clearKeys();

    int amount() const { return amount_; }
    int ticks() const { return ticks_; }

private:
    // An earlier move request has had neither its answer nor its time-out.
    bool awaiting() const;

    int amount_ = 0;
    int ticks_ = 0;
    int sequence_ = 0;  // the number of the last move request sent, 0 for none
    int epoch_ = 0;     // the hall's wait epoch it was sent under
};
