// Reply dispatch of the hall client: connection events, the success code by
// pending operation, the error codes several requests share, and the codes
// every request may meet. Every read stays within the delivered body.
#include <cstring>
#include <string>
#include <vector>

#include "core/Charset.h"
#include "core/ServerLists.h"
#include "core/StringUtils.h"
#include "core/UserData.h"
#include "engine/Log.h"
#include "engine/Objects.h"
#include "hall/CoreImpl.h"
#include "hall/HallObjects.h"

using namespace hallmsg;

// A view of one delivered message, built on the stack by onDataReceived and passed down the
// dispatch. It points into the request's body without owning or copying it, so a case that needs
// data after the call must copy it out. The readers below bound themselves by length, which lets a
// case read a record from a short or empty body and get zeros instead of foreign memory.
struct CoreImpl::Reply {
    enum Side { kNone, kHall, kRoom };
    zq::ZQClient* client = nullptr;
    Side side = kNone;
    int kind = 0;
    int id = 0;
    // Stays null with length 0 when the request has no body or a length that is not positive. The
    // readers test length before they touch it.
    const char* body = nullptr;
    std::size_t length = 0;
    int sequence = 0;      // the sequence number the reply answers
    Pending pending;       // of the client's side, as it was when the reply came
    bool matched = false;  // the reply carries the pending sequence number

    // The one value (_tagREPLY_VALUE) or the two values (_tagREPLY_TWO_VALUES)
    // of the replies that carry them.
    int value() const { return read<_tagREPLY_VALUE>().value; }
    _tagREPLY_TWO_VALUES two() const { return read<_tagREPLY_TWO_VALUES>(); }
    // The text at offset up to its NUL, at most max bytes and never past the body.
    std::string text(std::size_t offset, std::size_t max = SIZE_MAX) const {
        // With length 10 and offset 4 at most 6 bytes are looked at; a NUL at body[7] cuts the
        // text to 3. Without a NUL the whole rest is taken, so the sender need not terminate the
        // text.
        if (offset >= length) return std::string();
        std::size_t n = length - offset < max ? length - offset : max;
        const void* nul = std::memchr(body + offset, 0, n);
        if (nul) n = static_cast<std::size_t>(static_cast<const char*>(nul) - (body + offset));
        return std::string(body + offset, n);
    }
    // The record at offset; bytes the body lacks read as zero.
    template <typename Record>
    Record read(std::size_t offset = 0) const {
        // Left uninitialised on purpose: copy() clears the full record before it fills it.
        Record rec;
        copy(rec, offset);
        return rec;
    }
    // Copies the record at offset; bytes the body lacks stay zero.
    template <typename Record>
    void copy(Record& rec, std::size_t offset = 0, std::size_t size = sizeof(Record)) const {
        // Clearing first is what makes a short body harmless. For a record of 12 bytes at offset
        // 16 of a 20-byte body, 4 bytes are copied and the other 8 stay zero. Record must be a
        // plain type that may be filled bytewise.
        std::memset(&rec, 0, size);
        if (offset >= length) return;
        const std::size_t n = length - offset < size ? length - offset : size;
        std::memcpy(&rec, body + offset, n);
    }
    // Number of whole records of size bytes after offset, bounded by the count
    // the body declares at offset 0 (a negative count gives none).
    int count(std::size_t offset, std::size_t size) const {
        // The declared count is only an upper limit; the bytes present decide. If 5 records of 32
        // bytes are declared but 96 bytes follow the offset, the result is 96 / 32 = 3. A trailing
        // partial record is dropped by the division.
        const int declared = read<int32_t>();
        if (declared <= 0 || offset >= length) return 0;
        const std::size_t present = (length - offset) / size;
        return static_cast<std::size_t>(declared) < present ? declared : static_cast<int>(present);
    }
    // Does no bounds check: index must be below the result of count() for the same offset and
    // size.
    const char* record(std::size_t offset, std::size_t size, int index) const {
        return body + offset + size * static_cast<std::size_t>(index);
    }
};

