/*
 * Turns a raw game-over record into a modal result dialog. ResultFigures::read copies the figures
 * out by byte offset, the CResultPlaneBase helpers each draw one part from them, and
 * ResultPlane::init calls those helpers in order for the three-seat table. initFrame has to run
 * first, because it creates the content node and the frame measurements the other helpers position
 * by, and addMenu has to precede addButton. The closing buttons end in dismiss, which reports a
 * code to the listener and removes the dialog, while sharing takes a delayed screenshot. onExit
 * gives back the cached sheets, texture and animations.
 */
#include "game/panels/ResultPlane.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/Charset.h"
#include "core/HallInterface.h"
#include "core/NumberLabel.h"
#include "core/StringUtils.h"
#include "core/TwoPhase.h"
#include "core/VisibleArea.h"
#include "engine/Action.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/plugin/ShareKit.h"
#include "game/panels/GameAudio.h"
#include "game/panels/ResultCards.h"
#include "game/panels/ShareSupport.h"
#include "game/rules/MyGameWinApp.h"

namespace {

// Byte offsets shared by the game-over records of both variants.
constexpr std::size_t kAtKind = 0;
// The two variants have different record types but keep these fields at the same places, so a
// single reader can serve both without knowing the type.
constexpr std::size_t kAtOdds = 92;
constexpr std::size_t kAtDepositDiff = 192;
constexpr std::size_t kAtTableFee = 224;
constexpr std::size_t kAtWinner = 2992;
constexpr std::size_t kAtHuKind = 2996;
constexpr std::size_t kAtHuPoints = 3012;
constexpr std::size_t kAtBasePoints = 3016;
constexpr std::size_t kAtSelfDrawn = 3020;
constexpr std::size_t kAtLastCard = 3024;
constexpr std::size_t kAtHeavenly = 3028;
constexpr std::size_t kAtMultipliers = 3032;
constexpr std::size_t kAtUnitCount = 3140;
constexpr std::size_t kAtUnits = 3144;

// If a change to the structs moves one of the checked fields, the build stops here instead of the
// dialog showing wrong figures.
static_assert(offsetof(_tagGAME_WIN_RESULT, huDetails) + offsetof(_tagHU_DETAILS, nTotalPoints) == kAtHuPoints, "");
static_assert(offsetof(_tagGAME_WIN_RESULT, huDetails) + offsetof(_tagHU_DETAILS, nUnitCount) == kAtUnitCount, "");
static_assert(offsetof(_tagGAME_WIN_RESULT, huDetails) + offsetof(_tagHU_DETAILS, huUnits) == kAtUnits, "");
static_assert(offsetof(_tagZELT_GAME_WIN_RESULT, huDetails) + offsetof(_tagZELT_HU_DETAILS, huUnits) == kAtUnits, "");

// A field that does not fit inside the record reads as 0. memcpy is used because a byte address
// need not be aligned for an int.
int readInt(const unsigned char* bytes, std::size_t size, std::size_t at) {
    int v = 0;
    if (at + sizeof v <= size) std::memcpy(&v, bytes + at, sizeof v);
    return v;
}

const eng::Color3B kBlue(135, 210, 255);
const eng::Color3B kGold(245, 215, 95);

}  // namespace

// ---- figures and seats ----

ResultFigures ResultFigures::read(const void* record, std::size_t size, int maxUnits) {
    ResultFigures f;
    // Without a record the caller gets default figures, not an error.
    if (!record) return f;
    const auto* bytes = static_cast<const unsigned char*>(record);
    f.kind = readInt(bytes, size, kAtKind);
    f.odds = readInt(bytes, size, kAtOdds);
    // Both tables hold one four-byte int per chair: chair 2 has its change at 192 + 8 = 200 and
    // its fee at 224 + 8 = 232. The tables are 32 bytes apart, so more than eight chairs would run
    // the first into the second.
    for (int c = 0; c < kMaxChairs; ++c) {
        f.depositDiff[c] = readInt(bytes, size, kAtDepositDiff + 4 * c);
        f.tableFee[c] = readInt(bytes, size, kAtTableFee + 4 * c);
    }
    f.winner = readInt(bytes, size, kAtWinner);
    f.huKind = readInt(bytes, size, kAtHuKind);
    f.huPoints = readInt(bytes, size, kAtHuPoints);
    f.basePoints = readInt(bytes, size, kAtBasePoints);
    f.selfDrawn = readInt(bytes, size, kAtSelfDrawn);
    f.lastCard = readInt(bytes, size, kAtLastCard);
    f.heavenly = readInt(bytes, size, kAtHeavenly);
    // The space up to the unit count at 3140 is 108 bytes, enough for 27 ints; kMultipliers must
    // not exceed that.
    for (int i = 0; i < kMultipliers; ++i) f.multipliers[i] = readInt(bytes, size, kAtMultipliers + 4 * i);
    // A count beyond what the record holds would read past its end.
    const int count = readInt(bytes, size, kAtUnitCount);
    // The size is compared before subtracting because the subtraction is unsigned and would wrap
    // to a huge room for a short record.
    const int room = size > kAtUnits ? static_cast<int>((size - kAtUnits) / sizeof(_tagHU_UNIT)) : 0;
    // The smallest of the three limits wins, and a negative count becomes 0.
    f.unitCount = std::max(0, std::min({count, maxUnits, room}));
    f.units.resize(static_cast<std::size_t>(f.unitCount));
    // The units are copied, so the figures stay valid after the record has gone.
    for (int i = 0; i < f.unitCount; ++i)
        std::memcpy(&f.units[i], bytes + kAtUnits + sizeof(_tagHU_UNIT) * i, sizeof(_tagHU_UNIT));
    return f;
}

