// Image size and printed size for a version and module size, the warning for
// modules too small to read, and the resolution dialog and About box the window
// opens through the platform.
#include "TestTools.h"
#include "options/Resolution.h"
#include "dialogs/ResolutionDialog.h"
#include "platform/QtPlatform.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>

using options::ResolutionDialog;

namespace {

// Begins with a space because it is appended straight after the sentence that gives the module's
// width.
const QString kWarningTail = QStringLiteral(
    " Phones may not read codes with modules under 0.25 mm; use a larger module size or a lower "
    "resolution.");

QString printedSize(ResolutionDialog& dialog)
{
    return child<QLabel>(dialog, QStringLiteral("PrintedSize"))->text();
}

// Returns the label and not its text, since the tests also need to know whether it is visible.
QLabel* warningLabel(ResolutionDialog& dialog)
{
    return child<QLabel>(dialog, QStringLiteral("ModuleSizeWarning"));
}

// Clicks a choice where its circle and text are: a choice stretched across the
// dialog takes no click beyond them.
void choose(ResolutionDialog& dialog, const QString& name)
{
    auto* choice = child<QRadioButton>(dialog, name);
    // Aims at the middle of the narrower of the widget and its preferred size. A choice stretched
    // to 400 px with a preferred width of 120 is clicked at x = 60, on its text, where the middle
    // of the widget at 200 would miss.
    const QPoint middle(std::min(choice->width(), choice->sizeHint().width()) / 2,
                        choice->height() / 2);
    QTest::mouseClick(choice, Qt::LeftButton, Qt::NoModifier, middle);
}

// Types a value into the "Other" box as a user does: selects what is there and
// types over it.
void typeOtherDpi(ResolutionDialog& dialog, const QString& value)
{
    // The keys go to the line edit inside the spin box, so the value arrives the way typed input
    // does and not through setValue(). Selecting everything first makes the new digits replace the
    // old ones instead of joining them.
    auto* spin = child<QSpinBox>(dialog, QStringLiteral("ResolutionOtherDpi"));
    auto* edit = spin->findChild<QLineEdit*>();
    QVERIFY(edit);
    spin->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, value);
}

// Gives null when the dialog has no button box or the box has no such button. Callers inside a
// modal dialog test for that before they click.
QPushButton* standardButton(QWidget& dialog, QDialogButtonBox::StandardButton which)
{
    auto* box = dialog.findChild<QDialogButtonBox*>();
    return box ? box->button(which) : nullptr;
}

} // namespace

// The first three pairs check plain functions that need no window. The next tests work on a dialog
// directly, and the last two go through QtPlatform, where the call blocks until the dialog is
// closed.
class TestResolution : public QObject
{
    Q_OBJECT

private slots:
    void imageSidePixels_data();
    void imageSidePixels();
    void printedSizeText_data();
    void printedSizeText();
    void moduleTooSmallWarning_data();
    void moduleTooSmallWarning();

    void dialogStartsAtCurrentResolution_data();
    void dialogStartsAtCurrentResolution();
    void choosingAResolutionShowsPrintedSize();
    void typingOtherResolutionWarnsOfSmallModules();
    void platformDialogGivesChosenResolutionOrNothing_data();
    void platformDialogGivesChosenResolutionOrNothing();
    void aboutBoxShowsPlainTextThatScrolls();
};

