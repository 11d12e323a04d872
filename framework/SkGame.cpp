#include "framework/SkGame.h"

#include "framework/GameConnect.h"

int SkGame::REQ_SendMsgToServer(unsigned int nMsgID, int nDataLen, void* pData, long bSuppress) {
    auto* sk = dynamic_cast<CSKGameConnect*>(connect);
    if (bSuppress != 0 || !sk || nDataLen < 0) return 0;
    return sk->SendMsgToServer(nMsgID, static_cast<unsigned int>(nDataLen), pData, false);
}

void SkGame::RSP_GetTableInfoFailed() {
    clearPending();
    getTableInfoFailed();
}