int resultMultiplierCount(const ResultFigures& figures) {
    int sum = 0;
    for (int m : figures.multipliers) sum += m;
    // Winning on the last card counts as 4 more: multipliers adding up to 2 then give 6. A hand
    // with nothing to count still yields 1, never 0.
    if (figures.lastCard) sum += 4;
    return sum == 0 ? 1 : sum;
}

template <class App>
ResultSeat resultSeat(App* app, int chair, std::size_t nameLimit) {
    ResultSeat seat;
    // Without a session the seat keeps its default values.
    if (!app) return seat;
    // A limit of 0 keeps the whole name. The cutter has to match the encoding, since the two
    // encodings mark character boundaries differently.
    auto shorten = [nameLimit](const std::string& name, bool gbk) {
        if (!nameLimit) return name;
        return gbk ? MyCharset::shortenGbk(name, nameLimit) : MyCharset::shortenUtf8(name, nameLimit);
    };
    // An offline chair without a record keeps the default name, sex and deposit, but its level
    // title is still looked up below.
    if (app->IsOffLineRoom()) {
        if (_tagCONSOLE_USER_INFO* info = app->GetOffLineInfo(chair)) {
            // The offline records keep their names in UTF-8.
            seat.name = shorten(info->name, false);
            seat.sex = info->nSex;
            seat.deposit = info->nTotal;
        }
    } else {
        seat.sex = app->GetUserNickSexByChairNO(chair);
        // The name is cut while it is still GBK and converted afterwards; the other order would
        // hand UTF-8 bytes to the GBK cutter.
        const std::string gbk = shorten(app->getUserName(chair), true);
        seat.name = Charset::convertToString(Charset::kGbkToUtf8, gbk);
        seat.deposit = app->GetDepositByChairNO(chair);
    }
    // The buffer starts zeroed and strnlen stops at its end, so the conversion does not read past
    // 100 bytes even if the title fills it.
    char level[100] = {};
    app->getDepositLevel(seat.deposit, level);
    seat.level = Charset::convertToString(Charset::kGbkToUtf8, level, static_cast<long>(strnlen(level, sizeof level)));
    return seat;
}

// The template's body is in this file only, so each session type that uses it needs its own
// instantiation here.
template ResultSeat resultSeat<CMyGameWinApp>(CMyGameWinApp*, int, std::size_t);
template ResultSeat resultSeat<CZeltGameWinApp>(CZeltGameWinApp*, int, std::size_t);

// ---- CResultPlaneBase ----

void CResultPlaneBase::SortByValue(int* values, int n) {
    // Selection sort, highest value first. Empty places hold 0 and so move to the end: 2, 10, 0, 7
    // becomes 10, 7, 2, 0. UnitHuxi relies on this order.
    for (int i = 0; i < n; ++i) {
        int best = i;
        for (int j = i + 1; j < n; ++j)
            if (values[j] > values[best]) best = j;
        std::swap(values[i], values[best]);
    }
}

// Expects the cards highest first, with small cards as 1 to 10 and big ones as 11 to 20. The first
// card alone decides whether the group is big.
int CResultPlaneBase::UnitHuxi(int kind, const int sorted[4]) {
    const bool big = sorted[0] >= 11;
    switch (kind) {
    case HUZI_UNIT_CHI: {
        // Only the first three cards are compared, as a run leaves the fourth place empty.
        // Patterns are written in descending order: 20, 17, 12 is the big form of 10, 7, 2 and
        // scores 6 instead of 3; other runs score 0.
        auto is = [&](int a, int b, int c) { return sorted[0] == a && sorted[1] == b && sorted[2] == c; };
        if (is(3, 2, 1) || is(10, 7, 2)) return 3;
        if (is(13, 12, 11) || is(20, 17, 12)) return 6;
        return 0;
    }
    case HUZI_UNIT_PENG: return big ? 3 : 1;
    case HUZI_UNIT_SAO:
    case HUZI_UNIT_SMELLY_SAO:
    case HUZI_UNIT_KAN: return big ? 6 : 3;
    case HUZI_UNIT_PAO_LAYOUT:
    case HUZI_UNIT_PAO_HAND: return big ? 9 : 6;
    case HUZI_UNIT_TI: return big ? 12 : 9;
    // Marks an unknown kind. UnitKindFrame returns null for exactly the same kinds, so addUnits
    // does not draw this value; a new kind has to be added to both switches.
    default: return -1;
    }
}

