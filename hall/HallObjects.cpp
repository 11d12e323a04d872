/*
 * Turns raw hall record bytes into engine objects and their fixed-size text fields into strings.
 * Each createWithData starts from a zeroed object, fills its record through copyRecord and returns
 * it autoreleased, so a caller that keeps it must retain it. Text getters pass through FIELD_TEXT
 * to recordText, which bounds the read by the field's size. ILogonSucceed differs in reading
 * through a pointer to a record held elsewhere.
 */
#include "hall/HallObjects.h"

#include <cstring>

std::string recordText(const char* field, std::size_t size) {
    // A field filled to its last byte without a NUL is returned whole: in an 8-byte field, "abc"
    // and a NUL give n = 3, while 8 non-zero bytes give n = 8.
    const void* nul = std::memchr(field, 0, size);
    std::size_t n = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : size;
    return std::string(field, n);
}

template <typename Record>
void copyRecord(Record& rec, const void* data, std::size_t length) {
    std::memset(&rec, 0, sizeof rec);
    // Null data or zero length leaves the record all zero. For a 64-byte record, a 40-byte body
    // leaves bytes 40 to 63 zero, and an 80-byte body loses its last 16.
    if (data && length) std::memcpy(&rec, data, length < sizeof rec ? length : sizeof rec);
}

// The template's body is visible only here, so a record type used from another source file needs
// its own line; without one the call compiles but fails to link.
template void copyRecord<_tagAREA>(_tagAREA&, const void*, std::size_t);
template void copyRecord<_tagROOM>(_tagROOM&, const void*, std::size_t);
template void copyRecord<_tagPLAYER>(_tagPLAYER&, const void*, std::size_t);
template void copyRecord<_tagUSER_GAMEINFO>(_tagUSER_GAMEINFO&, const void*, std::size_t);
template void copyRecord<_tagLOGON_SUCCEED>(_tagLOGON_SUCCEED&, const void*, std::size_t);
template void copyRecord<_tagENTER_ROOM_OK>(_tagENTER_ROOM_OK&, const void*, std::size_t);

// The field must be a real array: for a pointer, sizeof would give the pointer's size as the
// bound.
#define FIELD_TEXT(rec, field) recordText((rec).field, sizeof((rec).field))

// ---- IArea -------------------------------------------------------------------

IArea* IArea::create(int areaId) {
    IArea* a = new IArea();
    a->rec_.nAreaID = areaId;
    a->autorelease();
    return a;
}

IArea* IArea::createWithData(const void* data, std::size_t length) {
    IArea* a = new IArea();
    copyRecord(a->rec_, data, length);
    a->autorelease();
    return a;
}

IArea::IArea() : rooms_(new eng::Array()) {}

// Gives back the reference that new created in the constructor.
IArea::~IArea() { rooms_->release(); }

std::string IArea::getAreaName() const { return FIELD_TEXT(rec_, szAreaName); }

void IArea::addRoom(IRoom* room) {
    if (room) rooms_->addObject(room);
}

void IArea::addRoom(eng::Array* rooms) {
    if (!rooms) return;
    for (eng::Ref* obj : *rooms) addRoom(eng::dynamicCast<IRoom>(obj));
}

IRoom* IArea::getRoomAt(std::size_t index) const { return eng::dynamicCast<IRoom>(rooms_->objectAtIndex(index)); }

// ---- IRoom -------------------------------------------------------------------

IRoom* IRoom::create(int roomId) {
    IRoom* r = new IRoom();
    r->rec_.nRoomID = roomId;
    r->autorelease();
    return r;
}

IRoom* IRoom::createWithData(const void* data, std::size_t length) {
    IRoom* r = new IRoom();
    copyRecord(r->rec_, data, length);
    r->autorelease();
    return r;
}

std::string IRoom::getRoomName() const { return FIELD_TEXT(rec_, szRoomName); }
std::string IRoom::getGameIp() const { return FIELD_TEXT(rec_, szGameIP); }
std::string IRoom::getPassword() const { return FIELD_TEXT(rec_, szPassword); }
std::string IRoom::getWWW() const { return FIELD_TEXT(rec_, szWWW); }
std::string IRoom::getExeName() const { return FIELD_TEXT(rec_, szExeName); }

void IRoom::setRoomName(const char* text, int length) {
    // Clearing first removes the tail of a longer old name, and makes null text or a non-positive
    // length mean an empty name. The text must not point into this same field.
    std::memset(rec_.szRoomName, 0, sizeof rec_.szRoomName);
    // The sign test has to precede the cast, which would turn -1 into a huge size_t.
    if (!text || length <= 0) return;
    // At most 31 bytes, so the field keeps its terminator.
    std::size_t n = static_cast<std::size_t>(length);
    if (n > sizeof rec_.szRoomName - 1) n = sizeof rec_.szRoomName - 1;
    std::memcpy(rec_.szRoomName, text, n);
}

// ---- IPlayer, IUserGameInfo, views -------------------------------------------

IPlayer* IPlayer::createWithData(const void* data, std::size_t length) {
    IPlayer* p = new IPlayer();
    copyRecord(p->rec_, data, length);
    p->autorelease();
    return p;
}

std::string IPlayer::getUserName() const { return FIELD_TEXT(rec_, szUsername); }
std::string IPlayer::getNickName() const { return FIELD_TEXT(rec_, szNickName); }

IUserGameInfo* IUserGameInfo::createWithData(const void* data, std::size_t length) {
    IUserGameInfo* g = new IUserGameInfo();
    copyRecord(g->rec_, data, length);
    g->autorelease();
    return g;
}

std::string ILogonSucceed::getNickName() const { return FIELD_TEXT(*rec_, szNickName); }
std::string ILogonSucceed::getUniqueId() const { return FIELD_TEXT(*rec_, szUniqueID); }
