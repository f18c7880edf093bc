#pragma once

#include "sheet/SheetPlan.h"

// The sheet choices as keys of the settings store, so that the window and
// varnholt-batch start from the same ones. A stored value that cannot be
// used counts as the default.
namespace sheet {

inline const QString kSheetLayoutKey = QStringLiteral("SheetLayout");     // a preset's name or "custom"
inline const QString kSheetCustomKey = QStringLiteral("SheetCustomLayout"); // "page,columns,rows,width,height,left,top,gapX,gapY"
inline const QString kSheetCodeSideKey = QStringLiteral("SheetCodeSide");   // mm; 0: as large as fits
inline const QString kSheetCaptionKey = QStringLiteral("SheetCaption");     // "none", "text", "name"
inline const QString kSheetCaptionSizeKey = QStringLiteral("SheetCaptionSize"); // points
inline const QString kSheetLongCaptionKey = QStringLiteral("SheetLongCaption"); // "elide", "wrap"
inline const QString kSheetCutGuidesKey = QStringLiteral("SheetCutGuides");     // "1" or "0"
// The label of the first page the first code goes on, from 1; each code's copies, 1 to 100.
inline const QString kSheetStartAtKey = QStringLiteral("SheetStartAt");
inline const QString kSheetCopiesKey = QStringLiteral("SheetCopies");

// The stored sheet choices; the quiet zone and print size are the images'
// (Output ▸ Quiet Zone, Print Size), which sheets follow too. A start label
// beyond the stored layout's labels counts as 1.
SheetOptions storedSheetOptions();
void storeSheetOptions(const SheetOptions& options);

// A custom layout as stored, and back; false for a text that is not one.
QString customLayoutText(const LabelLayout& layout);
bool customLayoutFromText(const QString& text, LabelLayout* layout);

} // namespace sheet