const char* CResultPlaneBase::UnitKindFrame(int kind) {
    switch (kind) {
    case HUZI_UNIT_CHI: return "game_result_chi.png";
    case HUZI_UNIT_PENG: return "game_result_peng.png";
    case HUZI_UNIT_SAO: return "game_result_sao.png";
    case HUZI_UNIT_SMELLY_SAO: return "game_result_smel_sao.png";
    case HUZI_UNIT_KAN: return "game_result_kan.png";
    case HUZI_UNIT_PAO_LAYOUT:
    case HUZI_UNIT_PAO_HAND: return "game_result_pao.png";
    case HUZI_UNIT_TI: return "game_result_ti.png";
    default: return nullptr;
    }
}

bool CResultPlaneBase::initFrame() {
    if (!initWithColor(eng::Color4B(0, 0, 0, 200))) return false;
    // The setting applies when a PVR texture is loaded, so it has to come before the sheet.
    eng::Texture2D::setPVRImagesHavePremultipliedAlpha(true);
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    // Everything static goes on this node, while addAnimation puts its sprites on the dialog
    // itself, where removeAnimation looks for them.
    m_pContent = eng::Node::create();
    m_pContent->setPosition(0, 0);
    addChild(m_pContent);
    // The batch of the sheet; the elements themselves go on the content node.
    if (eng::SpriteBatchNode* batch = eng::SpriteBatchNode::create(kTexture, 29)) m_pContent->addChild(batch);
    const eng::Point v = visible_area::center();
    m_pBackground = eng::Sprite::createWithSpriteFrameName("game_result_bg.png");
    if (!m_pBackground) return false;
    m_pBackground->setPosition(v.x, v.y - 35);
    m_pContent->addChild(m_pBackground, 0);
    const eng::Size size = m_pBackground->getContentSize();
    // bx and by are the centre of the background, not a corner; the other helpers derive their
    // positions from these four numbers.
    m_frame.bx = v.x;
    m_frame.by = v.y - 35;
    m_frame.bw = size.width;
    m_frame.bh = size.height;
    return true;
}

eng::Node* CResultPlaneBase::addHeaderLabel(const char* textId, float size, const eng::Color3B& colour,
                                            const eng::Point& at, bool visible) {
    eng::Label* label = eng::Label::create(StringUtils::getStringById(textId), "Arial", size);
    if (!label) return nullptr;
    label->setColor(colour);
    // Anchored at the lower left, so the given position is the text's corner. The numbers and
    // marks beside it use the same anchor, which lets them line up by simple offsets.
    label->setAnchorPoint(eng::Point(0, 0));
    label->setPosition(at);
    label->setVisible(visible);
    m_pContent->addChild(label, 1);
    return label;
}

// The prefix selects which set of digit images is used. Null means the digits could not be made,
// and the row builders pass that on as a failure.
eng::Node* CResultPlaneBase::addNumber(const char* prefix, int n, const eng::Point& at, int z, bool visible) {
    NumberLabel* number = NumberLabel::create(kSheet, kTexture, prefix);
    if (!number) return nullptr;
    number->setNumber(n);
    number->setAnchorPoint(eng::Point(0, 0));
    number->setPosition(at);
    number->setVisible(visible);
    m_pContent->addChild(number, z);
    return number;
}

// Draws each group as a column: the kind mark on top, its points below the mark, and the cards
// stacked underneath. x0 is the left edge of the first mark and x1 that of the first card.
void CResultPlaneBase::addUnits(const ResultFigures& figures, float x0, float x1, float bigShift) {
    const float y0 = m_frame.top() - 80;
    const float y1 = m_frame.top() - 270;
    for (int i = 0; i < figures.unitCount; ++i) {
        const _tagHU_UNIT& unit = figures.units[static_cast<std::size_t>(i)];
        int cards[4];
        // A copy is sorted, so the figures keep the order of the record.
        std::copy(unit.nFaces, unit.nFaces + 4, cards);
        SortByValue(cards, 4);
        const int huxi = UnitHuxi(unit.nKind, cards);
        if (const char* kindFrame = UnitKindFrame(unit.nKind)) {
            if (eng::Sprite* kind = eng::Sprite::createWithSpriteFrameName(kindFrame)) {
                const eng::Size s = kind->getContentSize();
                kind->setAnchorPoint(eng::Point(0, 0));
                // Columns are spaced by the mark's own width plus 22, while the cards further down
                // use their own width plus 10. The two steps agree only if the art widths differ
                // by 12.
                kind->setPosition(x0 + i * (s.width + 22), y0 - s.height);
                m_pContent->addChild(kind, 1);
                float y = kind->getPositionY() - 190;
                if (unit.nKind == HUZI_UNIT_SMELLY_SAO) y += s.height / 2;
                // Of the scores UnitHuxi can return only 12 has two digits, so only a big
                // HUZI_UNIT_TI is moved left to stay under its mark.
                const float x = huxi > 10 ? kind->getPositionX() - bigShift : kind->getPositionX() + 2;
                addNumber("game_result_blue_num0", huxi, eng::Point(x, y), 1, true);
            }
        }
        // Tags restart at 1 for each group and count only drawn cards, so a tag alone does not
        // identify a card on the content node.
        int tag = 1;
        for (int k = 0; k < 4; ++k) {
            const int v = cards[k];
            // Skips the empty places. They were sorted to the end, so no gap appears in the stack.
            if (v <= 0 || v > 20) continue;
            eng::Node* card = createResultCard(CardIdOfValue(v), kCardFrame);
            if (!card) continue;
            const eng::Size cs = card->getContentSize();
            card->setAnchorPoint(eng::Point(0, 0));
            // The stack grows upwards from the highest card, each one overlapping its neighbour by
            // 3.
            card->setPosition(x1 + i * (cs.width + 10), y1 + k * (cs.height - 3));
            m_pContent->addChild(card, 1, tag++);
        }
    }
}

