// The rule table of the plain (3-seat) Huzi game.
#pragma once

#include "game/rules/HuziTable.h"

class CGameTable : public THuziTable<HuziPlainTraits> {
public:
    using THuziTable::THuziTable;
    // Built with the numbers and the card functions the plain tables use.
    CGameTable();
};
