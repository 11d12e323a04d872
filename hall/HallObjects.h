// Engine objects wrapping one copy of a hall record each, with read-only
// getters (and the few setters the hall uses). Text getters return a copy of
// the field up to its NUL, never reading past the field.
#pragma once

#include <cstddef>
#include <string>

#include "engine/Objects.h"
#include "engine/Ref.h"
#include "hall/HallRecords.h"

// Declared ahead because IArea uses IRoom pointers before the class is defined below.
class IRoom;

// Holds two independent things: the area's record, and a list of rooms that starts empty even when
// the record comes from the wire. Rooms arrive only through addRoom or through the array that
// getRooms hands out, and nothing here compares a room's area id with the area's own.
class IArea : public eng::Ref {
public:
    // A zeroed area record holding the id, with no rooms; autoreleased.
    static IArea* create(int areaId);
    // A copy of the first bytes of a wire record (a shorter body is zero-filled).
    static IArea* createWithData(const void* data, std::size_t length);

    int getAreaId() const { return rec_.nAreaID; }
    int getAreaType() const { return rec_.nAreaType; }
    int getSubType() const { return rec_.nSubType; }
    int getStatus() const { return rec_.nStatus; }
    int getLayOrder() const { return rec_.nLayOrder; }
    int getOptions() const { return rec_.nOptions; }
    int getFontColor() const { return rec_.nFontColor; }
    int getIconId() const { return rec_.nIconID; }
    int getGifId() const { return rec_.nGifID; }
    int getGameId() const { return rec_.nGameID; }
    int getServerId() const { return rec_.nServerID; }
    // GBK.
    std::string getAreaName() const;

    // Appends one room, or every room of an engine array (other objects of
    // the array are skipped).
    void addRoom(IRoom* room);
    // A null array is ignored. Each element goes through the single-room overload, which drops the
    // null left by a failed cast, so an array of room, other object, room adds two rooms in their
    // original order.
    void addRoom(eng::Array* rooms);
    // The area's rooms (engine array of IRoom, retained by the area).
    eng::Array* getRooms() const { return rooms_; }
    // Valid indexes run from 0 to getRoomCount() - 1; the index is handed to the array as it is.
    // The cast is needed because the array stores plain engine objects.
    IRoom* getRoomAt(std::size_t index) const;
    std::size_t getRoomCount() const { return rooms_->count(); }

    // A reference to the live record, not a snapshot: it is valid only as long as the area exists.
    const _tagAREA& record() const { return rec_; }

    ~IArea() override;

private:
    // Private so that outside code has to use the factories, which put the object on the heap and
    // autorelease it before returning it.
    IArea();
    // The empty braces zero the record, which create() relies on when it sets nothing but the id.
    _tagAREA rec_{};
    // Set once in the constructor and released in the destructor, so it is non-null for the area's
    // whole life. getRooms adds no reference, so a caller that needs the array after the area is
    // gone must retain it.
    eng::Array* rooms_;
};

// The setters change only this object's own copy of the record; they send nothing and notify
// nobody.
class IRoom : public eng::Ref {
public:
    // A zeroed room record holding the id; autoreleased.
    static IRoom* create(int roomId);
    // Accepts a body of any length, as for areas. Null data still yields a room, with id 0 and
    // empty texts, so a non-null result does not prove that a body arrived.
    static IRoom* createWithData(const void* data, std::size_t length);

