// The Print Sheet dialog as a user meets it: presets fill in their numbers,
// an edited number makes the layout Custom, a layout that does not fit or
// items that cannot be placed turn OK off and say why, the page count and the
// preview follow the choices.
#include "SheetChoices.h"
#include "TestTools.h"
#include "TestEnvironment.h"
#include "dialogs/SheetDialog.h"
#include "sheet/LabelProducts.h"
#include "sheet/SheetSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QtTest>

#include <cmath>
#include <functional>

using sheet::Caption;
using sheet::LabelLayout;
using sheet::SheetDialog;
using sheet::SheetOptions;

// Changes one field of the dialog, as a user would.
using Edit = std::function<void(QDialog&)>;

// QTest keeps test data in QVariants, so a type used in addColumn and QFETCH has to be declared as
// a metatype. The declarations stand at global scope, ahead of the tests that use them.
Q_DECLARE_METATYPE(LabelLayout)
Q_DECLARE_METATYPE(SheetOptions)
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(encoder::EncodeRequest)

namespace {

// The defaults describe a request that the numbered shelf texts can meet, so a test names just the
// setting it is about. request(Mode::Numeric), for example, still asks for level M and at least
// version 2.
encoder::EncodeRequest request(encoder::Mode mode = encoder::Mode::Byte,
                               encoder::Level level = encoder::Level::M, int minVersion = 2)
{
    encoder::EncodeRequest made;
    made.mode = mode;
    made.minVersion = minVersion;
    made.level = level;
    return made;
}

// Numbering starts at 1 to match the item numbers in the dialog's messages: the third text, "Shelf
// 3, row B", is the one called item 3. A count of 0 gives an empty list.
QStringList items(int count)
{
    QStringList texts;
    for (int i = 1; i <= count; ++i)
        texts.append(QStringLiteral("Shelf %1, row B").arg(i));
    return texts;
}

// A dialog over 30 items, as the window would show it, once it has checked
// every item.
struct Dialog
{
    // The dialog checks its items while events are processed, so the constructor keeps the event
    // loop turning until itemsChecked() is true, for at most 60 seconds. Without the wait, a test
    // could read the OK button and the problem text before they are final.
    explicit Dialog(const QStringList& texts = items(30),
                    const encoder::EncodeRequest& made = request())
        : dialog(texts, {}, made)
    {
        QVERIFY(QTest::qWaitFor([this] { return dialog.itemsChecked(); }, 60000));
    }
    QComboBox* page() { return child<QComboBox>(dialog, "pageBox"); }
    QComboBox* layout() { return child<QComboBox>(dialog, "layoutBox"); }
    QComboBox* caption() { return child<QComboBox>(dialog, "captionBox"); }
    QLabel* preview() { return child<QLabel>(dialog, "previewLabel"); }
    QString problem() { return child<QLabel>(dialog, "problemLabel")->text(); }
    QString pages() { return child<QLabel>(dialog, "pagesLabel")->text(); }
    // The page is set before the layout because the layout box lists just the presets of the
    // chosen page. A description missing from the list makes findText return -1, which clears the
    // selection, and the last comparison then fails instead of letting the test run on the wrong
    // layout.
    void choosePreset(const QString& name)
    {
        LabelLayout preset;
        QVERIFY(sheet::presetLayout(name, &preset));
        page()->setCurrentText(preset.page == sheet::PageSize::A4 ? QStringLiteral("A4")
                                                                  : QStringLiteral("US Letter"));
        layout()->setCurrentIndex(layout()->findText(preset.description));
        QCOMPARE(layout()->currentText(), preset.description);
    }
    // The button box is looked up by type and not by object name, so this relies on the dialog
    // holding a single one.
    bool okEnabled()
    {
        return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled();
    }
    // A label without a pixmap yields a null image here, which is how the tests tell a drawn page
    // from a message shown in its place.
    QImage previewImage() { return preview()->pixmap().toImage(); }
    // The layout as the number fields show it.
    void compareNumbers(const LabelLayout& expected)
    {
        QCOMPARE(child<QSpinBox>(dialog, "columnsSpin")->value(), expected.columns);
        QCOMPARE(child<QSpinBox>(dialog, "rowsSpin")->value(), expected.rows);
        // The field's object name doubles as the failure message, so a mismatch says which number
        // was wrong. The tolerance of 0.005 mm is the most that rounding to two decimals can move
        // a value.
        const std::pair<const char*, double> sizes[] = {
            {"labelWidthSpin", expected.labelWidth}, {"labelHeightSpin", expected.labelHeight},
            {"marginLeftSpin", expected.marginLeft}, {"marginTopSpin", expected.marginTop},
            {"gapXSpin", expected.gapX},             {"gapYSpin", expected.gapY}};
        for (const auto& [name, mm] : sizes)
            QVERIFY2(std::abs(child<QDoubleSpinBox>(dialog, name)->value() - mm) <= 0.005,
                     name);
    }