ResultChange ResultChange::of(int depositDiff, int tableFee) {
    // The sign and the digits follow the deposit change; the amount shown
    // adds the fee back.
    const long long amount = static_cast<long long>(depositDiff) + tableFee;
    // A change of -500 with a fee of 100 shows as a loss of 400, and +900 with the same fee as a
    // gain of 1000. The sum is made in 64 bits and capped at the largest int, so extreme values
    // cannot overflow.
    return {depositDiff < 0, static_cast<int>(std::min<long long>(std::llabs(amount), 0x7fffffff))};
}

// Positions are taken from the slot, so the slot must already be placed. On a missing image it
// returns false and leaves the pieces added so far on the content node.
bool CResultPlaneBase::addSeatRow(const ResultSeat& seat, int portrait, const ResultChange& change, bool won,
                                  eng::Node* slot, const SeatLayout& layout) {
    const float sx = slot->getPositionX();
    const float sy = slot->getPositionY();
    const float w = slot->getContentSize().width;
    const float h = slot->getContentSize().height;
    char frame[48];
    // The last digit repeats the sex: portrait 3 gives game_woman31.png for a woman and
    // game_man30.png for a man.
    std::snprintf(frame, sizeof frame, seat.isWoman() ? "game_woman%d%d.png" : "game_man%d%d.png", portrait,
                  seat.isWoman() ? 1 : 0);
    eng::Sprite* photo = eng::Sprite::createWithSpriteFrameName(frame);
    if (!photo) return false;
    photo->setAnchorPoint(eng::Point(0, 0));
    photo->setScale(0.8f);
    photo->setPosition(sx - 5, sy + h / 2 - 26);
    m_pContent->addChild(photo, 3);

    // Each text sits in a fixed box of 245 by 75, left-aligned and centred vertically, so its
    // height on the row does not depend on its length.
    auto makeLabel = [&](const std::string& text, const eng::Color3B& colour, const eng::Point& at) {
        eng::Label* label = eng::Label::create(text, "Arial", 22, eng::Size(245, 75), eng::TextHAlignment::Left,
                                               eng::TextVAlignment::Center);
        label->setColor(colour);
        label->setAnchorPoint(eng::Point(0, 0));
        label->setPosition(at);
        m_pContent->addChild(label, 3);
        return label;
    };
    makeLabel(seat.name, eng::Color3B(255, 255, 255), eng::Point(sx + 90, sy + h / 2 + layout.nameDy));
    eng::Label* level = makeLabel(seat.level, kGold, eng::Point(sx + 105, sy + h / 2 - 20));

    eng::Sprite* icon = eng::Sprite::createWithSpriteFrameName("game_result_money.png");
    eng::Sprite* minus = eng::Sprite::createWithSpriteFrameName("game_result_money_del.png");
    if (!icon || !minus) return false;
    icon->setAnchorPoint(eng::Point(0, 0));
    icon->setPosition(level->getPositionX() - 15, sy + h / 2 + layout.iconDy);
    m_pContent->addChild(icon, 3);
    const float iconRight = icon->getPositionX() + icon->getContentSize().width;
    minus->setAnchorPoint(eng::Point(0, 0));
    minus->setPosition(iconRight, icon->getPositionY() + 4);
    // The digits carry no sign of their own: the minus is a separate sprite, shown only for a
    // negative deposit. depositX then starts after it, or directly after the icon when it is
    // hidden.
    minus->setVisible(seat.deposit < 0);
    m_pContent->addChild(minus, 3);
    const float depositX = seat.deposit < 0 ? iconRight + minus->getContentSize().width : iconRight;
    if (!addNumber("game_result_money_num0", std::abs(seat.deposit), eng::Point(depositX, icon->getPositionY() + 3), 3,
                   true))
        return false;

    NumberLabel* sign = NumberLabel::create(kSheet, kTexture, "game_result_ope0");
    if (!sign) return false;
    // The sign is drawn as a digit from its own image set, where 0 stands for plus and 1 for
    // minus.
    sign->setNumber(change.negative ? 1 : 0);
    sign->setAnchorPoint(eng::Point(0, 0));
    const float signH = sign->getContentSize().height;
    sign->setPosition(layout.middle ? sx + w / 2 - 35 : sx + h / 2 + 35, sy + signH / 2);
    // In a drawn game the sign and the amount are still created but stay hidden, so a missing
    // image is reported in both cases.
    sign->setVisible(won);
    m_pContent->addChild(sign, 3);
    return addNumber(change.negative ? "game_result_loss_num0" : "game_result_win_num0", change.amount,
                     eng::Point(sign->getPositionX() + sign->getContentSize().width, sign->getPositionY() - 3), 3,
                     won) != nullptr;
}