// The side covers 17 + 4v modules of code plus 8 of quiet zone, times the module size rounded to
// whole pixels. Version 7 at size 4 is (45 + 8) × 4 = 212.
void TestResolution::imageSidePixels_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("side"); // -1: none

    // (17 + 4v + 8) modules of the rounded size.
    QTest::newRow("7, 4") << "7"
                          << "4" << 53 * 4;
    QTest::newRow("2, 1") << "2"
                          << "1" << 33;
    QTest::newRow("40, 2.5 rounds up to 3") << "40"
                                            << "2.5" << 185 * 3;
    QTest::newRow("7, blanks around 8") << "7"
                                        << " 8 " << 53 * 8;
    QTest::newRow("1, the encoder's smallest") << "1"
                                               << "4" << 29 * 4;
    QTest::newRow("7, 0.5 rounds up to 1") << "7"
                                           << "0.5" << 53;
    QTest::newRow("7, 1.49 rounds down to 1") << "7"
                                              << "1.49" << 53;
    QTest::newRow("7, exponent") << "7"
                                 << "1E1" << 530;
    // The widest image is 10000 px. Version 40 has 185 modules with its quiet zone, so 54 px each
    // give 9990 and pass, while 55 would give 10175 and yield no size.
    QTest::newRow("40, widest image") << "40"
                                      << "54" << 9990;
    QTest::newRow("40, wider than the encoder makes") << "40"
                                                      << "55" << -1;
    QTest::newRow("7, size abc") << "7"
                                 << "abc" << -1;
    QTest::newRow("7, size empty") << "7"
                                   << "" << -1;
    // 0.49 rounds down to 0 pixels, which is no image, while 0.5 above rounds up to 1.
    QTest::newRow("7, 0.49 under one pixel") << "7"
                                             << "0.49" << -1;
    QTest::newRow("7, negative") << "7"
                                 << "-4" << -1;
    // 1E400 is beyond what a double can hold, so it has to be turned away like text that is no
    // number.
    QTest::newRow("7, overflowing size") << "7"
                                         << "1E400" << -1;
    QTest::newRow("version abc") << "abc"
                                 << "4" << -1;
    QTest::newRow("version 0") << "0"
                               << "4" << -1;
    QTest::newRow("version 41") << "41"
                                << "4" << -1;
    QTest::newRow("version empty") << ""
                                   << "4" << -1;
    // Blanks are accepted around the module size, as in the row with " 8 ", but not around the
    // version, which must be a bare whole number.
    QTest::newRow("version with a blank") << " 7"
                                          << "4" << -1;
    QTest::newRow("version 7.0") << "7.0"
                                 << "4" << -1;
}

void TestResolution::imageSidePixels()
{
    QFETCH(QString, version);
    QFETCH(QString, size);
    QFETCH(int, side);
    const std::optional<int> result = options::imageSidePixels(version, size);
    // -1 can stand for "no size" because a real image side is always positive.
    QCOMPARE(result.value_or(-1), side);
}

// The printed size is pixels / dpi in inches, times 25.4 in millimetres, for the image with its
// quiet zone. 212 px at 300 dpi is 0.7067 in and 17.949 mm, shown as 0.71 and 17.9. A size that
// was rounded is named as typed, so that the user sees why the pixels differ.
void TestResolution::printedSizeText_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("text");

    QTest::newRow("7, 4 at 300")
        << "7"
        << "4" << 300
        << "Version 7, 4 px modules: 53 modules = 212 px = 17.9 mm (0.71 in) at 300 dpi";
    QTest::newRow("7, 4 without a resolution")
        << "7"
        << "4" << 0
        << "Version 7, 4 px modules: 53 modules = 212 px; no printed size without a resolution";
    QTest::newRow("2, 1 at 150")
        << "2"
        << "1" << 150
        << "Version 2, 1 px modules: 33 modules = 33 px = 5.6 mm (0.22 in) at 150 dpi";
    // 555 px at 600 dpi is 0.925 in and 23.495 mm: both halves round up.
    QTest::newRow("40, 2.5 at 600")
        << "40"
        << "2.5" << 600
        << "Version 40, 3 px modules (2.5 rounded): 185 modules = 555 px = 23.5 mm (0.93 in) at "
           "600 dpi";
    QTest::newRow("7, blanks around 8 at 1234")
        << "7"
        << " 8 " << 1234
        << "Version 7, 8 px modules: 53 modules = 424 px = 8.7 mm (0.34 in) at 1234 dpi";
    QTest::newRow("40, 1 at 1234")
        << "40"
        << "1" << 1234
        << "Version 40, 1 px modules: 185 modules = 185 px = 3.8 mm (0.15 in) at 1234 dpi";
    // 66 px at 24 dpi is exactly 69.85 mm.
    QTest::newRow("2, 2 at 24, half a tenth")
        << "2"
        << "2" << 24 << "Version 2, 2 px modules: 33 modules = 66 px = 69.9 mm (2.75 in) at 24 dpi";
    QTest::newRow("2, 1.49 without a resolution")
        << "2"
        << "1.49" << 0
        << "Version 2, 1 px modules (1.49 rounded): 33 modules = 33 px; no printed size without "
           "a resolution";
    // A module size that is merely too large for this version still gets its pixel count, 185 × 60
    // = 11100. The absurd 20000 further down gets a "No image size" message instead.
    QTest::newRow("40, 60: wider than the encoder makes")
        << "40"
        << "60" << 300
        << "Version 40, 60 px modules: 185 modules = 11100 px, wider than the 10000 px the "
           "encoder makes";
    QTest::newRow("size abc") << "7"
                              << "abc" << 300
                              << "No image size: the module size \"abc\" is not a number.";
    QTest::newRow("size empty") << "7"
                                << "" << 0 << "No image size: no module size is given.";
    QTest::newRow("size under one pixel")
        << "2"
        << "0.4" << 600 << "No image size: the module size \"0.4\" rounds to less than 1 pixel.";
    QTest::newRow("size beyond any image")
        << "2"
        << "20000" << 600
        << "No image size: the module size \"20000\" makes the image wider than 10000 px.";
    QTest::newRow("version 41") << "41"
                                << "4" << 300
                                << "No image size: the version \"41\" is not a whole number from "
                                   "1 to 40.";
    // When both inputs are bad, one message names both, the version first, so the user need not
    // mend one to learn of the other.
    QTest::newRow("no version and size abc")
        << ""
        << "abc" << 150
        << "No image size: no version is chosen, and the module size \"abc\" is not a number.";
}

