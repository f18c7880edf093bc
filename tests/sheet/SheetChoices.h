#pragma once

#include "sheet/SheetSettings.h"

#include <QtTest>

// Compares the sheet choices a dialog starts from with those expected: the
// layout, the code side, the caption, the cut guides, the start label and the copies.
inline void compareSheetChoices(const sheet::SheetOptions& shown,
                                const sheet::SheetOptions& expected)
{
    QCOMPARE(shown.layout.name, expected.layout.name);
    QCOMPARE(sheet::customLayoutText(shown.layout), sheet::customLayoutText(expected.layout));
    QCOMPARE(shown.codeSide, expected.codeSide);
    QVERIFY(shown.caption == expected.caption);
    QCOMPARE(shown.captionPoints, expected.captionPoints);
    QVERIFY(shown.longCaption == expected.longCaption);
    QCOMPARE(shown.cutGuides, expected.cutGuides);
    QCOMPARE(shown.startAt, expected.startAt);
    QCOMPARE(shown.copies, expected.copies);
    QCOMPARE(shown.layout.labels, expected.layout.labels);
}