    // Members are built in the order they are declared, so the environment exists before the
    // dialog is constructed and is destroyed after it. Swapping these two lines would break that.
    TestEnvironment env;
    SheetDialog dialog;
};

// The change is returned as a function because data rows are made before any dialog exists; the
// test calls it later on its own dialog. Name and value are captured by copy, and the name has to
// be a string literal or something else that lives as long as the row.
Edit setCount(const char* name, int value)
{
    return [=](QDialog& dialog) { child<QSpinBox>(dialog, name)->setValue(value); };
}

Edit setMm(const char* name, double value)
{
    return [=](QDialog& dialog) { child<QDoubleSpinBox>(dialog, name)->setValue(value); };
}

} // namespace

// QTest runs each private slot as a test, except that a slot ending in _data supplies the rows for
// the test of the same name, which then runs once per row. Values are streamed into a row in the
// order of the addColumn calls, with exactly the column types.
class TestSheetDialog : public QObject
{
    Q_OBJECT

private slots:
    void startsFromTheFirstPreset()
    {
        Dialog d;
        const LabelLayout& first = sheet::presetLayouts().first();
        QCOMPARE(d.dialog.windowTitle(), QStringLiteral("Print Sheet"));
        QCOMPARE(d.page()->currentText(), QStringLiteral("A4"));
        QCOMPARE(d.layout()->currentText(), first.description);
        d.compareNumbers(first);
        // Zero stands for a code side that is not fixed: the field shows words in place of a
        // number, while options() reports 0.0.
        QCOMPARE(child<QDoubleSpinBox>(d.dialog, "codeSideSpin")->text(),
                 QStringLiteral("As large as fits"));
        QCOMPARE(d.caption()->currentText(), QStringLiteral("The item's text"));
        QVERIFY(d.okEnabled());
        QVERIFY(d.problem().isEmpty());
        QVERIFY(!d.previewImage().isNull());
        const SheetOptions chosen = d.dialog.options();
        QCOMPARE(chosen.layout.name, first.name);
        QCOMPARE(chosen.codeSide, 0.0);
        QVERIFY(chosen.caption == Caption::Text);
    }

    void choosingAPresetFillsTheNumbers_data()
    {
        QTest::addColumn<LabelLayout>("preset");
        // The rows come from the preset table itself, so a preset added there is tested without a
        // change here. Its name becomes the row name.
        for (const LabelLayout& preset : sheet::presetLayouts())
            QTest::newRow(qPrintable(preset.name)) << preset;
    }
    void choosingAPresetFillsTheNumbers()
    {
        QFETCH(LabelLayout, preset);
        Dialog d;
        d.page()->setCurrentText(preset.page == sheet::PageSize::A4 ? QStringLiteral("A4")
                                                                     : QStringLiteral("US Letter"));
        const int index = d.layout()->findText(preset.description);
        QVERIFY(index >= 0);
        d.layout()->setCurrentIndex(index);
        d.compareNumbers(preset);
        QVERIFY(d.okEnabled());
        const SheetOptions chosen = d.dialog.options();
        QCOMPARE(chosen.layout.name, preset.name);
        QCOMPARE(chosen.layout.labelWidth, preset.labelWidth); // the preset's own, unrounded
        QCOMPARE(chosen.layout.marginLeft, preset.marginLeft);
    }

