// The table layer of a shedding-card game. The operations below are the
// ones the card-game notification object calls on its scene, and the
// gateway of the free game message; the table screens build the rest of the
// layer on this class.
#pragma once

#include "framework/BaseGame.h"

struct _tagAUCTION_FINISHED;
struct _tagBANKER_AUCTION;
struct _tagCARDS_PASS;
struct _tagCARDS_THROW;
struct _tagGAME_WIN;
struct _tagSOLO_PLAYER;
struct _tagSTART_GAME;

class SkGame : public BaseGame {
public:
    virtual void NTF_PlayerEnter(_tagSOLO_PLAYER*) {}
    virtual void NTF_PlayerAbort(_tagGAME_ABORT*) {}
    virtual void NTF_CardsThrow(_tagCARDS_THROW*) {}
    virtual void NTF_CardsPass(_tagCARDS_PASS*) {}
    virtual void NTF_StartGame(_tagSTART_GAME*) {}
    virtual void NTF_GameWin(_tagGAME_WIN*) {}
    // With bSuppress 0 sends the free game message (229510) carrying the
    // game message nMsgID; with any other value sends nothing. The client's
    // result (the sequence number, or -1 when it could not send), or 0.
    virtual int REQ_SendMsgToServer(unsigned int nMsgID, int nDataLen, void* pData, long bSuppress);
    virtual void RSP_CardsThrow() {}
    virtual void RSP_CardsPass() {}
    virtual void askRandomTableOk() {}
    virtual void onBankerAuction(_tagBANKER_AUCTION*) {}
    virtual void onAuctionFinished(_tagAUCTION_FINISHED*) {}
    // The server is arranging a table (211300 outside a game).
    virtual void NTF_WaitArrageTable() {}
    // The table information could not be had: clears the pending operation.
    virtual void RSP_GetTableInfoFailed();
    // The turn clock reached zero (after its zero callback).
    virtual void handleClockStop() {}
};