namespace {

// A delegate event: the standard text follows when the call returns 1.
inline bool asks(int result) { return result == 1; }

// Declared ahead because onSuccess and dispatchReply use it before its definition at the end of
// the file; both unnamed namespaces are the same one.
template <typename Record>
std::vector<Record> copyRecords(const CoreImpl::Reply& r, std::size_t offset, int count);

}  // namespace

// Settles the request bookkeeping first and runs the handlers after it. The handlers may send new
// requests, so a pending slot cleared after the dispatch would wipe out the request just sent.
// That is also why the reply carries its own copy of the pending entry.
void CoreImpl::onDataReceived(zq::ZQClient* client, _tagCONTEXT_HEAD* context, REQUEST* request) {
    if (!request) return;
    Reply r;
    r.client = client;
    // The null test keeps a null client from matching a connection that does not exist. A client
    // that is neither of the two gets kNone, an empty pending entry and therefore never a match.
    r.side = client && client == hallClient_   ? Reply::kHall
             : client && client == roomClient_ ? Reply::kRoom
                                               : Reply::kNone;
    r.kind = request->kind;
    r.id = request->id;
    if (request->body && request->bodyLength > 0) {
        r.body = request->body;
        r.length = static_cast<std::size_t>(request->bodyLength);
    }
    Pending* side = r.side == Reply::kHall ? &hallPending_ : r.side == Reply::kRoom ? &roomPending_ : nullptr;
    if (side) r.pending = *side;
    // A message without context counts as sequence 0. Since 0 also means that nothing is pending,
    // the next line requires a pending number other than 0 before it compares.
    r.sequence = context ? context->sequence : 0;
    r.matched = r.pending.sequence != 0 && r.sequence == r.pending.sequence;

    // Only kind 2 settles anything; messages of other kinds leave the pending entry and the
    // waiting state alone.
    if (r.kind == 2 && side) {
        if (r.side == Reply::kHall) {
            // Any kind 2 reply on the hall connection ends the hall's waiting flag, even one that
            // answers an older request. The delegate's overlay is hidden below only for the
            // awaited answer.
            hallWaiting_ = false;
            if (r.sequence > 0) {
                // A ring of kAnswersKept numbers, read by hallAnswered(): after slot 31 the next
                // number goes to slot 0 and replaces the oldest one.
                hallAnswers_[hallAnswerNext_] = r.sequence;
                hallAnswerNext_ = (hallAnswerNext_ + 1) % kAnswersKept;
            }
        }
        if (r.matched) {
            // The awaited answer: the request is no longer pending.
            *side = Pending{};
            if (delegate_) delegate_->onHideWaitingProcess();
        }
    }
    // The state above is kept up even without a delegate. From here on the called methods use
    // delegate_ without testing it, so this check must stay ahead of them.
    if (!delegate_) return;
    // Connection events share the id field with reply codes and are taken out here, so they never
    // reach the code tables or show a standard text.
    if (r.id == kEventFailed || r.id == kEventConnected || r.id == kEventClosed) {
        onConnectionEvent(client, r.id);
        return;
    }
    if (dispatchReply(r)) showStandardText(r.id);
}

// Codes with no text, or an empty one, show nothing, so a case may return true without knowing
// whether a text exists. The result of onOtherMessage is not used here.
void CoreImpl::showStandardText(int id) {
    const char* text = StringUtils::getReturnString(static_cast<unsigned int>(id));
    if (text && *text) delegate_->onOtherMessage(text);
}

