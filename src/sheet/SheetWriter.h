#pragma once

#include "sheet/SheetPlan.h"

#include <QByteArray>
#include <QString>

#include <optional>

class QFileDevice;
class QIODevice;

namespace sheet {

// The device units per millimetre of the PDF written: 0.01 mm steps, so that
// every edge lands where the layout puts it.
constexpr double kPdfUnitsPerMm = 100;

// Writes the PDF of a plan to a device open for writing, every page drawn by
// paintPage, with the title given. Counts the pages on the progress, and
// stops there (SheetStopped) when asked.
void writeSheetPdf(QIODevice& device, const SheetPlan& plan, const QString& title,
                   SheetProgress* progress = nullptr);
// The same PDF in memory, for a sheet of a few pages.
QByteArray sheetPdf(const SheetPlan& plan, const QString& title);

// Reads every page of a sheet's PDF back: renders it with poppler and
// decodes each code where the plan put it, comparing its data with the
// item's, then reads each code under print damage up to stressLevel
// (verify/Stress.h), as images are read. Empty when every code reads back
// as its item; else a message naming the first item that does not. Pages
// are read on several threads, counted on the progress, which can stop the
// check.
QString checkSheetPdf(const QByteArray& pdf, const SheetPlan& plan,
                      SheetProgress* progress = nullptr, int stressLevel = 0);
// The same check of a PDF file.
QString checkSheetFile(const QString& path, const SheetPlan& plan,
                       SheetProgress* progress = nullptr, int stressLevel = 0);

// Writes the PDF of `drawn` into a file open for writing and reads its pages
// back, each while the next ones are drawn, as the check of `expected` (one
// plan for both, but for a test that draws other codes than the check
// expects): the report checkSheetFile gives of the finished file, flushed
// there. None when the file could not be written (its errorString says why).
std::optional<QString> writeCheckedSheet(QFileDevice& file, const SheetPlan& drawn,
                                         const SheetPlan& expected, const QString& title,
                                         SheetProgress* progress = nullptr, int stressLevel = 0);

// The file a sheet is saved as: the name chosen with ".pdf" added when it has
// no extension.
QString sheetFileName(const QString& chosen);

// Makes the sheet of the items and saves it at target: planned (refusals
// before anything is drawn), drawn into a temporary file beside the target
// (so that memory does not grow with the sheet, and the rename stays on one
// file system), checked when asked (as checkSheetFile, at stressLevel; each
// page read back while the next ones are drawn), and renamed over the target. Throws
// SheetError for items that cannot be placed or a check that failed,
// StatementFailure when the file cannot be written, SheetStopped when the
// progress asked for a stop: in each case nothing is saved and an earlier
// file at the target stays as it was.
void makeSheet(const QStringList& texts, const QStringList& names,
               const encoder::EncodeRequest& request, const SheetOptions& options,
               bool check, const QString& target, SheetProgress* progress = nullptr,
               int stressLevel = 0);

} // namespace sheet
