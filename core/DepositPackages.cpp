/*
 * Answers two lookups, by price and by amount, from one fixed table.
 */
#include "core/DepositPackages.h"

#include <iterator>

namespace depositpackages {

namespace {

struct Package {
    int price;
    int silver;
};

// Keep the rows rising in both columns: priceCovering takes the first that suffices (50000 silver
// gives price 10) and otherwise the last.
constexpr Package kPackages[] = {{2, 12000},   {6, 45000},     {10, 90000},    {20, 220000},
                                 {50, 555000}, {100, 1150000}, {300, 3450000}, {1000, 11700000}};

}  // namespace

int silverForPrice(int price) {
    for (const Package& p : kPackages)
        if (p.price == price) return p.silver;
    return 0;
}

int priceCovering(int silver) {
    for (const Package& p : kPackages)
        if (p.silver >= silver) return p.price;
    return std::end(kPackages)[-1].price;
}

}  // namespace depositpackages
