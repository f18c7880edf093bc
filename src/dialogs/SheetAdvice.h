#pragma once

#include "sheet/SheetPlan.h"

#include "encoder/request.h"

#include <QString>
#include <QStringList>

namespace sheet {

// What to change in the main window so that the surveyed items (texts) can be
// placed as codes of side mm, naming the window's own frames and choices
// ("Datatype or Mode", "Numeric only", "Version" ...): a sentence for each
// kind of fault found, none for faults that no choice there mends.
QStringList windowAdvice(const QStringList& texts, const ItemSurvey& survey,
                         const encoder::EncodeRequest& request, double side);

} // namespace sheet