    int getRoomId() const { return rec_.nRoomID; }
    int getRoomType() const { return rec_.nRoomType; }
    int getSubType() const { return rec_.nSubType; }
    int getStatus() const { return rec_.nStatus; }
    int getLayOrder() const { return rec_.nLayOrder; }
    // Changes the number alone. An area holding this room keeps its list in the order the rooms
    // were added, so a caller that shows rooms by this value has to sort them itself.
    void setLayOrder(int order) { rec_.nLayOrder = order; }
    int getOptions() const { return rec_.nOptions; }
    // Replaces the whole value. To add a bit, combine it with the current one: with options 0x5,
    // setOptions(getOptions() | 0x2) stores 0x7, while setOptions(0x2) stores 0x2 and drops the
    // others.
    void setOptions(int options) { rec_.nOptions = options; }
    int getFontColor() const { return rec_.nFontColor; }
    int getIconId() const { return rec_.nIconID; }
    int getGifID() const { return rec_.nGifID; }
    int getGameId() const { return rec_.nGameID; }
    int getGameVid() const { return rec_.nGameVID; }
    int getGameDbId() const { return rec_.nGameDBID; }
    int getMatchId() const { return rec_.nMatchID; }
    int getAreaId() const { return rec_.nAreaID; }
    int getPort() const { return rec_.nPort; }
    int getGamePort() const { return rec_.nGamePort; }
    int getTableId() const { return rec_.nTableID; }
    int getTableIdPlay() const { return rec_.nTableIDPlay; }
    int getTableStyle() const { return rec_.nTableStyle; }
    int getBoyClothing() const { return rec_.nBoyClothing; }
    int getGirlClothing() const { return rec_.nGirlClothing; }
    int getTableCount() const { return rec_.nTableCount; }
    int getChairCount() const { return rec_.nChairCount; }
    int getUsersOnline() const { return rec_.nUsersOnline; }
    int getMinScore() const { return rec_.nMinScore; }
    int getMaxScore() const { return rec_.nMaxScore; }
    int getMinPlayScore() const { return rec_.nMinPlayScore; }
    int getMaxPlayScore() const { return rec_.nMaxPlayScore; }
    int getMinDeposit() const { return rec_.nMinDeposit; }
    // Stored without comparison to the maximum, as setMaxDeposit does without looking at the
    // minimum, so the two can be set in either order and the caller keeps them consistent.
    void setMinDeposit(int v) { rec_.nMinDeposit = v; }
    int getMaxDeposit() const { return rec_.nMaxDeposit; }
    void setMaxDeposit(int v) { rec_.nMaxDeposit = v; }
    int getMinLevel() const { return rec_.nMinLevel; }
    int getMinExperience() const { return rec_.nMinExperience; }
    int getMaxUsers() const { return rec_.nMaxUsers; }
    int getExeMajorVer() const { return rec_.nExeMajorVer; }
    int getExeMinorVer() const { return rec_.nExeMinorVer; }
    int getInactiveSecond() const { return rec_.nInactiveSecond; }
    int getHallBuildNo() const { return rec_.nHallBuildNO; }
    int getGiftScore() const { return rec_.nGiftScore; }
    int getGiftDeposit() const { return rec_.nGiftDeposit; }
    int getGameParam() const { return rec_.nGameParam; }
    int getGameData() const { return rec_.nGameData; }
    int getMinSalarySecond() const { return rec_.nMinSalarySecond; }
    int getMaxSalarySecond() const { return rec_.nMaxSalarySecond; }
    int getUnitSalary() const { return rec_.nUnitSalary; }
    int getMinBoutSecond() const { return rec_.nMinBoutSecond; }
    int getMaxBoutSecond() const { return rec_.nMaxBoutSecond; }
    int getConfigs() const { return rec_.dwConfigs; }
    int getManages() const { return rec_.dwManages; }
    int getGameOptions() const { return rec_.dwGameOptions; }
    int getActivityClothings() const { return rec_.nActivityClothings; }
    // GBK name.
    std::string getRoomName() const;
    // Copies length bytes of text (at most 31, so a terminator stays) into the name.
    void setRoomName(const char* text, int length);
    // This and the next three getters build a new string at each call; a field whose first byte is
    // NUL, as in a room made by create(), gives an empty one.
    std::string getGameIp() const;
    std::string getPassword() const;
    std::string getWWW() const;
    std::string getExeName() const;

    // Refers to the live record, so a later setRoomName or setOptions shows through a reference
    // taken earlier.
    const _tagROOM& record() const { return rec_; }

private:
    IRoom() = default;
    // Zeroed by its braces, since the defaulted constructor sets nothing itself.
    _tagROOM rec_{};
};

class IPlayer : public eng::Ref {
public:
    // The only way to make a player. Fields beyond the end of a short body read as 0 or as empty
    // text.
    static IPlayer* createWithData(const void* data, std::size_t length);