// Handles connected, failed and closed. The client is compared with the current ones again, so a
// late event of a client that has been replaced cannot start the pulse or report an error for its
// successor.
void CoreImpl::onConnectionEvent(zq::ZQClient* client, int id) {
    const bool hall = client && client == hallClient_;
    const bool room = client && client == roomClient_;
    if (!hall && !room) {
        eng::logDebug("hall: connection event %d of a client that is neither the hall nor the room refused", id);
        return;
    }
    if (id == kEventConnected) {
        startPulse();
        delegate_->onHideWaitingProcess();
        // A new hall connection begins with the version check; its success in onSuccess goes on to
        // ask for the server lists. A new room connection is only reported, and the delegate
        // decides what follows.
        if (hall) {
            hallWaiting_ = false;
            delegate_->resetRemindUpdate();
            checkVersion();
        } else {
            delegate_->onRoomSocketConnected();
        }
        return;
    }
    // Failed and closed are treated alike: the overlay goes away first, then the delegate hears
    // which side was lost.
    delegate_->onHideWaitingProcess();
    if (hall) {
        hallWaiting_ = false;
        delegate_->onHallSocketError();
    } else {
        delegate_->onRoomSocketError();
    }
}

// Code 10: by the pending operation, only for the awaited answer.
bool CoreImpl::onSuccess(const Reply& r) {
    ICoreDelegate* d = delegate_;
    // Uses the copy in the reply, since the connection's own pending entry is already cleared and
    // may be filled again by a request sent from one of these cases.
    switch (r.pending.op) {
    case kOpAreas: {
        const int n = r.count(kAreaListOffset, sizeof(_tagAREA));
        eng::Array* areas = eng::Array::createWithCapacity(static_cast<unsigned>(n));
        for (int i = 0; i < n; ++i)
            areas->addObject(IArea::createWithData(r.record(kAreaListOffset, sizeof(_tagAREA), i), sizeof(_tagAREA)));
        return asks(d->onGetAreasSucceed(areas));
    }
    case kOpRooms: {
        const int n = r.count(kRoomListOffset, sizeof(_tagROOM));
        // An insertion sort by lay order. Rooms arriving with orders 2, 1, 2 end up as 1, then the
        // first 2, then the second 2. The comparison with <= is what keeps equal ones in arrival
        // order.
        std::vector<IRoom*> ordered;
        ordered.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            IRoom* room = IRoom::createWithData(r.record(kRoomListOffset, sizeof(_tagROOM), i), sizeof(_tagROOM));
            // Before the first room whose lay order is greater: equal lay
            // orders keep their arrival order.
            auto pos = ordered.begin();
            while (pos != ordered.end() && (*pos)->getLayOrder() <= room->getLayOrder()) ++pos;
            ordered.insert(pos, room);
        }
        eng::Array* rooms = eng::Array::createWithCapacity(static_cast<unsigned>(n));
        for (IRoom* room : ordered) rooms->addObject(room);
        return asks(d->onGetRoomsSucceed(rooms));
    }
    case kOpSafeDeposit: {
        const auto box = r.read<_tagSAFE_DEPOSIT_OK>();
        return asks(d->onQuerySafeDepositSucceed(box.deposit, box.hasPassword));
    }
    case kOpBackDeposit: return asks(d->onQueryBackDepositSucceed(r.read<_tagBACK_DEPOSIT_OK>().deposit));
    case kOpMoveSafeDeposit: return asks(d->onMoveSafeDepositSucceed());
    case kOpMoveBackDeposit: return asks(d->onMoveBackDepositSucceed());
    case kOpTransferSafeDeposit: return asks(d->onTransferSafeDepositSucceed());
    case kOpTransferBackDeposit: return asks(d->onTransferBackDepositSucceed());
    case kOpTakeSalary: return asks(d->onTakeSalaryDepositSucceed());
    case kOpRandomKey: return asks(d->onGetRndKeySucceed(r.read<_tagREPLY_VALUE>().value));
    case kOpCheckVersion: {
        // Taken before any other work, so that the version check and the delegate's handling do
        // not count in the delay that getNetworkDelay() reports.
        versionReplied_ = Clock::now();
        r.copy(hallVersion_);
        std::string text;
        // Only the returned status is used here; the text is dropped. The reply must be in
        // hallVersion_ before this point, so that the kept record is current when the status is
        // worked out and the delegate is told.
        d->setHallUpdateStatus(versionCheck(text, false));
        getServerLists();
        return asks(d->onCheckVersionSucceed());
    }
    case kOpUpdateServers: {
        const int n = r.count(kServerListOffset, sizeof(_tagSERVER));
        std::vector<_tagSERVER> servers = copyRecords<_tagSERVER>(r, kServerListOffset, n);
        // The list is stored before the update is started, so the update step can find the servers
        // of this reply. The result is true whatever the list holds, so the standard text follows.
        ServerLists::saveDownloadSvr(n, servers.data());
        gotoUpdateVersion();
        return true;
    }
    case kOpQueryUserName: return asks(d->onQueryUserNameSucceed());
    case kOpQueryMember: {
        const auto member = r.read<_tagQUERY_MEMBER_OK>();
        return asks(d->onQueryMemberSucceed(member.a, member.b, member.c));
    }
    // The record is stored before the delegate is called, which lets the handler read it through
    // userGameInfo().
    case kOpUserGameInfo: r.copy(gameInfo_); return asks(d->onQueryUserGameInfoSucceed());
    case kOpSalaryDeposit: return asks(d->onQuerySalaryDepositSucceed(r.read<_tagSALARY_DEPOSIT_OK>().deposit));
    case kOpQueryWealth: return asks(d->onQueryWealthSucceed(r.read<_tagQUERY_WEALTH_OK>().wealth));
    case kOpModifyUserName: return asks(d->onModifyUserNameSucceed());
    case kOpExchangeWealth: return asks(d->onExchangeWealthSucceed());
    case kOpResetPassword: return asks(d->onResetPasswordSucceed());
    case kOpRegNick: return asks(d->onRegNickInfoSucceed());
    case kOpNewTable: {
        const auto seat = r.read<_tagTABLE_CHAIR_OK>();
        return asks(d->onGetNewTableSucceed(seat.table, seat.chair));
    }
    case kOpAskEnterGame: {
        const auto seat = r.read<_tagTABLE_CHAIR_OK>();
        return asks(d->onAskEnterGameSucceed(seat.table, seat.chair));
    }
    case kOpWebSign: {
        // Builds on the address kept by the kNeedActivate case. "page" with user 7 and sign "ab"
        // becomes "page?uid=7&sign=ab", and "page?x=1" becomes "page?x=1&uid=7&sign=ab". The sign
        // is the text right after the fixed record.
        std::string address = activateAddress_;
        address += address.find('?') == std::string::npos ? "?" : "&";
        address +=
            "uid=" + std::to_string(r.read<_tagWEB_SIGN_OK>().userId) + "&sign=" + r.text(sizeof(_tagWEB_SIGN_OK));
        return asks(d->onGetWebSignSucceed(address.c_str()));
    }
    case kOpQuickSignUp: {
        const auto account = r.read<_tagQUICK_SIGNUP_OK>();
        const std::string name = recordText(account.name, sizeof account.name);
        const std::string password = recordText(account.password, sizeof account.password);
        return asks(d->onQuickSignUpSucceed(name.c_str(), password.c_str(), 16));
    }
    case kOpUpdateUserInfo: {
        const auto info = r.read<_tagUPDATE_USER_INFO_OK>();
        return asks(d->onUpdateSpecifyUserInfoSucceed(info.a, info.b, info.c));
    }
    case kOpGameVersion:
        // The version is stored first, then the update servers are requested. No text is shown,
        // because this is a step within the update sequence.
        r.copy(gameVersion_);
        getUpdateServer();
        return false;
    case kOpAssistServers: {
        const int n = r.count(kAssistListOffset, sizeof(_tagASSIST_SERVER));
        // A copy of the records that lives for the call.
        std::vector<_tagASSIST_SERVER> servers = copyRecords<_tagASSIST_SERVER>(r, kAssistListOffset, n);
        // An empty list is passed as null with count 0. The array is gone when the call returns,
        // so the delegate must copy what it wants to keep.
        return asks(d->onGetAssistSvrOK(n, servers.empty() ? nullptr : servers.data()));
    }
    // Operations without a case of their own have nothing to store or report beyond the standard
    // text for success.
    default: return true;
    }
}

