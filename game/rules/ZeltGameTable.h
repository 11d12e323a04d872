// The rule table of the 4-seat product variant: the plain table's rules with
// its own hu threshold, waiting search and scoring.
#pragma once

#include "game/rules/HuziTable.h"

class CZeltGameTable : public THuziTable<HuziZeltTraits> {
public:
    using THuziTable::THuziTable;
    // Built with the numbers and the card functions the 4-seat tables use.
    CZeltGameTable();
};