// Each row is a label followed by either a mark or a number, placed at an offset from the label.
// Odds after a win have their label at (L + 70, T - 150) and their value at (L + 130, T - 147).
// The first piece that cannot be made ends the work.
bool CResultPlaneBase::addHeaderRows(const std::vector<HeaderRow>& rows) {
    for (const HeaderRow& row : rows) {
        if (!addHeaderLabel(row.id, row.size, row.colour, row.at, row.visible)) return false;
        const eng::Point at(row.at.x + row.offset.x, row.at.y + row.offset.y);
        if (row.sprite) {
            eng::Sprite* mark = eng::Sprite::createWithSpriteFrameName(row.sprite);
            if (!mark) return false;
            mark->setAnchorPoint(eng::Point(0, 0));
            mark->setPosition(at);
            mark->setVisible(row.visible);
            m_pContent->addChild(mark, 1);
        } else if (!addNumber("game_result_unit_num0", row.number, at, 1, row.visible)) {
            return false;
        }
    }
    return true;
}

std::vector<CResultPlaneBase::HeaderRow> CResultPlaneBase::figureRows(const ResultFigures& f, const char* basePointsId,
                                                                      int multipliers) const {
    const bool won = f.won();
    const float L = m_frame.left();
    const float T = m_frame.top();
    const float R = m_frame.bx + m_frame.bw / 4 - 40;
    // After a win the odds move up from T - 205 to T - 150, which frees the line where init puts
    // the self-drawn or heavenly mark. The right-hand column describes the winning hand and is
    // hidden when nobody won. The fee row shows chair 0's entry for the whole table.
    return {
        {"G_GAME_RESULT_ODDS", 24, kBlue, won ? eng::Point(L + 70, T - 150) : eng::Point(L + 70, T - 205), true, f.odds,
         nullptr, eng::Point(60, 3)},
        {"G_GAME_RESULT_TIP", 24, kBlue, eng::Point(L + 68, T - 260), true, f.tableFee[0], nullptr, eng::Point(130, 3)},
        {"G_GAME_RESULT_HUPOINT", 24, kBlue, eng::Point(R, T - 150), won, f.huPoints, nullptr, eng::Point(85, 3)},
        {basePointsId, 24, kBlue, eng::Point(R, T - 205), won, f.basePoints, nullptr, eng::Point(85, 3)},
        {"G_GAME_RESULT_COURSE", 24, kBlue, eng::Point(R, T - 260), won, multipliers, nullptr, eng::Point(85, 3)},
    };
}

bool CResultPlaneBase::addDrawnMark(bool won) {
    eng::Sprite* huang = eng::Sprite::createWithSpriteFrameName("game_result_huang.png");
    if (!huang) return false;
    huang->setAnchorPoint(eng::Point(0, 0));
    huang->setPosition(m_frame.bx - huang->getContentSize().width / 2, m_frame.by + 30);
    // The mark is created in both cases and only hidden after a win, so init fails on missing art
    // whatever the outcome.
    huang->setVisible(!won);
    m_pContent->addChild(huang, 1);
    return true;
}

void CResultPlaneBase::addMenu() {
    m_pMenu = eng::Menu::create();
    m_pMenu->setPosition(0, 0);
    // Layer 4 keeps the buttons above the seat rows, which are drawn on layer 3.
    m_pContent->addChild(m_pMenu, 4);
}

eng::MenuItemSprite* CResultPlaneBase::addButton(const char* normal, const char* light, const char* dark,
                                                 eng::SEL_MenuHandler action,
                                                 const std::function<eng::Point(const eng::Size&)>& place,
                                                 bool visible) {
    eng::MenuItemSprite* item = makeItem(normal, light, dark, action);
    if (!item || !m_pMenu) return nullptr;
    // The position is worked out by a callback because it depends on the item's size, which is
    // known only once its image has loaded. The callback is run here and not kept.
    item->setPosition(place(item->getContentSize()));
    item->setVisible(visible);
    m_pMenu->addChild(item);
    return item;
}

eng::MenuItemSprite* CResultPlaneBase::makeItem(const char* normal, const char* light, const char* dark,
                                                eng::SEL_MenuHandler action) {
    eng::Sprite* n = eng::Sprite::createWithSpriteFrameName(normal);
    // Only the normal image is required; the light and dark ones are passed on as they come.
    if (!n) return nullptr;
    eng::MenuItemSprite* item = eng::MenuItemSprite::create(n, eng::Sprite::createWithSpriteFrameName(light),
                                                            eng::Sprite::createWithSpriteFrameName(dark), this, action);
    if (item) item->setAnchorPoint(eng::Point(0, 0));
    return item;
}