// Error codes whose meaning depends on the pending operation. Returns false
// for any other code; otherwise text tells whether the standard text follows
// (always when the operation has no handler for the code).
bool CoreImpl::onOperationError(const Reply& r, bool& text) {
    // Gives two answers: the return value says whether the code belongs here, and text says
    // whether the standard text follows. If kObjectExist arrives while kOpSignUp is pending and
    // the delegate returns 0, the result is true with text false, and nothing more is shown. While
    // kOpAreas is pending, text stays true.
    ICoreDelegate* d = delegate_;
    const int op = r.pending.op;
    // Lets a case finish in one statement: it stores the delegate's wish in text and returns true
    // for "handled".
    auto call = [&text](int result) {
        text = asks(result);
        return true;
    };
    text = true;
    switch (r.id) {
    case kObjectNotExist:
        switch (op) {
        case kOpQueryUserName: return call(d->onQueryUserNameObjectNotExsit());
        case kOpRandomKey: return call(d->onGetRndKeyObjectNotExsit());
        case kOpMoveSafeDeposit: return call(d->onMoveSafeDepositObjectNotExsit());
        case kOpMoveBackDeposit: return call(d->onMoveBackDepositObjectNotExsit());
        case kOpResetPassword: return call(d->onMoveResetPasswordObjectNotExsit());
        case kOpSignUp: return call(d->onSignUpObjectNotExsit());
        case kOpLogon: return call(d->onLoginObjectNotExsit());
        case kOpUserGameInfo: return call(d->onQueryGameUserInfoObjectNotExsit());
        }
        return true;
    case kObjectExist:
        switch (op) {
        case kOpSignUp: return call(d->onSignUpObjectExist());
        case kOpQuickSignUp: return call(d->onQuickSignUpObjectExist());
        case kOpModifyUserName: return call(d->onModifyUserNameObjectExist());
        case kOpEnterRoom: return call(d->onEnterRoomObjectExist());
        }
        return true;
    case kInvalidParam:
        switch (op) {
        case kOpMoveSafeDeposit: return call(d->onMoveSafeDepositInvalidParam());
        case kOpMoveBackDeposit: return call(d->onMoveBackDepositInvalidParam());
        }
        return true;
    case kDepositNotEnough:
        // This code also requires the pending sequence number; otherwise the pending operation
        // says nothing about the reply and only the standard text follows.
        if (!r.matched) return true;
        switch (op) {
        case kOpMoveSafeDeposit: return call(d->onMoveSafeDepositNotEnough());
        case kOpMoveBackDeposit: return call(d->onMoveBackDepositNotEnough());
        case kOpTransferSafeDeposit: return call(d->onTransferSafeDepositNotEnough());
        case kOpTransferBackDeposit: return call(d->onTransferBackDepositNotEnough());
        case kOpTakeSalary: return call(d->onTakeSalaryDepositNotEnough());
        case kOpEnterRoom: return call(d->onEnterRoomDepositNotEnough(r.two().first, r.two().second));
        case kOpNewTable: return call(d->onGetNewTableDepositNotEnough());
        }
        return true;
    case kNoThisFunction:
        if (op == kOpEnterRoom) return call(d->onEnterRoomNoThisFunction());
        return true;
    case kHardIdMismatch:
        switch (op) {
        case kOpResetPassword: return call(d->onResetPasswordHardIdMisMatch());
        case kOpLogon: return call(d->onLoginHardIdMisMatch());
        case kOpEnterRoom: return call(d->onEnterRoomHardIdMisMatch());
        }
        return true;
    case kContinuePwdWrong:
        switch (op) {
        case kOpMoveSafeDeposit: return call(d->onMoveSafeDepositContinuePwdWrong());
        case kOpLogon: return call(d->onLogonContinuePwdWrong());
        }
        return true;
    // Sends the caller on to its general code table; the value left in text is then not used.
    default: return false;
    }
}

