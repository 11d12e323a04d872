// Both online tables move, after a purchase, the silver that every hall
// screen moves for the package and its confirmation page promises, and
// nothing after an exchange of coins.
#include <string>

#include "game/scenes/tests/GameTableFixture.h"
#include "tests/support/PackedPriceCards.h"

namespace gametable {
namespace {

template <class Table>
class TablePurchaseTest : public TTableTest<Table> {};

using Tables = ::testing::Types<Game, zeltGame>;
TYPED_TEST_SUITE(TablePurchaseTest, Tables);

TYPED_TEST(TablePurchaseTest, EveryPackedCardMovesItsPackagesSilverAndAnExchangeNothing) {
    this->enter();
    const std::vector<testsupport::PackedPriceCard> cards = testsupport::packedPriceCards();
    ASSERT_FALSE(cards.empty());
    for (const testsupport::PackedPriceCard& card : cards) {
        const std::string price = std::to_string(card.price);
        this->game->onSuccess(price.c_str(), false);
        EXPECT_EQ(this->game->getMoveDepositAmount(), card.silver()) << price;
        this->game->onSuccess(price.c_str(), true);
        EXPECT_EQ(this->game->getMoveDepositAmount(), 0) << price << " exchanged";
    }
}

}  // namespace
}  // namespace gametable
