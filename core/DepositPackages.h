// The deposit packages sold in the pay centre: the silver each price (in
// yuan) places in the player's safe box. The lobby, the pay screens and the
// tables all read this one list.
#pragma once

namespace depositpackages {

// The silver a package of that price holds; 0 for a price no package has.
int silverForPrice(int price);
// The price of the cheapest package that holds at least that much silver;
// the dearest package's price for more than any holds.
int priceCovering(int silver);

}  // namespace depositpackages