void CoreImpl::onEnterRoomReply(const Reply& r, bool hidden) {
    // State and records are complete before any delegate call, since the delegate reads them back
    // through this object. The order is room record, player record, fillGamePlayer, then the seat
    // decision.
    inRoom_ = true;
    r.copy(enterRoom_);
    // The reply carries the first part of the player record; the rest is kept.
    std::memset(&player_, 0, kEnterRoomPlayerBytes);
    // Guards the unsigned subtraction below, which would wrap to a huge size for a body that ends
    // before the player part. If fewer than kEnterRoomPlayerBytes follow, the missing ones stay
    // zero from the memset.
    if (r.length > static_cast<std::size_t>(kEnterRoomPlayerOffset)) {
        const std::size_t n = r.length - kEnterRoomPlayerOffset < kEnterRoomPlayerBytes
                                  ? r.length - kEnterRoomPlayerOffset
                                  : kEnterRoomPlayerBytes;
        std::memcpy(&player_, r.body + kEnterRoomPlayerOffset, n);
    }
    delegate_->fillGamePlayer();
    // Evaluated after fillGamePlayer, so it sees whatever that call leaves in the record. Either
    // number at -1 means there is no seat yet; 0 is a valid table or chair.
    const bool seated = player_.nTableNO != -1 && player_.nChairNO != -1;
    // A seated player has entered and the delegate is told. Otherwise a seat is requested first,
    // by a different request for each room type, and the delegate hears of it through the answer
    // to that request.
    if (hidden) {
        if (seated) delegate_->onEnterCloakingRoomOk();
        else askEnterGame(delegate_->getCurrentRoomId());
    } else {
        if (seated) delegate_->onEnterRoomOk();
        else getNewTable(delegate_->getCurrentAreaId(), delegate_->getCurrentRoomId(), -1);
    }
}