    void pageListsItsPresetsAndCustom()
    {
        Dialog d;
        // Changing the page rebuilds the layout list: the presets of that page in table order,
        // with Custom last. The first entry becomes the current one and its numbers go into the
        // fields.
        d.page()->setCurrentText(QStringLiteral("US Letter"));
        QStringList expected;
        for (const LabelLayout& preset : sheet::presetLayouts())
            if (preset.page == sheet::PageSize::Letter)
                expected.append(preset.description);
        expected.append(QStringLiteral("Custom"));
        QStringList listed;
        for (int i = 0; i < d.layout()->count(); ++i)
            listed.append(d.layout()->itemText(i));
        QCOMPARE(listed, expected);
        QCOMPARE(d.layout()->currentIndex(), 0);
        LabelLayout firstLetter;
        // This ties the test to the table's order: letter-3x10 has to stay the first US Letter
        // preset.
        QVERIFY(sheet::presetLayout(QStringLiteral("letter-3x10"), &firstLetter));
        d.compareNumbers(firstLetter);

        // A custom layout keeps its numbers on the other page.
        child<QSpinBox>(d.dialog, "rowsSpin")->setValue(9);
        QCOMPARE(d.layout()->currentText(), QStringLiteral("Custom"));
        d.page()->setCurrentText(QStringLiteral("A4"));
        QCOMPARE(d.layout()->currentText(), QStringLiteral("Custom"));
        // The expected layout is still the Letter preset with one number changed. compareNumbers
        // does not look at the page, so the switch to A4 is checked separately below.
        firstLetter.rows = 9;
        d.compareNumbers(firstLetter);
        QVERIFY(d.dialog.options().layout.page == sheet::PageSize::A4);
    }

    void searchListsTheProductsOfThePage()
    {
        Dialog d;
        // Letter case does not matter to the search: "avery" finds "Avery". The box shows
        // descriptions, so the names are read from the item data.
        QTest::keyClicks(child<QLineEdit>(d.dialog, "searchEdit"), QStringLiteral("avery L716"));
        QStringList listed;
        for (int i = 0; i < d.layout()->count(); ++i)
            listed.append(d.layout()->itemData(i).toString());
        // The page's presets, the matching products of the page, Custom.
        QStringList expected;
        // The search narrows the products and leaves the presets alone, so all A4 presets are
        // expected even though none was searched for.
        for (const LabelLayout& preset : sheet::presetLayouts())
            if (preset.page == sheet::PageSize::A4)
                expected.append(preset.name);
        // Names and order are compared exactly, so another A4 product whose name matches "avery
        // L716" has to be added here too.
        expected += QStringList{"Avery L7160", "Avery L7161", "Avery L7162", "Avery L7163",
                                "Avery L7164", "Avery L7165", "Avery L7169"};
        expected.append(sheet::kCustomLayout);
        QCOMPARE(listed, expected);

        d.layout()->setCurrentIndex(d.layout()->findData(QStringLiteral("Avery L7160")));
        LabelLayout product;
        QVERIFY(sheet::findLayout(QStringLiteral("Avery L7160"), &product));
        d.compareNumbers(product);
        const SheetOptions chosen = d.dialog.options();
        QCOMPARE(chosen.layout.name, QStringLiteral("Avery L7160"));
        QCOMPARE(chosen.layout.labels, product.labels);
        // 30 codes fill the 21 labels of the first page and 9 of the second.
        QCOMPARE(d.pages(), QStringLiteral("30 codes on 2 pages (21 labels a page)"));
        QVERIFY(d.okEnabled());

        // Another word keeps the product while the list has it, then gives way.
        QTest::keyClicks(child<QLineEdit>(d.dialog, "searchEdit"), QStringLiteral("0"));
        // The typed character extends the search to "avery L7160", which still matches the
        // selected product.
        QCOMPARE(d.layout()->currentData().toString(), QStringLiteral("Avery L7160"));
        // setText replaces the whole search. "5160" does not match L7160, so the selected product
        // leaves the list and the selection falls back to the preset a4-3x7.
        child<QLineEdit>(d.dialog, "searchEdit")->setText(QStringLiteral("5160"));
        QCOMPARE(d.layout()->currentData().toString(), QStringLiteral("a4-3x7"));
        // US Letter lists its own products.
        d.page()->setCurrentText(QStringLiteral("US Letter"));
        // The search still holds "5160" from above, so the page change alone is enough to bring
        // this product into the list.
        QVERIFY(d.layout()->findData(QStringLiteral("Avery 5160")) >= 0);
        // A number edited makes the product's grid a custom layout.
        d.layout()->setCurrentIndex(d.layout()->findData(QStringLiteral("Avery 5160")));
        // Besides taking the custom name, the layout drops the product's own list of labels, since
        // that list no longer agrees with 9 rows. The columns that were not edited stay at 3.
        child<QSpinBox>(d.dialog, "rowsSpin")->setValue(9);
        QCOMPARE(d.dialog.options().layout.name, sheet::kCustomLayout);
        QVERIFY(d.dialog.options().layout.labels.isEmpty());
        QCOMPARE(d.dialog.options().layout.columns, 3);
    }

