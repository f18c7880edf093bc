#pragma once

#include "sheet/SheetPlan.h"

#include <QByteArray>
#include <QString>


namespace sheet {

// The device units per millimetre of the PDF written: 0.01 mm steps, so that
// every edge lands where the layout puts it.
constexpr double kPdfUnitsPerMm = 100;

// The PDF of a plan, every page drawn by paintPage, with the title given.
QByteArray sheetPdf(const SheetPlan& plan, const QString& title);

// Reads every page of a sheet's PDF back: renders it with poppler and
// decodes each code where the plan put it, comparing its data with the
// item's. Empty when every code reads back as its item; else a message
// naming the first item that does not. Pages are read on several threads.
QString checkSheetPdf(const QByteArray& pdf, const SheetPlan& plan);

// Makes the sheet of the items and saves it at target: planned (refusals
// before anything is drawn), drawn, checked when asked, and written beside
// the target and renamed over it. Throws SheetError for items that cannot
// be placed or a check that failed (nothing is saved), StatementFailure when
// the file cannot be written.
void makeSheet(const QStringList& texts, const QStringList& names,
               const encoder::EncodeRequest& request, const SheetOptions& options,
               bool check, const QString& target);

} // namespace sheet
