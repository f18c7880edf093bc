#pragma once

#include "check/CodeCheck.h"
#include "sheet/SheetPlan.h"

#include <vector>

namespace check {

// Holds codes read label by label (readUnit with the layout) against the
// labels of the sheet the items make with `options` (its layout, start label
// and copies, by the sheet run's own rule, sheet::labelSlot). PDF pages are
// the sheet's pages by their numbers; images are its pages in the order they
// are listed. An item is ok when each of its labels holds its code; wrong when
// one holds another code (or its code is on another item's label); missing
// when one is empty; unreadable when a code there cannot be decoded; doubled
// when its code is also on a label where no item belongs. Each place is named
// by page, row and column.
CheckResult classifyByLabels(const Expected& expected, const Sources& sources,
                             const std::vector<Finding>& findings,
                             const sheet::SheetOptions& options);

} // namespace check