void TestResolution::printedSizeText()
{
    QFETCH(QString, version);
    QFETCH(QString, size);
    QFETCH(int, dpi);
    QFETCH(QString, text);
    QCOMPARE(options::printedSizeText(version, size, dpi), text);
}

// The warning starts strictly below 0.25 mm. 5 px at 508 dpi is exactly 0.25 mm and stays quiet,
// so the comparison must not be upset by rounding.
void TestResolution::moduleTooSmallWarning_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("width"); // empty: no warning

    // Module width: pixels / dpi × 25.4 mm.
    QTest::newRow("1 at 600") << "1" << 600 << "0.04";
    QTest::newRow("2 at 600") << "2" << 600 << "0.08";
    QTest::newRow("4 at 600") << "4" << 600 << "0.17";
    QTest::newRow("2.5 (3 px) at 600") << "2.5" << 600 << "0.13";
    QTest::newRow("1 at 150") << "1" << 150 << "0.17";
    QTest::newRow("blanks around 8 at 1234") << " 8 " << 1234 << "0.16";
    QTest::newRow("1 at 1234") << "1" << 1234 << "0.02";
    // 1 px at 10000 dpi is 0.00254 mm, which two decimals would show as 0.00, so a third is used.
    QTest::newRow("1 at 10000, under a hundredth") << "1" << 10000 << "0.003";
    // The true width is 0.24902 mm. With two decimals the text would say 0.25 mm while warning
    // that it is under 0.25, so here too a third decimal is shown.
    QTest::newRow("1 at 102, just under 0.25") << "1" << 102 << "0.249";
    QTest::newRow("5 at 508, exactly 0.25") << "5" << 508 << "";
    QTest::newRow("1 at 101, just over 0.25") << "1" << 101 << "";
    QTest::newRow("3 at 300") << "3" << 300 << "";
    QTest::newRow("4 at 300") << "4" << 300 << "";
    // With no resolution, or with a size that gives no pixels, there is no module width to judge
    // and so no warning. What is wrong with the size is told by printedSizeText() instead.
    QTest::newRow("1 without a resolution") << "1" << 0 << "";
    QTest::newRow("abc at 600") << "abc" << 600 << "";
    QTest::newRow("0.4 at 600") << "0.4" << 600 << "";
}

void TestResolution::moduleTooSmallWarning()
{
    QFETCH(QString, size);
    QFETCH(int, dpi);
    QFETCH(QString, width);
    const QString expected =
        width.isEmpty()
            ? QString()
            : QStringLiteral("Each module is %1 mm wide at %2 dpi.").arg(width).arg(dpi) +
                  kWarningTail;
    QCOMPARE(options::moduleTooSmallWarning(size, dpi), expected);
}

// Covers how a stored resolution picks the starting choice: 0 and below mean none, the three
// listed values have their own buttons, and the rest go to "Other". That box ends at 10000, so a
// stored 20000 comes back as 10000.
void TestResolution::dialogStartsAtCurrentResolution_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<int>("dpi");

    QTest::newRow("none") << 0 << "ResolutionNone" << 0;
    QTest::newRow("negative is none") << -5 << "ResolutionNone" << 0;
    QTest::newRow("150") << 150 << "Resolution150" << 150;
    QTest::newRow("300") << 300 << "Resolution300" << 300;
    QTest::newRow("600") << 600 << "Resolution600" << 600;
    QTest::newRow("72 is other") << 72 << "ResolutionOther" << 72;
    QTest::newRow("beyond the range") << 20000 << "ResolutionOther" << 10000;
}

