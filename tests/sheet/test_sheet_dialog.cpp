// The Print Sheet dialog as a user meets it: presets fill in their numbers,
// an edited number makes the layout Custom, a layout that does not fit turns
// OK off and says why, and the preview follows the choices.
#include "SheetChoices.h"
#include "TestTools.h"
#include "TestEnvironment.h"
#include "dialogs/SheetDialog.h"
#include "sheet/SheetSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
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

Q_DECLARE_METATYPE(LabelLayout)
Q_DECLARE_METATYPE(SheetOptions)
Q_DECLARE_METATYPE(Edit)

namespace {

encoder::EncodeRequest request(encoder::Mode mode = encoder::Mode::Byte)
{
    encoder::EncodeRequest made;
    made.mode = mode;
    made.minVersion = 2;
    made.level = encoder::Level::M;
    return made;
}

QStringList items(int count)
{
    QStringList texts;
    for (int i = 1; i <= count; ++i)
        texts.append(QStringLiteral("Shelf %1, row B").arg(i));
    return texts;
}

// A dialog over 30 items, as the window would show it.
struct Dialog
{
    explicit Dialog(const QStringList& texts = items(30),
                    encoder::Mode mode = encoder::Mode::Byte)
        : dialog(texts, {}, request(mode))
    {
    }
    QComboBox* page() { return child<QComboBox>(dialog, "pageBox"); }
    QComboBox* layout() { return child<QComboBox>(dialog, "layoutBox"); }
    QComboBox* caption() { return child<QComboBox>(dialog, "captionBox"); }
    QLabel* preview() { return child<QLabel>(dialog, "previewLabel"); }
    QString problem() { return child<QLabel>(dialog, "problemLabel")->text(); }
    bool okEnabled()
    {
        return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled();
    }
    QImage previewImage() { return preview()->pixmap().toImage(); }
    // The layout as the number fields show it.
    void compareNumbers(const LabelLayout& expected)
    {
        QCOMPARE(child<QSpinBox>(dialog, "columnsSpin")->value(), expected.columns);
        QCOMPARE(child<QSpinBox>(dialog, "rowsSpin")->value(), expected.rows);
        const std::pair<const char*, double> sizes[] = {
            {"labelWidthSpin", expected.labelWidth}, {"labelHeightSpin", expected.labelHeight},
            {"marginLeftSpin", expected.marginLeft}, {"marginTopSpin", expected.marginTop},
            {"gapXSpin", expected.gapX},             {"gapYSpin", expected.gapY}};
        for (const auto& [name, mm] : sizes)
            QVERIFY2(std::abs(child<QDoubleSpinBox>(dialog, name)->value() - mm) <= 0.005,
                     name);
    }

    TestEnvironment env;
    SheetDialog dialog;
};

Edit setCount(const char* name, int value)
{
    return [=](QDialog& dialog) { child<QSpinBox>(dialog, name)->setValue(value); };
}

Edit setMm(const char* name, double value)
{
    return [=](QDialog& dialog) { child<QDoubleSpinBox>(dialog, name)->setValue(value); };
}

} // namespace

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
        QVERIFY(sheet::presetLayout(QStringLiteral("letter-3x10"), &firstLetter));
        d.compareNumbers(firstLetter);

        // A custom layout keeps its numbers on the other page.
        child<QSpinBox>(d.dialog, "rowsSpin")->setValue(9);
        QCOMPARE(d.layout()->currentText(), QStringLiteral("Custom"));
        d.page()->setCurrentText(QStringLiteral("A4"));
        QCOMPARE(d.layout()->currentText(), QStringLiteral("Custom"));
        firstLetter.rows = 9;
        d.compareNumbers(firstLetter);
        QVERIFY(d.dialog.options().layout.page == sheet::PageSize::A4);
    }

    void editingANumberSwitchesToCustom_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<LabelLayout>("expected");
        const LabelLayout first = sheet::presetLayouts().first();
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
        QTest::newRow("four columns of 63.5 mm on A4")
            << setCount("columnsSpin", 4) << QStringLiteral("beyond the page's right edge");
        QTest::newRow("eight rows of 38.1 mm from 15 mm down")
            << setCount("rowsSpin", 8) << QStringLiteral("beyond the page's bottom edge");
        QTest::newRow("labels 0 mm wide")
            << setMm("labelWidthSpin", 0) << QStringLiteral("a width and a height above 0 mm");
        QTest::newRow("left margin pushes the labels off")
            << setMm("marginLeftSpin", 20) << QStringLiteral("right edge");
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
        QCOMPARE(without.size(), withText.size());
        QVERIFY(without != withText);
        QVERIFY(!child<QDoubleSpinBox>(d.dialog, "captionSizeSpin")->isEnabled());
        QVERIFY(!child<QComboBox>(d.dialog, "longCaptionBox")->isEnabled());
        // Without a caption the codes grow into its room: more ink in all.
        const auto ink = [](const QImage& image) {
            qint64 total = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    total += 255 - qGray(image.pixel(x, y));
            return total;
        };
        QVERIFY(ink(without) > ink(withText));

        d.caption()->setCurrentText(QStringLiteral("The item's text"));
        QCOMPARE(d.previewImage(), withText);
        child<QCheckBox>(d.dialog, "cutGuidesCheck")->setChecked(true);
        QVERIFY(d.previewImage() != withText);
    }

    void previewShowsWhyItemsCannotBePlaced()
    {
        // Letters in numeric mode: the second item is refused.
        Dialog d({QStringLiteral("12345"), QStringLiteral("12A45")}, encoder::Mode::Numeric);
        QVERIFY(d.preview()->pixmap().isNull());
        QVERIFY2(d.preview()->text().startsWith(QStringLiteral("Item 2 cannot be encoded")),
                 qPrintable(d.preview()->text()));
        // The items are the command's to refuse, with a message; the choices are fine.
        QVERIFY(d.okEnabled());
        QVERIFY(d.problem().isEmpty());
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
        QTest::newRow("custom on Letter, no caption") << custom;
    }
    void startsFromTheStoredChoices()
    {
        QFETCH(SheetOptions, stored);
        TestEnvironment env;
        sheet::storeSheetOptions(stored);
        SheetDialog dialog(items(3), {}, request());
        const SheetOptions shown = dialog.options();
        compareSheetChoices(shown, stored);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(child<QComboBox>(dialog, "layoutBox")->currentText(),
                 stored.layout.name == sheet::kCustomLayout ? QStringLiteral("Custom")
                                                            : stored.layout.description);
    }
};

QTEST_MAIN(TestSheetDialog)
#include "test_sheet_dialog.moc"