// Returns whether the standard text of the code follows.
bool CoreImpl::dispatchReply(const Reply& r) {
    // Three stages in a fixed order: the success code, the errors that depend on the pending
    // operation, then the codes with one meaning for every request. The second stage must precede
    // the third so that a handler for the operation gets the code first.
    ICoreDelegate* d = delegate_;
    if (r.id == kSuccess) {
        // Success carries no hint of what succeeded, so it is used only when it answers the
        // pending request. An old or unrelated success is logged and gets at most the standard
        // text.
        if (r.kind == 2 && r.matched) return onSuccess(r);
        eng::logDebug("hall: success code on sequence %d refused (pending sequence %d, kind %d)", r.sequence,
                      r.pending.sequence, r.kind);
        return true;
    }

    bool text = true;
    if (onOperationError(r, text)) return text;

    // These codes are not tied to the pending sequence number, so messages the server sends
    // unasked, such as administrator notices or a forced logoff, are handled too.
    switch (r.id) {
    case kDataError: return asks(d->onUpdateSpecifyUserInfoDataError());
    case kPasswordWrong: return asks(d->onLoginPasswordWrong());
    case kRegUserOk: {
        // The kept name is in GBK while the saved user list takes UTF-8, so it is converted before
        // saving. The list is updated before the delegate hears of the registration.
        const std::string utf8 = Charset::convertToString(Charset::kGbkToUtf8, lastGbName_);
        UserData::saveUserList20(utf8.c_str(), r.value(), true, lastPassword_.c_str());
        return asks(d->onRegUserOk());
    }
    case kAdminMsgToRoom: {
        const std::string msg = r.text(sizeof(_tagADMIN_MSG_HEAD));
        return asks(d->onAdminMsgToRoom(msg.c_str(), r.read<_tagADMIN_MSG_HEAD>().value));
    }
    case kKickedOffByAdmin:
    case kKickedOffByAdmin2: return asks(d->onKickedOffByAdmin());
    case kLogonAgain: return asks(d->onKickedOffLogonAgain());
    case kExperienceNotEnough: return asks(d->onExperienceNotEnough(r.two().first, r.two().second));
    case kLevelNotEnough: return asks(d->onLevelNotEnough(r.two().first, r.two().second));
    case kRoomFull: return asks(d->onRoomFull());
    case kNoChairs: return asks(d->onNoChairs());
    case kIpForbidden: return asks(d->onIpForbidden());
    case kContinueReg: return asks(d->onContinueReg());
    case kNoRightsToEnter: return asks(d->onNoRightsToEnter());
    case kPlayingGame: return asks(d->onPlayingGame());
    // Where the delegate's result is ignored and true returned, as here and in several cases
    // below, the delegate cannot suppress the standard text.
    case kSystemLocked: d->onSystemLocked(); return true;
    case kForbidWord: return asks(d->onForbidWord());
    case kDepositOverflow: return asks(d->onDepositOverFlow(r.two().first, r.two().second));
    case kErrorInformation: {
        const std::string msg = r.text(0);
        // The size is that of the text up to its first NUL, not of the body. The operation is 0
        // when nothing was pending.
        return asks(d->onErrorInformation(r.pending.op, msg.c_str(), static_cast<int>(msg.size())));
    }
    case kInvalidWord: return asks(d->onInvalidWord());
    case kRoomForbidIp: {
        const std::string msg = r.text(0);
        return asks(d->onRoomForbidIp(msg.c_str(), static_cast<int>(msg.size())));
    }
    case kScoreNotEnough: return asks(d->onSocreNotEnough(r.two().first, r.two().second));
    case kScoreOverflow: d->onScoreOverflow(r.two().first, r.two().second); return true;
    case kNeedLogon: return asks(d->onNeedLogon());
    case kRoomNotExist: return asks(d->onRoomNotExist());
    case kRoomNeedHidden: return asks(d->onRoomNeedDXXW(r.value()));
    case kOldHallBuild:
        // Overrides the status from the last version check, so the update decision follows the
        // server's refusal; the next version check reply overwrites it again. The servers are
        // requested before the delegate is told, and no standard text follows.
        hallVersion_.status = kUpdateMajor;
        getUpdateServer();
        d->onOldHallBuildNo();
        return false;
    case kForbidNoDianXinIp: return asks(d->onForbidNoDianXinIp());
    case kForbidEnterRoom: return asks(d->onForbidEnterRoom(r.value()));
    case kForbidSameHardId: return asks(d->onForbidSameHardId());
    case kForbidSameIpInRoom: return asks(d->onForbidSameIpInRoom());
    case kRoomDianXin: return asks(d->onRoomDianXin());
    case kScreenNotEnough: return asks(d->onScreenNotEnough());
    case kWinSystemNotEnough: return asks(d->onWinSystemNotEnough());
    case kWinSystemNotSupport: return asks(d->onWinSystemNotSupport());
    case kForbidProxy: return asks(d->onForbidProxy());
    case kOldExeMinor:
        // The three old-program codes share one pattern: set the matching status, tell the
        // delegate, then ask for the game version. They differ only in the status and the delegate
        // call, and the standard text follows each of them.
        hallVersion_.status = kUpdateMinor;
        d->onOldExeMinorVer();
        checkGameVersion();
        return true;
    case kOldExeMajor:
        hallVersion_.status = kUpdateMajor;
        d->onOldExeMajorVer();
        checkGameVersion();
        return true;
    // Passed on as the same 32 bits without a sign: a value of -1 reaches the delegate as
    // 4294967295.
    case kForbidProxyIp: d->onForbidProxyIp(static_cast<unsigned int>(r.value())); return true;
    // Shows a text of its own, looked up by name, through the general message call; the standard
    // text for the code follows only if that call returns 1.
    case kPlayScoreNotEnough: return asks(d->onOtherMessage(StringUtils::getStringById("HLS_ROOMSCORE_NOTENOUGH2")));
    case kPlayScoreOverflow: d->onPlayScoreOverflow(r.two().first, r.two().second); return true;
    case kBoutNotEnough: return asks(d->onBoutNotEnough(r.value()));
    case kTimeCostNotEnough: return asks(d->onTimeCostNotEnough(r.value()));
    case kRoomNeedSignup: return asks(d->onRoomNeedSignup());
    case kMatchScoreNotEnough: return asks(d->onMatchScoreNotEnough());
    case kOldExeBuild:
        hallVersion_.status = kUpdateBuild;
        d->onOldExeBuildNo();
        checkGameVersion();
        return true;
    case kNeedActivate: {
        _tagUSER_ACTIVATE activate;
        r.copy(activate);
        // Must be kept before the sign is requested, because the web sign answer is appended to
        // this address. The user sees nothing until then, hence the false below.
        activateAddress_ = recordText(activate.address, sizeof activate.address);
        getWebSign(activate);
        return false;
    }
    case kForbidVirtual: return asks(d->onForbidVirtual());
    case kNotMobileUser: return asks(d->onNotMobileUser());
    case kInputLimitDaily: return asks(d->onInputLimitDaily(r.two().first, r.two().second));
    case kServiceBusy: return asks(d->onServiceBusy());
    case kLogonOk:
        r.copy(logon_);
        // The name being logged in becomes the last used name only once the server accepts it, so
        // a failed attempt leaves the earlier name in place. Both the record and the name are set
        // before the delegate is called.
        lastGbName_ = loginingGbName_;
        return asks(d->onLogonSucceed());
    case kKeepDepositLimit: return asks(d->onKeepDepositLimit(r.two().first, r.two().second));
    case kNotQuickRegUser: return asks(d->onNotQuickRegUser());
    case kUserLocked: d->onUserLocked(); return true;
    case kUserForbidden: d->onUserForbidden(); return true;
    case kForbidExpiration: d->onForbidExpiration(); return true;
    case kForbidUnexpiration: return asks(d->onForbidUnexpiration(r.value()));
    case kEnterRoomOk: onEnterRoomReply(r, false); return false;
    case kEnterHiddenRoomOk: onEnterRoomReply(r, true); return false;
    case kHallServers: {
        const int n = r.count(kServerListOffset, sizeof(_tagSERVER));
        std::vector<_tagSERVER> servers = copyRecords<_tagSERVER>(r, kServerListOffset, n);
        // The count passed along equals the vector's size, already limited to the records that are
        // present.
        ServerLists::saveHallSvr(n, servers.data());
        return true;
    }
    case kRoomUsersOk: {
        std::vector<UserItem> items =
            copyRecords<UserItem>(r, kRoomUsersOffset, r.count(kRoomUsersOffset, sizeof(UserItem)));
        d->onGetRoomUsersOk(items);
        return false;
    }
    case kGameLevelOk: {
        const std::string level = r.text(sizeof(_tagGAME_LEVEL_HEAD));
        return asks(d->onGetGameLevelOk(level.c_str()));
    }
    case kSystemMessage: {
        const std::string msg = r.text(0);
        return asks(d->onSystemMessage(msg.c_str(), static_cast<int>(msg.size())));
    }
    case kMatchFinished: return asks(d->onMatchFinished());
    case kPayResult: {
        _tagPAY_RESULT result;
        r.copy(result);
        // Points to a local copy that ends with this case, so the delegate must not keep the
        // pointer.
        d->onPayResult(&result);
        return true;
    }
    // An unknown code is logged and still gets its standard text if there is one.
    default: eng::logDebug("hall: reply %d not handled", r.id); return true;
    }
}

namespace {

// Copies the records bytewise into properly aligned storage, which the body at an arbitrary offset
// need not offer. The count must come from Reply::count() with the same offset and record size,
// because the copy itself checks no bounds.
template <typename Record>
std::vector<Record> copyRecords(const CoreImpl::Reply& r, std::size_t offset, int count) {
    std::vector<Record> out(static_cast<std::size_t>(count > 0 ? count : 0));
    // The test for an empty vector also keeps record() from doing arithmetic on the null body of
    // an empty message.
    if (!out.empty()) std::memcpy(out.data(), r.record(offset, sizeof(Record), 0), sizeof(Record) * out.size());
    return out;
}

}  // namespace