void CResultPlaneBase::dismiss(int code) {
    // The listener may drop the dialog: keep it until it has gone.
    retain();
    // The listener hears the code while the dialog is still in place, and the removal follows.
    // Members must not be used after release, which may destroy the object.
    if (m_pListener) m_pListener->onDialogDissmiss(code);
    removeFromParent();
    release();
}

void CResultPlaneBase::menuCloseCallback(eng::Ref*) {
    HallInterface::logEvent("ResultPlane_Player_Close", nullptr);
    GameAudio::shareGameAudio()->playPressEffect();
    dismiss(kDismissClose);
}

void CResultPlaneBase::menuRestartCallback(eng::Ref*) {
    HallInterface::logEvent("ResultPlane_Player_Restart", nullptr);
    // Stops the looping animation before the listener is told, so it is not running while the
    // listener reacts.
    HideRestartAni();
    dismiss(kDismissRestart);
}

void CResultPlaneBase::menuPayCallback(eng::Ref*) {
    HallInterface::logEvent("ResultPlane_Player_Pay", nullptr);
    dismiss(kDismissPay);
}

void CResultPlaneBase::menuHelpCallback(eng::Ref*) { dismiss(kDismissHelp); }

void CResultPlaneBase::menuSureCallback(eng::Ref*) {
    GameAudio::shareGameAudio()->playPressEffect();
    // Reports the same code as the restart button, so a listener cannot tell the two apart.
    dismiss(kDismissRestart);
}

void CResultPlaneBase::menuShareCallback(eng::Ref*) {
    GameAudio::shareGameAudio()->playPressEffect();
    // The press sound plays in any case, but a screenshot is taken only if the menu holds an item
    // tagged kTagShareItem. addButton sets no tag, so a dialog that offers sharing has to tag the
    // item itself.
    if (!m_pMenu || !m_pMenu->getChildByTag(kTagShareItem)) return;
    HallInterface::logEvent("Game_ResultLayer", nullptr);
    gotoScreenShot();
}

// The capture waits a tenth of a second instead of running inside the button's own touch handling.
// onExit cancels it if the dialog closes first.
void CResultPlaneBase::gotoScreenShot() { scheduleOnce(schedule_selector(CResultPlaneBase::startScreenShot), 0.1f); }

void CResultPlaneBase::startScreenShot(float) { SaveScreenShot(); }

void CResultPlaneBase::SaveScreenShot() {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    // Captures the whole running scene at window size, not just the dialog. The path is kept in a
    // member because ShareToWX reads it from there.
    m_strScreenShotPath = share_support::saveScreenshot(eng::Director::getInstance()->getRunningScene(),
                                                        static_cast<int>(win.width), static_cast<int>(win.height));
    if (m_strScreenShotPath.empty()) {
        // Nothing to share: reported as a failed share.
        HallInterface::logEvent("Game_ResultLayer_Timeline_F", nullptr);
        return;
    }
    ShareToWX();
}

void CResultPlaneBase::ShareToWX() {
    // Needs the path set by SaveScreenShot. The last two arguments are the event names for success
    // and failure; the failure name matches the one logged when the capture itself fails.
    share_support::share(eng::kShareWeChatMoments,
                         {{"title", share_support::text("HLS_SHARE_TITLE")},
                          {"content", share_support::text("HLS_SHARE_WEIXINSESSION_CONTENT")},
                          {"image", m_strScreenShotPath},
                          {"type", "1"}},
                         "Game_ResultLayer_Timeline_S", "Game_ResultLayer_Timeline_F");
}

eng::Sprite* CResultPlaneBase::addAnimation(const char* sheet, const char* firstFrame, const char* animationFile,
                                            const char* animation, const eng::Point& at, int z, int tag, bool forever,
                                            float pause) {
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(firstFrame);
    if (!sprite) return nullptr;
    sprite->setAnchorPoint(eng::Point(0, 0));
    sprite->setPosition(at);
    // Added to the dialog, not to the content node, with the tag that removeAnimation searches
    // for.
    addChild(sprite, z, tag);
    eng::AnimationCache* cache = eng::AnimationCache::getInstance();
    cache->addAnimationsWithFile(animationFile);
    eng::Animation* frames = cache->animationByName(animation);
    // Without the named animation the first frame stays on screen as a still picture.
    if (!frames) return sprite;
    eng::ActionInterval* once = eng::Animate::create(frames);
    // The pause becomes part of the repeated sequence, so it falls between runs: the restart glow
    // plays, rests for 2 seconds and starts again.
    if (pause > 0) once = eng::Sequence::createWithTwoActions(once, eng::DelayTime::create(pause));
    if (forever) sprite->runAction(eng::RepeatForever::create(once));
    else sprite->runAction(once);
    return sprite;
}

void CResultPlaneBase::CreateUserFrameAni(const eng::Point& at) {
    addAnimation(kSheet, "game_result_user_ani00.png", "game_result_user_ani.plist", "game_result_user_ani", at, 0,
                 kTagUserFrameAni, true, 0);
}

void CResultPlaneBase::HideUserFrameAni() { removeAnimation(kTagUserFrameAni); }