void TestResolution::dialogStartsAtCurrentResolution()
{
    QFETCH(int, current);
    QFETCH(QString, checked);
    QFETCH(int, dpi);
    ResolutionDialog dialog(current, QStringLiteral("7"), QStringLiteral("4"));
    QVERIFY(child<QRadioButton>(dialog, checked)->isChecked());
    QCOMPARE(dialog.dpi(), dpi);
    // The dialog is compared with the function's own output for the resolution it reports. The
    // wording is pinned in printedSizeText(); here it only matters that the dialog passes on the
    // right values, including the limited one.
    QCOMPARE(printedSize(dialog),
             options::printedSizeText(QStringLiteral("7"), QStringLiteral("4"), dpi));
}

// Goes from no resolution to 300, to 600 and back to none, and checks after each click that the
// value, the text and the warning have all followed.
void TestResolution::choosingAResolutionShowsPrintedSize()
{
    ResolutionDialog dialog(0, QStringLiteral("7"), QStringLiteral("4"));
    // Needed for the real mouse clicks and for isVisible() on the warning, neither of which would
    // mean anything with the dialog hidden.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(printedSize(dialog),
             QStringLiteral("Version 7, 4 px modules: 53 modules = 212 px; no printed size "
                            "without a resolution"));

    choose(dialog, QStringLiteral("Resolution300"));
    QCOMPARE(dialog.dpi(), 300);
    QCOMPARE(printedSize(dialog),
             QStringLiteral("Version 7, 4 px modules: 53 modules = 212 px = 17.9 mm (0.71 in) at "
                            "300 dpi"));
    QVERIFY(!warningLabel(dialog)->isVisible());

    // 4 px at 600 dpi is 0.17 mm: the warning comes and goes with the choice.
    choose(dialog, QStringLiteral("Resolution600"));
    QCOMPARE(dialog.dpi(), 600);
    QVERIFY(warningLabel(dialog)->isVisible());
    QVERIFY(warningLabel(dialog)->text().startsWith(
        QStringLiteral("Each module is 0.17 mm wide at 600 dpi.")));
    choose(dialog, QStringLiteral("ResolutionNone"));
    QCOMPARE(dialog.dpi(), 0);
    QVERIFY(!warningLabel(dialog)->isVisible());
}