    void startLabelAndCopiesCountPages_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<int>("startAt");
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("shownStart"); // a start beyond the labels is the last
        QTest::addColumn<QString>("pages");
        // Seven labels are left blank before label 8, so 7 + 30 = 37 labels are used up, which
        // takes two pages of 21.
        QTest::newRow("from label 8") << "a4-3x7" << 8 << 1 << 8
                                      << "30 codes on 2 pages (21 labels a page)";
        // 20 blank labels and 30 × 2 codes make 80, one page more than the 63 labels of three
        // pages. The text counts the 60 codes and not the blanks.
        QTest::newRow("the last label, twice each") << "a4-3x7" << 21 << 2 << 21
                                                    << "60 codes on 4 pages (21 labels a page)";
        // The start of 50 becomes 10, the last label of the page. Then 9 blanks and 30 codes make
        // 39 labels, or four pages of 10.
        QTest::newRow("beyond the labels") << "letter-2x5" << 50 << 1 << 10
                                           << "30 codes on 4 pages (10 labels a page)";
        // 3000 codes at 65 a page fill 46 pages with 2990 and leave 10 for page 47.
        QTest::newRow("100 copies") << "a4-5x13" << 1 << 100 << 1
                                    << "3000 codes on 47 pages (65 labels a page)";
    }
    void startLabelAndCopiesCountPages()
    {
        QFETCH(QString, preset);
        QFETCH(int, startAt);
        QFETCH(int, copies);
        QFETCH(int, shownStart);
        QFETCH(QString, pages);
        Dialog d;
        d.choosePreset(preset);
        // The start is set after the preset because its upper limit is the number of labels in the
        // layout: 50 is cut to 10 on letter-2x5.
        child<QSpinBox>(d.dialog, "startAtSpin")->setValue(startAt);
        child<QSpinBox>(d.dialog, "copiesSpin")->setValue(copies);
        QCOMPARE(d.pages(), pages);
        const SheetOptions chosen = d.dialog.options();
        QCOMPARE(chosen.startAt, shownStart);
        QCOMPARE(chosen.copies, copies);
        QVERIFY(d.okEnabled());
        // The preview leaves the labels before the start blank: the first
        // label holds no dark pixel unless the sheet starts there.
        const QImage image = d.previewImage();
        // The preview spans the full page width, so this is its number of pixels per millimetre
        // and turns label positions into pixel positions.
        const double scale = image.width() / chosen.layout.pageMm().width();
        // labelRect counts from 0 while startAt counts from 1, so index 0 is the label that start
        // 1 uses.
        const QRectF first = chosen.layout.labelRect(0);
        // The area is drawn in by 3 pixels on each side so that rounding at the label's edge does
        // not bring in pixels from outside it.
        const QRect inside(QPoint(int(first.left() * scale) + 3, int(first.top() * scale) + 3),
                           QPoint(int(first.right() * scale) - 3, int(first.bottom() * scale) - 3));
        bool dark = false;
        for (int y = inside.top(); y <= inside.bottom() && !dark; ++y)
            for (int x = inside.left(); x <= inside.right() && !dark; ++x)
                dark = qGray(image.pixel(x, y)) < 100;
        QCOMPARE(dark, shownStart == 1);
    }

    void editingANumberSwitchesToCustom_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<LabelLayout>("expected");
        const LabelLayout first = sheet::presetLayouts().first();
        // Each call alters its own copy of the first preset, so a row differs from it in one
        // number. The chosen values differ from the preset's, since a spin box signals nothing
        // when its value stays the same, and they keep the labels on the page because the test
        // expects OK to stay on.
        const auto changed = [&first](const std::function<void(LabelLayout&)>& change) {
            LabelLayout layout = first;
            change(layout);
            return layout;
        };
        QTest::newRow("columns") << setCount("columnsSpin", 2)
                                 << changed([](LabelLayout& l) { l.columns = 2; });
        QTest::newRow("rows") << setCount("rowsSpin", 5)
                              << changed([](LabelLayout& l) { l.rows = 5; });
        QTest::newRow("width") << setMm("labelWidthSpin", 60)
                               << changed([](LabelLayout& l) { l.labelWidth = 60; });
        QTest::newRow("height") << setMm("labelHeightSpin", 35.5)
                                << changed([](LabelLayout& l) { l.labelHeight = 35.5; });
        QTest::newRow("left margin") << setMm("marginLeftSpin", 10)
                                     << changed([](LabelLayout& l) { l.marginLeft = 10; });
        QTest::newRow("top margin") << setMm("marginTopSpin", 12.25)
                                    << changed([](LabelLayout& l) { l.marginTop = 12.25; });
        QTest::newRow("gap across") << setMm("gapXSpin", 1)
                                    << changed([](LabelLayout& l) { l.gapX = 1; });
        QTest::newRow("gap down") << setMm("gapYSpin", 0.5)
                                  << changed([](LabelLayout& l) { l.gapY = 0.5; });
    }
    void editingANumberSwitchesToCustom()
    {
        QFETCH(Edit, edit);
        QFETCH(LabelLayout, expected);
        Dialog d;
        edit(d.dialog);
        QCOMPARE(d.layout()->currentText(), QStringLiteral("Custom"));
        d.compareNumbers(expected);
        const LabelLayout chosen = d.dialog.options().layout;
        QCOMPARE(chosen.name, sheet::kCustomLayout);
        QCOMPARE(chosen.columns, expected.columns);
        QCOMPARE(chosen.rows, expected.rows);
        QVERIFY(std::abs(chosen.labelHeight - expected.labelHeight) <= 0.005);
        QVERIFY(std::abs(chosen.gapY - expected.gapY) <= 0.005);
        QVERIFY(d.okEnabled());
    }

    void misfitDisablesOkAndSaysWhy_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("reason"); // a part of the reason shown
        // Four columns take 4 × 63.5 = 254 mm, and A4 is 210 mm wide.
        QTest::newRow("four columns of 63.5 mm on A4")
            << setCount("columnsSpin", 4) << QStringLiteral("beyond the page's right edge");
        // 15 + 8 × 38.1 = 319.8 mm, and A4 is 297 mm high.
        QTest::newRow("eight rows of 38.1 mm from 15 mm down")
            << setCount("rowsSpin", 8) << QStringLiteral("beyond the page's bottom edge");
        QTest::newRow("labels 0 mm wide")
            << setMm("labelWidthSpin", 0) << QStringLiteral("a width and a height above 0 mm");
        // 20 + 3 × 63.5 = 210.5 mm, already past the 210 mm of the page before any gap is counted.
        QTest::newRow("left margin pushes the labels off")
            << setMm("marginLeftSpin", 20) << QStringLiteral("right edge");
        // 40 mm fits the label's width of 63.5 mm but not its height of 38.1 mm. The grid itself
        // is sound here, so layoutProblem() has nothing to report and the reason comes from
        // elsewhere.
        QTest::newRow("a code larger than the label")
            << setMm("codeSideSpin", 40) << QStringLiteral("does not fit its label");
    }
    void misfitDisablesOkAndSaysWhy()
    {
        QFETCH(Edit, edit);
        QFETCH(QString, reason);
        Dialog d;
        QVERIFY(d.okEnabled());
        edit(d.dialog);
        QVERIFY(!d.okEnabled());
        QVERIFY2(d.problem().contains(reason), qPrintable(d.problem()));
        const QString layoutProblem = sheet::layoutProblem(d.dialog.options().layout);
        if (!layoutProblem.isEmpty())
            QCOMPARE(d.problem(), layoutProblem);
        // The preview says so too, instead of a page.
        QVERIFY(d.preview()->pixmap().isNull());
        QCOMPARE(d.preview()->text(), d.problem());

        // Back to a preset: OK again, the reason gone.
        child<QDoubleSpinBox>(d.dialog, "codeSideSpin")->setValue(0);
        // A combo box signals only a change of index. After an edit that left the preset selected,
        // such as the code side, choosing index 0 directly would do nothing, so the test goes
        // through index 1. The code side is reset by hand above because it is not part of a
        // layout.
        d.layout()->setCurrentIndex(1);
        d.layout()->setCurrentIndex(0);
        QVERIFY(d.okEnabled());
        QVERIFY(d.problem().isEmpty());
        QVERIFY(!d.previewImage().isNull());
    }

    void previewFollowsTheCaption()
    {
        Dialog d;
        const QImage withText = d.previewImage();
        QVERIFY(!withText.isNull());
        QVERIFY(child<QDoubleSpinBox>(d.dialog, "captionSizeSpin")->isEnabled());

        d.caption()->setCurrentText(QStringLiteral("None"));
        const QImage without = d.previewImage();
        // Equal sizes show that the page is drawn at the same scale, so the difference found next
        // lies in what is drawn on it.
        QCOMPARE(without.size(), withText.size());
        QVERIFY(without != withText);
        QVERIFY(!child<QDoubleSpinBox>(d.dialog, "captionSizeSpin")->isEnabled());
        QVERIFY(!child<QComboBox>(d.dialog, "longCaptionBox")->isEnabled());
        // Without a caption the codes grow into its room: more ink in all.
        const auto ink = [](const QImage& image) {
            // Each pixel adds its darkness, 0 for white and 255 for black. The sum is 64 bits wide
            // because an int would overflow at about 8.4 million black pixels.
            qint64 total = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    total += 255 - qGray(image.pixel(x, y));
            return total;
        };
        QVERIFY(ink(without) > ink(withText));

        d.caption()->setCurrentText(QStringLiteral("The item's text"));
        // Going back has to give the same picture pixel for pixel, so drawing may not depend on
        // earlier choices. It also makes withText a fair reference for the cut guides below.
        QCOMPARE(d.previewImage(), withText);
        child<QCheckBox>(d.dialog, "cutGuidesCheck")->setChecked(true);
        QVERIFY(d.previewImage() != withText);
    }

    // Items the window's options cannot make into codes that fit: OK is off
    // before any file is asked for, the reason names the items and the main
    // window's option to change; a layout where they fit turns OK on again.
    void unplaceableItemsDisableOk_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<encoder::EncodeRequest>("made");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("named"); // parts of the advice
        QTest::addColumn<QString>("fits");      // a preset where they can be placed, or none

        // The letter A rules out item 2 alone. The last column is empty because a text that cannot
        // be encoded fails on every layout.
        QTest::newRow("letters with Numeric only")
            << QStringList{QStringLiteral("12345"), QStringLiteral("12A45"), QStringLiteral("9")}
            << request(encoder::Mode::Numeric) << "a4-3x7" << "Item 2 cannot be encoded"
            << QStringList{"Choose \"Binary/byte\" under \"Datatype or Mode\" in the main "
                           "window: \"Numeric only\" does not hold"}
            << "";
        QTest::newRow("lower case with Alphanumeric")
            << QStringList{QStringLiteral("abc"), QStringLiteral("ABC"), QStringLiteral("x")}
            << request(encoder::Mode::AlphaNumeric) << "a4-3x7"
            << "Items 1 and 3 cannot be encoded"
            << QStringList{"\"Datatype or Mode\"", "\"Alphanumeric\""} << "";
        // Version 40 holds 2,953 bytes at level L, 1,273 at H.
        QTest::newRow("a text no version holds at level H")
            << QStringList{QStringLiteral("short"), QString(2500, u'x')}
            << request(encoder::Mode::Byte, encoder::Level::H) << "a4-3x7"
            << "Item 2 cannot be encoded"
            << QStringList{"Choose a lower \"Error Correction Level\" than \"H\" in the main "
                           "window"}
            << "";
        // 3000 bytes exceed the 2,953 that version 40 holds even at level L, so no other level
        // would help. The empty list makes the test insist that the message carries no advice.
        QTest::newRow("a text no symbol holds: nothing to choose")
            << QStringList{QString(3000, u'x'), QStringLiteral("short")}
            << request(encoder::Mode::Byte, encoder::Level::L) << "a4-3x7"
            << "Item 1 cannot be encoded" << QStringList{} << "";
        // Version 20 has 97 modules a side, too fine for the labels of a4-5x13. This failure
        // depends on label size, so the larger labels of a4-3x7 put it right.
        QTest::newRow("Version 20 on small labels")
            << items(3) << request(encoder::Mode::Byte, encoder::Level::M, 20) << "a4-5x13"
            << "Items 1, 2 and 3 would have modules of"
            << QStringList{"Choose a lower \"Version\" in the main window than 20"}
            << "a4-3x7";
    }
    void unplaceableItemsDisableOk()
    {
        QFETCH(QStringList, texts);
        QFETCH(encoder::EncodeRequest, made);
        QFETCH(QString, preset);
        QFETCH(QString, start);
        QFETCH(QStringList, named);
        QFETCH(QString, fits);
        Dialog d(texts, made);
        // A failed QVERIFY leaves only the function it stands in, here the constructor of Dialog.
        // Asking again stops this test as well if the check did not finish.
        QVERIFY(d.dialog.itemsChecked());
        d.choosePreset(preset);

        QVERIFY(!d.okEnabled());
        const QString problem = d.problem();
        QVERIFY2(problem.startsWith(start), qPrintable(problem));
        for (const QString& part : named)
            QVERIFY2(problem.contains(part), qPrintable(problem));
        // The first line is the refusal the sheet itself gives.
        QString refusal;
        // planSheet refuses by throwing. If it accepted the items, refusal would stay empty and
        // the comparison with the first line of the problem would fail.
        try {
            sheet::planSheet(texts, {}, made, d.dialog.options());
        } catch (const sheet::SheetError& error) {
            refusal = error.message();
        }
        // The message puts the refusal on its first line and any advice on the lines after it.
        QCOMPARE(problem.section(u'\n', 0, 0), refusal);
        if (named.isEmpty())
            QCOMPARE(problem, refusal); // no advice that would not help

        if (fits.isEmpty())
            return;
        d.choosePreset(fits);
        // There is no wait after the new preset is chosen, so the dialog has to judge the items
        // against the new layout before the call returns.
        QVERIFY2(d.okEnabled(), qPrintable(d.problem()));
        QVERIFY(d.problem().isEmpty());
    }

    // OK waits until every item has been checked, not only the first page's.
    void lastItemCountsBeforeOk()
    {
        QStringList texts;
        // This makes 199 texts from "1001" to "1199", all digits, so the one appended next is item
        // 200. At 21 labels a page it falls on page 10, far from the page the preview shows.
        for (int i = 1; i < 200; ++i)
            texts.append(QString::number(1000 + i));
        texts.append(QStringLiteral("not digits"));
        Dialog d(texts, request(encoder::Mode::Numeric));
        QVERIFY(!d.okEnabled());
        QVERIFY2(d.problem().startsWith(QStringLiteral("Item 200 cannot be encoded")),
                 qPrintable(d.problem()));
        QVERIFY(!d.previewImage().isNull()); // the first page is fine
    }

    void pageCountFollowsTheLayout_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<int>("rows"); // a custom number of rows, or 0
        QTest::addColumn<QString>("expected");
        QTest::newRow("30 on 3 × 7") << 30 << "a4-3x7" << 0
                                     << "30 codes on 2 pages (21 labels a page)";
        // An exactly full page must not open a second one, and the text says "page" in the
        // singular.
        QTest::newRow("21 on 3 × 7") << 21 << "a4-3x7" << 0
                                     << "21 codes on 1 page (21 labels a page)";
        QTest::newRow("66 on 5 × 13") << 66 << "a4-5x13" << 0
                                      << "66 codes on 2 pages (65 labels a page)";
        QTest::newRow("1 on Letter 2 × 5") << 1 << "letter-2x5" << 0
                                           << "1 code on 1 page (10 labels a page)";
        // Five rows of three make 15 labels, so 30 codes fill two pages and the last one needs a
        // third.
        QTest::newRow("31 on 3 × 5 custom") << 31 << "a4-3x7" << 5
                                            << "31 codes on 3 pages (15 labels a page)";
        // Eight rows run off the page, so no count is shown and OK is off.
        QTest::newRow("no room: no count") << 5 << "a4-3x7" << 8 << "";
    }
    void pageCountFollowsTheLayout()
    {
        QFETCH(int, count);
        QFETCH(QString, preset);
        QFETCH(int, rows);
        QFETCH(QString, expected);
        Dialog d(items(count));
        d.choosePreset(preset);
        // The rows are changed after the preset is chosen, because choosing a preset overwrites
        // the number fields.
        if (rows > 0)
            child<QSpinBox>(d.dialog, "rowsSpin")->setValue(rows);
        QCOMPARE(d.pages(), expected);
        QCOMPARE(d.okEnabled(), !expected.isEmpty());
    }

    // The preview is drawn large enough for its captions to be read, in a
    // view that scrolls; the whole page fits the view on request.
    void previewCaptionsCanBeRead_data()
    {
        QTest::addColumn<double>("points");
        QTest::newRow("8 pt") << 8.0;
        QTest::newRow("6 pt") << 6.0;
        QTest::newRow("20 pt") << 20.0;
    }
    void previewCaptionsCanBeRead()
    {
        QFETCH(double, points);
        Dialog d;
        child<QDoubleSpinBox>(d.dialog, "captionSizeSpin")->setValue(points);
        auto* area = child<QScrollArea>(d.dialog, "previewArea");
        const QImage large = d.previewImage();
        // 210 is the width of A4 in millimetres, the page the dialog starts on.
        const double pixelsPerMm = large.width() / 210.0;
        // A point is 1/72 inch, so 8 pt is 8 × 25.4 / 72 = 2.82 mm high. Multiplied by the scale,
        // that has to reach the readable height, with half a pixel allowed for rounding. Smaller
        // captions therefore need a larger preview.
        QVERIFY2(points * 25.4 / 72 * pixelsPerMm >= SheetDialog::kReadableCaptionPixels - 0.5,
                 qPrintable(QString::number(pixelsPerMm)));
        // Larger than the old fixed preview of 300 × 390 pixels.
        QVERIFY(large.width() > 300 && large.height() > 390);

        child<QCheckBox>(d.dialog, "wholePageCheck")->setChecked(true);
        const QImage whole = d.previewImage();
        QVERIFY(whole.width() <= area->width());
        QVERIFY(whole.height() <= area->height());
        QVERIFY(large.height() > area->height()); // the readable page scrolls
        QVERIFY(whole.width() <= large.width());
    }

    void startsFromTheStoredChoices_data()
    {
        QTest::addColumn<SheetOptions>("stored");
        SheetOptions letter;
        QVERIFY(sheet::presetLayout(QStringLiteral("letter-2x5"), &letter.layout));
        letter.codeSide = 30;
        letter.caption = Caption::Name;
        letter.captionPoints = 11.5;
        letter.longCaption = sheet::LongCaption::Wrap;
        letter.cutGuides = true;
        QTest::newRow("Letter preset, name captions wrapped, guides") << letter;
        SheetOptions custom;
        // This layout is built by hand and has to fit US Letter, 215.9 × 279.4 mm: across 5.25 + 4
        // × 50 + 3 × 2 = 211.25 mm, down 8 + 9 × 28.5 + 8 × 1.5 = 276.5 mm.
        custom.layout.name = sheet::kCustomLayout;
        custom.layout.description = QStringLiteral("Custom");
        custom.layout.page = sheet::PageSize::Letter;
        custom.layout.columns = 4;
        custom.layout.rows = 9;
        custom.layout.labelWidth = 50;
        custom.layout.labelHeight = 28.5;
        custom.layout.marginLeft = 5.25;
        custom.layout.marginTop = 8;
        custom.layout.gapX = 2;
        custom.layout.gapY = 1.5;
        custom.caption = Caption::None;
        // 4 × 9 = 36 makes this the last label, the highest start that is kept as it is.
        custom.startAt = 36;
        QTest::newRow("custom on Letter, no caption, from label 36") << custom;
        SheetOptions product;
        QVERIFY(sheet::findLayout(QStringLiteral("Avery L7160"), &product.layout));
        product.startAt = 8;
        product.copies = 2;
        QTest::newRow("a label product from label 8, twice") << product;
    }
    void startsFromTheStoredChoices()
    {
        QFETCH(SheetOptions, stored);
        // The Dialog helper does not serve here: it creates its environment and its dialog
        // together, which leaves no moment to store the choices in between. They have to be stored
        // before the dialog is built, as it reads them when it starts.
        TestEnvironment env;
        sheet::storeSheetOptions(stored);
        SheetDialog dialog(items(3), {}, request());
        const SheetOptions shown = dialog.options();
        compareSheetChoices(shown, stored);
        // A check that fails inside a helper returns from the helper alone, so the test asks
        // whether it has failed before going on.
        if (QTest::currentTestFailed())
            return;
        // A product is listed by its name, which the search box holds.
        QCOMPARE(child<QComboBox>(dialog, "layoutBox")->currentText(),
                 stored.layout.name == sheet::kCustomLayout ? QStringLiteral("Custom")
                 : stored.layout.labels.isEmpty()
                     ? stored.layout.description
                     : stored.layout.name + QStringLiteral(" — ") + stored.layout.description);
    }
};

// QTEST_MAIN supplies main() with the application object that widgets need. The moc output is
// included because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestSheetDialog)
#include "test_sheet_dialog.moc"