void CResultPlaneBase::removeAnimation(int tag) {
    // Does nothing when no such child exists, so hiding an animation twice or before it was
    // created is harmless.
    if (eng::Node* ani = getChildByTag(tag)) {
        ani->stopAllActions();
        removeChild(ani, true);
    }
}

// Makes the seat backgrounds without placing or adding them, because the caller needs their size
// first to work out the positions.
bool CResultPlaneBase::makeSlots(const char* const* frames, int count, eng::Sprite** out) {
    for (int i = 0; i < count; ++i) {
        out[i] = eng::Sprite::createWithSpriteFrameName(frames[i]);
        if (!out[i]) return false;
        out[i]->setAnchorPoint(eng::Point(0, 0));
    }
    return true;
}

void CResultPlaneBase::CreateRestartAni(const eng::Point& at) {
    // Layer 10 draws the glow over the content node, and with it over the button it decorates.
    addAnimation(kSheet, "result_restart_ani00.png", "game_result_restart_ani.plist", "game_result_restart_ani", at, 10,
                 kTagRestartAni, true, 2.0f);
}

void CResultPlaneBase::HideRestartAni() { removeAnimation(kTagRestartAni); }

bool CResultPlaneBase::onTouchBegan(eng::Touch* touch, eng::Event* event) {
    // The dialog takes every touch it is offered and passes it to the menu by hand. The flag
    // records whether the menu accepted the touch, so that later moves and the end reach only a
    // menu that saw the beginning.
    m_bMenuTracking = m_pMenu && m_pMenu->onTouchBegan(touch, event);
    return true;
}

void CResultPlaneBase::onTouchMoved(eng::Touch* touch, eng::Event* event) {
    if (m_bMenuTracking && m_pMenu) m_pMenu->onTouchMoved(touch, event);
}

void CResultPlaneBase::onTouchEnded(eng::Touch* touch, eng::Event* event) {
    if (!m_bMenuTracking || !m_pMenu) return;
    // Cleared before the menu runs, since the button's action may take the dialog down and the
    // flag should not outlive the touch.
    m_bMenuTracking = false;
    // The button's action may remove the dialog.
    retain();
    m_pMenu->onTouchEnded(touch, event);
    release();
}

void CResultPlaneBase::onTouchCancelled(eng::Touch* touch, eng::Event* event) {
    if (!m_bMenuTracking || !m_pMenu) return;
    m_bMenuTracking = false;
    m_pMenu->onTouchCancelled(touch, event);
}

void CResultPlaneBase::onExit() {
    DialogBase::onExit();
    // A screenshot still waiting would otherwise remain scheduled for a dialog that has left the
    // scene.
    unschedule(schedule_selector(CResultPlaneBase::startScreenShot));
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    // Frames are dropped before the texture they use. The animations go as well, because a cached
    // animation keeps its own hold on its frames.
    for (const char* sheet : sheetsToDrop()) frames->removeSpriteFramesFromFile(sheet);
    eng::TextureCache::getInstance()->removeTextureForKey(kTexture);
    for (const char* animation : animationsToDrop())
        eng::AnimationCache::getInstance()->removeAnimationByName(animation);
}

// ---- ResultPlane ----

ResultPlane* ResultPlane::create(_tagGAME_WIN_RESULT* record, OnDialogDismissListener* listener, const int* portraits) {
    return createPlane<ResultPlane>(record, listener, portraits);
}

eng::Scene* ResultPlane::scene() { return previewScene<ResultPlane, _tagGAME_WIN_RESULT>(); }