    int getUserId() const { return rec_.nUserID; }
    // The stored type with bit 0x800 set.
    int getUserType() const { return rec_.nUserType | 0x800; }
    int getStatus() const { return rec_.nStatus; }
    int getTableNo() const { return rec_.nTableNO; }
    // Table and chair are set separately, so moving a player takes both calls; between them the
    // record pairs the new table with the old chair.
    void setTableNo(int v) { rec_.nTableNO = v; }
    int getChairNo() const { return rec_.nChairNO; }
    void setChairNo(int v) { rec_.nChairNO = v; }
    int getNickSex() const { return rec_.nNickSex; }
    int getPortrait() const { return rec_.nPortrait; }
    int getNetSpeed() const { return rec_.nNetSpeed; }
    int getClothingId() const { return rec_.nClothingID; }
    std::string getUserName() const;
    std::string getNickName() const;
    int getDeposit() const { return rec_.nDeposit; }
    int getPlayerLevel() const { return rec_.nPlayerLevel; }
    int getScore() const { return rec_.nScore; }
    int getBreakOff() const { return rec_.nBreakOff; }
    int getWin() const { return rec_.nWin; }
    int getLoss() const { return rec_.nLoss; }
    int getStandOff() const { return rec_.nStandOff; }
    int getBout() const { return rec_.nBout; }
    int getTimeCost() const { return rec_.nTimeCost; }

    // Holds the user type as stored, without the bit getUserType adds: a stored 0x1 is 0x1 here
    // and 0x801 from the getter.
    const _tagPLAYER& record() const { return rec_; }

private:
    IPlayer() = default;
    _tagPLAYER rec_{};
};

// Keeps its own deposit, score and win counts, separate from those in IPlayer. Setting them here
// leaves an IPlayer with the same user id unchanged.
class IUserGameInfo : public eng::Ref {
public:
    static IUserGameInfo* createWithData(const void* data, std::size_t length);

    int getUserId() const { return rec_.nUserID; }
    int getDeposit() const { return rec_.nDeposit; }
    void setDepoist(int v) { rec_.nDeposit = v; }
    // Forwards to the other spelling, so both names write the same field and callers of either see
    // the same result from getDeposit.
    void setDeposit(int v) { setDepoist(v); }
    int getScore() const { return rec_.nScore; }
    void setScore(int v) { rec_.nScore = v; }
    int getBreakOff() const { return rec_.nBreakOff; }
    int getWin() const { return rec_.nWin; }
    int getLoss() const { return rec_.nLoss; }
    int getStandOff() const { return rec_.nStandOff; }
    int getBout() const { return rec_.nBout; }
    int getTimeCost() const { return rec_.nTimeCost; }

    const _tagUSER_GAMEINFO& record() const { return rec_; }

private:
    IUserGameInfo() = default;
    _tagUSER_GAMEINFO rec_{};
};

// Views over a record owned by someone else.
class ILogonSucceed {
public:
    // Stores the pointer without copying or retaining. The record must be non-null and outlive
    // this view, because the getters dereference it at each call and so also see later changes to
    // it.
    explicit ILogonSucceed(const _tagLOGON_SUCCEED* rec) : rec_(rec) {}
    int getUserId() const { return rec_->nUserID; }
    int getNickSex() const { return rec_->nNickSex; }
    int getPortrait() const { return rec_->nPortrait; }
    // Returned as stored, unlike IPlayer::getUserType, which sets 0x800; allow for that bit before
    // comparing the two.
    int getUserType() const { return rec_->nUserType; }
    int getClothingId() const { return rec_->nClothingID; }
    int getRegisterGroup() const { return rec_->nRegisterGroup; }
    int getDownloadGroup() const { return rec_->nDownloadGroup; }
    int getAgentGroupId() const { return rec_->nAgentGroupID; }
    int getExpiration() const { return rec_->nExpiration; }
    int getPlayRoom() const { return rec_->nPlayRoom; }
    // The string is a copy, so it stays usable after the record is gone.
    std::string getNickName() const;
    std::string getUniqueId() const;

private:
    const _tagLOGON_SUCCEED* rec_;
};

class IEnterRoomOk {
public:
    // The same lifetime rule as for ILogonSucceed applies: the caller keeps the record alive while
    // the view is in use.
    explicit IEnterRoomOk(const _tagENTER_ROOM_OK* rec) : rec_(rec) {}
    int getRoomTokenId() const { return rec_->nRoomTokenID; }

private:
    const _tagENTER_ROOM_OK* rec_;
};

// Text of a fixed-size field up to its first NUL (at most size bytes).
std::string recordText(const char* field, std::size_t size);

// Copies the first bytes of a wire body into a record; the rest stays zero.
template <typename Record>
void copyRecord(Record& rec, const void* data, std::size_t length);