void TestResolution::typingOtherResolutionWarnsOfSmallModules()
{
    // Starts at 150 dpi, where 1 px modules (0.17 mm) are already too small; the
    // warning follows the typed value.
    ResolutionDialog dialog(150, QStringLiteral("7"), QStringLiteral("1"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(warningLabel(dialog)->text().startsWith(
        QStringLiteral("Each module is 0.17 mm wide at 150 dpi.")));

    choose(dialog, QStringLiteral("ResolutionOther"));
    typeOtherDpi(dialog, QStringLiteral("1200"));
    // The value is read with the focus still in the box: what is typed must count at once, without
    // Enter or leaving the field.
    QCOMPARE(dialog.dpi(), 1200);
    QVERIFY(child<QRadioButton>(dialog, QStringLiteral("ResolutionOther"))->isChecked());
    QCOMPARE(printedSize(dialog),
             QStringLiteral("Version 7, 1 px modules: 53 modules = 53 px = 1.1 mm (0.04 in) at "
                            "1200 dpi"));
    QVERIFY(warningLabel(dialog)->isVisible());
    QCOMPARE(warningLabel(dialog)->text(),
             QStringLiteral("Each module is 0.02 mm wide at 1200 dpi.") + kWarningTail);

    // Typing into the box while another choice is selected selects "Other".
    choose(dialog, QStringLiteral("ResolutionNone"));
    QCOMPARE(dialog.dpi(), 0);
    // Types while "none" is selected. Getting 90 back instead of 0 shows that typing moved the
    // choice to "Other". At 90 dpi a 1 px module is 0.28 mm wide, so the warning must be gone.
    typeOtherDpi(dialog, QStringLiteral("90"));
    QCOMPARE(dialog.dpi(), 90);
    QVERIFY(!warningLabel(dialog)->isVisible());
}

// The choice column holds either the object name of a button to click or a number to type into the
// "Other" box; the test tells them apart by the "Resolution" prefix.
void TestResolution::platformDialogGivesChosenResolutionOrNothing_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("result"); // -1: nothing

    QTest::newRow("300, OK") << "Resolution300" << true << 300;
    QTest::newRow("none, OK") << "ResolutionNone" << true << 0;
    QTest::newRow("other 1200, OK") << "1200" << true << 1200;
    QTest::newRow("600, Cancel") << "Resolution600" << false << -1;
    QTest::newRow("other 1200, Cancel") << "1200" << false << -1;
}

void TestResolution::platformDialogGivesChosenResolutionOrNothing()
{
    QFETCH(QString, choice);
    QFETCH(bool, ok);
    QFETCH(int, result);

    bool acted = false;
    // Must be set up before runDialog(), which does not return until the dialog closes; the clicks
    // can therefore only come from this callback. It is handed a plain widget and acts only if
    // that is a ResolutionDialog.
    whenModalShown([&](QWidget& modal) {
        auto* dialog = qobject_cast<ResolutionDialog*>(&modal);
        if (!dialog)
            return;
        if (choice.startsWith(QStringLiteral("Resolution")))
            choose(*dialog, choice);
        else
            typeOtherDpi(*dialog, choice);
        if (QPushButton* button =
                standardButton(*dialog, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)) {
            // Set before the click, because the click ends the dialog. If the flag is still false
            // afterwards, the dialog or its button was not found and the result would prove
            // nothing.
            acted = true;
            QTest::mouseClick(button, Qt::LeftButton);
        }
    });
    QtPlatform platform;
    // Starts at 150 dpi, which no row expects back, so a result can't pass merely because the
    // dialog kept its first value.
    ResolutionDialog dialog(150, QStringLiteral("7"), QStringLiteral("4"));
    const bool accepted = platform.runDialog(dialog);
    // After Cancel the dialog may still report the resolution that was picked, so dpi() counts
    // only when the dialog was accepted.
    const std::optional<int> chosen = accepted ? std::optional<int>(dialog.dpi()) : std::nullopt;
    QVERIFY(acted);
    QCOMPARE(chosen.value_or(-1), result);
}

void TestResolution::aboutBoxShowsPlainTextThatScrolls()
{
    // Markup stays as written, CR LF breaks lines, and a licence-length text
    // scrolls inside a box that fits the screen.
    QString text = QStringLiteral("Varnholt <b>1.0</b>\r\nMakes QR-code images.\r\n");
    for (int line = 1; line <= 400; ++line)
        text += QStringLiteral("Licence line %1\r\n").arg(line);

    QString title;
    QString shownText;
    int scrollRange = 0;
    int boxHeight = 0;
    // The title, text and heights are copied into locals while the box is open, since it is closed
    // by the time showAbout() returns. The checks on them follow outside the callback, so if it
    // never ran, the empty title fails the first one.
    whenModalShown([&](QWidget& modal) {
        title = modal.windowTitle();
        auto* area = modal.findChild<QPlainTextEdit*>(QStringLiteral("AboutText"));
        if (!area)
            return;
        QVERIFY(area->isReadOnly());
        shownText = area->toPlainText();
        scrollRange = area->verticalScrollBar()->maximum();
        boxHeight = modal.height();
        if (QPushButton* button = standardButton(modal, QDialogButtonBox::Ok))
            QTest::mouseClick(button, Qt::LeftButton);
    });
    QtPlatform platform;
    platform.showAbout(nullptr, QStringLiteral("About Varnholt"), text);

    QCOMPARE(title, QStringLiteral("About Varnholt"));
    QVERIFY(shownText.startsWith(QStringLiteral("Varnholt <b>1.0</b>\nMakes QR-code images.\n")));
    // The last licence line still has its line break after it, so the text was neither cut off nor
    // trimmed at the end.
    QVERIFY(shownText.contains(QStringLiteral("\nLicence line 400\n")));
    QVERIFY(!shownText.contains(u'\r'));
    // A scroll bar maximum above 0 means that not all lines fit in the view at once.
    QVERIFY(scrollRange > 0);
    // The text has 402 lines. At only 10 px each they would need over 4000 px, so a box under 2000
    // shows that it did not grow to hold them all.
    QVERIFY(boxHeight < 2000);
}

QTEST_MAIN(TestResolution)
#include "test_resolution.moc"