// Builds the dialog from back to front. Failures in the header, the drawn mark or the seat
// backgrounds abort it; a missing title, button or seat row only leaves that part out. portraits
// may be null.
bool ResultPlane::init(_tagGAME_WIN_RESULT* record, const int* portraits) {
    if (!record || !initFrame()) return false;
    const ResultFigures f = ResultFigures::read(record, sizeof *record, HUZI_HU_UNITS);
    const bool won = f.won();
    const float L = m_frame.left();
    const float T = m_frame.top();
    const eng::Color3B white(255, 255, 255);

    // 2. Header.
    const bool zimo = won && f.selfDrawn && !f.heavenly;
    // Both marks share one spot, so at most one may be visible: a heavenly hand hides the
    // self-drawn mark even if both flags are set.
    const bool tianhu = won && f.heavenly;
    std::vector<HeaderRow> rows = figureRows(f, "G_GAME_RESULT_MATTER", resultMultiplierCount(f));
    rows.push_back({"G_GAME_RESULT_ZIMO", 32, white, eng::Point(L + 65, T - 210), zimo, 0, "game_result_add3.png",
                    eng::Point(70, 3)});
    rows.push_back({"G_GAME_RESULT_TIANHU", 32, white, eng::Point(L + 65, T - 210), tianhu, 0, "game_result_mutil2.png",
                    eng::Point(70, 3)});
    if (!addHeaderRows(rows)) return false;

    // 3. The winner's groups.
    if (won) addUnits(f, m_frame.bx - m_frame.bw / 6 + 10, m_frame.bx - m_frame.bw / 6 + 3, 3);

    // 5. Drawn mark.
    if (!addDrawnMark(won)) return false;

    // 6. Seat backgrounds: left, middle, right.
    const char* loss = won ? "game_result_loss_userbg.png" : "game_result_ping_userbg.png";
    const char* win = won ? "game_result_win_userbg.png" : "game_result_ping_userbg.png";
    // In a drawn game all three images are the same; otherwise the middle one is the winner's,
    // which the chair mapping below has to respect.
    const char* frames[kChairs] = {loss, win, loss};
    eng::Sprite* slots[kChairs] = {};
    if (!makeSlots(frames, kChairs, slots)) return false;
    const float w = slots[0]->getContentSize().width;
    const float h = slots[0]->getContentSize().height;
    const float y = m_frame.by - h - 20;
    // Leaves a gap of 25 between slots. With a width of 200 they begin at -325, -100 and +125 from
    // the centre, and the left one ends at -125.
    slots[0]->setPosition(m_frame.bx - 1.5f * w - 25, y);
    slots[1]->setPosition(m_frame.bx - w / 2, y);
    slots[2]->setPosition(m_frame.bx + w / 2 + 25, y);
    for (eng::Sprite* slot : slots) m_pContent->addChild(slot, 1);

    // 7. Rows: the winner in the middle, the others left then right.
    int slotOf[kChairs] = {0, 1, 2};
    // With winner 0, chairs 0, 1, 2 go to slots 1, 0, 2; with winner 2 they go to 0, 2, 1. The
    // range check matters: if no chair matched, the third would read past the two entries of
    // others. A drawn game keeps chair order.
    if (won && f.winner >= 0 && f.winner < kChairs) {
        int next = 0;
        const int others[2] = {0, 2};
        for (int chair = 0; chair < kChairs; ++chair) slotOf[chair] = chair == f.winner ? 1 : others[next++];
    }
    CMyGameWinApp* app = CMyGameWinApp::sharedGpGameWinApp();
    const int own = app->GetChairNO();
    for (int chair = 0; chair < kChairs; ++chair) {
        eng::Sprite* slot = slots[slotOf[chair]];
        const SeatLayout layout{20, -30, slotOf[chair] == 1};
        const ResultChange change = ResultChange::of(f.depositDiff[chair], f.tableFee[chair]);
        // The limit 0 shows names in full. A row that cannot be built ends the loop, but the title
        // and buttons still follow, so the dialog can be closed.
        if (!addSeatRow(resultSeat(app, chair, 0), portraits ? portraits[chair] : 0, change, won, slot, layout)) break;
        // Only the local player's slot gets the animated frame, wherever the mapping has put it.
        if (chair == own) CreateUserFrameAni(eng::Point(slot->getPositionX() - 17, slot->getPositionY() - 22));
    }

    // 8. Title.
    const char* title = !won ? "game_result_titleping.png"
                             : (f.winner == own ? "game_result_titlewin.png" : "game_result_titlelose.png");
    if (eng::Sprite* t = eng::Sprite::createWithSpriteFrameName(title)) {
        t->setAnchorPoint(eng::Point(0.5f, 0));
        // The title stands at a fixed height on the screen and does not follow the background,
        // unlike the parts measured from m_frame.
        t->setPosition(visible_area::center().x, 555);
        m_pContent->addChild(t, 1);
    }

    // 9. Buttons.
    addMenu();
    const float bottom = m_frame.by - m_frame.bh / 2 + 5;
    const Frame fr = m_frame;
    addButton("game_resultlose.png", "game_resultloselight.png", "game_resultlosedark.png",
              menu_selector(ResultPlane::menuCloseCallback),
              [&](const eng::Size& s) { return eng::Point(fr.bx + fr.bw / 2 - s.width / 2, T - s.height - 10); });
    // The glow is placed from the finished button, so it is created only if the button exists.
    if (eng::MenuItemSprite* restart =
            addButton("game_resultrestart.png", "game_resultrestartlight.png", "game_resultrestartdark.png",
                      menu_selector(ResultPlane::menuRestartCallback),
                      [&](const eng::Size& s) { return eng::Point(fr.bx - s.width / 2, bottom); }))
        CreateRestartAni(eng::Point(restart->getPositionX() + 5, restart->getPositionY() + 5));
    const bool offline = app->IsOffLineRoom();
    // Paying and help are hidden at an offline table but still created, so the menu holds the same
    // items in both cases.
    addButton(
        "game_result_pay.png", "game_result_paylight.png", "game_result_paydark.png",
        menu_selector(ResultPlane::menuPayCallback),
        [&](const eng::Size& s) { return eng::Point(fr.bx + fr.bw / 2 - s.width - 20, bottom); }, !offline);
    addButton(
        "game_result_help.png", "game_result_helplight.png", "game_result_helpdark.png",
        menu_selector(ResultPlane::menuHelpCallback),
        [&](const eng::Size&) { return eng::Point(fr.bx - fr.bw / 2 + 20, bottom); }, !offline);
    return true;
}
