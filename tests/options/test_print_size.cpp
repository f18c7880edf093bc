// Codes at the size they print: the whole-dot rule for a width in millimetres
// at a resolution, its refusals and warnings, and the Print Size and Quiet Zone
// dialogs that show them.
#include "TestTools.h"
#include "dialogs/QuietZoneDialog.h"
#include "dialogs/ResolutionDialog.h"
#include "options/PrintSizeText.h"

#include "encoder/print_size.h"
#include "encoder/request.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

using Problem = encoder::PrintFit::Problem;
// Lets the enum be a test column and be read back by QFETCH. The macro has to stand at global
// scope, so the alias and this line come before the unnamed namespace.
Q_DECLARE_METATYPE(Problem)

namespace {

// Turns a width in millimetres into the whole micrometres the encoder takes. It rounds because a
// decimal such as 22.86 has no exact double: cut down to 22859, it would fall just short of 270
// dots at 300 dpi and give 5 dots a module instead of 6.
long long micrometres(const QString& millimetres)
{
    return std::llround(millimetres.toDouble() * 1000);
}

// Fetches the OK button by its standard role, so the tests don't depend on its label or on where
// it stands in the dialog.
QPushButton* okButton(QDialog& dialog)
{
    return child<QDialogButtonBox>(dialog, QString())->button(QDialogButtonBox::Ok);
}

} // namespace

// The tests go from the inside out: first the encoder's arithmetic and refusals, then the text
// made from them without any dialog, and last the dialogs that show it. A failure in the early
// ones usually explains failures in the later ones.
class TestPrintSize : public QObject
{
    Q_OBJECT

private slots:
    void dotChoice_data();
    void dotChoice();
    void refusalSaysWhatWouldFit_data();
    void refusalSaysWhatWouldFit();
    void dialogText_data();
    void dialogText();
    void dialogShowsTheSizeLive();
    void dialogKeepsOkForUsableSizes();
    void quietZoneDialogWarnsBelowFour_data();
    void quietZoneDialogWarnsBelowFour();
};

// A symbol of version v has 17 + 4v modules, and each gets the largest whole number of dots that
// fits the width. For version 7 (45 modules) at 20 mm and 300 dpi, 236.2 dots / 45 = 5.25, so 5
// dots, 225 in all. Printed, that is 225 × 25.4 / 300 = 19.05 mm, given as 19.1.
void TestPrintSize::dotChoice_data()
{
    QTest::addColumn<QString>("width"); // mm
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("dots");       // per module
    QTest::addColumn<int>("codeDots");   // across the symbol
    QTest::addColumn<QString>("codeMm"); // printed, to a tenth
    QTest::addColumn<Problem>("problem");
    QTest::addColumn<bool>("coarse"); // the under-300-dpi warning

    // 300 dpi: 20 mm is 236.2 dots, 5.25 a module of version 7.
    QTest::newRow("300 dpi, version 7, 20 mm")
        << "20" << 300 << 7 << 5 << 225 << "19.1" << Problem::None << false;
    QTest::newRow("300 dpi, 22.9 mm")
        << "22.9" << 300 << 7 << 6 << 270 << "22.9" << Problem::None << false;
    // Where rounding matters: 22.86 mm is exactly 270 dots, 22.85 mm a hair less.
    QTest::newRow("300 dpi, exactly 6 dots")
        << "22.86" << 300 << 7 << 6 << 270 << "22.9" << Problem::None << false;
    QTest::newRow("300 dpi, just under 6 dots")
        << "22.85" << 300 << 7 << 5 << 225 << "19.1" << Problem::None << false;
    // 5 mm is 59 dots for 45 modules, so only 1 dot each. Having fewer than 2 dots is reported
    // ahead of the module also being under 0.25 mm.
    QTest::newRow("300 dpi, 1 dot")
        << "5" << 300 << 7 << 1 << 45 << "3.8" << Problem::TooFewDots << false;
    // 2 dots at 300 dpi are 0.17 mm.
    QTest::newRow("300 dpi, 2 dots under 0.25 mm")
        << "8" << 300 << 7 << 2 << 90 << "7.6" << Problem::ModuleTooSmall << false;
    // 203 dpi (thermal label printers): 2 dots are 0.2502 mm, just enough.
    QTest::newRow("203 dpi, version 2")
        << "20" << 203 << 2 << 6 << 150 << "18.8" << Problem::None << false;
    // Four dots a module is the first count that draws no warning under 300 dpi; the next row,
    // with 3 dots, does warn.
    QTest::newRow("203 dpi, 4 dots, no warning")
        << "25" << 203 << 7 << 4 << 180 << "22.5" << Problem::None << false;
    QTest::newRow("203 dpi, 3 dots warn")
        << "20" << 203 << 7 << 3 << 135 << "16.9" << Problem::None << true;
    QTest::newRow("203 dpi, 2 dots are 0.25 mm")
        << "20" << 203 << 10 << 2 << 114 << "14.3" << Problem::None << true;
    // Version 20 has 97 modules and 20 mm gives 159.8 dots, so 1 dot each. The coarse flag stays
    // false although 203 dpi is under 300, because a refused size gets the refusal and no warning
    // on top.
    QTest::newRow("203 dpi, fewer than 2 dots")
        << "20" << 203 << 20 << 1 << 97 << "12.1" << Problem::TooFewDots << false;
    // 600 dpi (laser printers): a module needs 6 dots to reach 0.25 mm.
    QTest::newRow("600 dpi, version 7, 20 mm")
        << "20" << 600 << 7 << 10 << 450 << "19.1" << Problem::None << false;
    QTest::newRow("600 dpi, 6 dots are 0.254 mm")
        << "11.5" << 600 << 7 << 6 << 270 << "11.4" << Problem::None << false;
    // 11.4 mm is 269.3 dots, just short of the 270 that 6 dots for 45 modules need. The size drops
    // to 5 dots, or 0.21 mm a module, and is refused; the row above passes with only 0.1 mm more.
    QTest::newRow("600 dpi, 5 dots are 0.21 mm")
        << "11.4" << 600 << 7 << 5 << 225 << "9.5" << Problem::ModuleTooSmall << false;
    QTest::newRow("600 dpi, 2 dots, far under")
        << "10" << 600 << 25 << 2 << 234 << "9.9" << Problem::ModuleTooSmall << false;
    // The largest symbol: 177 modules in 4724.4 dots give 26 each, 4602 dots in all.
    QTest::newRow("1200 dpi, version 40")
        << "100" << 1200 << 40 << 26 << 4602 << "97.4" << Problem::None << false;
    QTest::newRow("150 dpi, 3 dots warn")
        << "15" << 150 << 2 << 3 << 75 << "12.7" << Problem::None << true;
}

void TestPrintSize::dotChoice()
{
    QFETCH(QString, width);
    QFETCH(int, dpi);
    QFETCH(int, version);
    QFETCH(int, dots);
    QFETCH(int, codeDots);
    QFETCH(QString, codeMm);
    QFETCH(Problem, problem);
    QFETCH(bool, coarse);

    const long long asked = micrometres(width);
    const encoder::PrintFit fit =
        encoder::fitPrintSize(asked, dpi, encoder::symbolModules(version));
    QCOMPARE(fit.moduleDots, dots);
    QCOMPARE(fit.codeDots, codeDots);
    QCOMPARE(QString::fromStdString(encoder::millimetres(fit.codeMicrometres)), codeMm);
    QCOMPARE(fit.problem, problem);
    QCOMPARE(fit.coarse(), coarse);
    // A warning exists exactly when the fit is coarse, and a refusal exactly when there is a
    // problem. Callers can therefore test for an empty string instead of looking at the fit
    // itself.
    QCOMPARE(encoder::printFitWarning(fit).empty(), !coarse);
    QCOMPARE(encoder::printFitRefusal(fit, asked).empty(), problem == Problem::None);
    // The largest whole number of dots: one more would pass the width.
    QVERIFY(qint64(codeDots) * 25400 <= asked * dpi);
    QVERIFY(qint64(codeDots + encoder::symbolModules(version)) * 25400 > asked * dpi);
}

// The refusals list just the remedies that work when the other two values stay as they are. Needed
// widths are rounded up to a tenth of a millimetre and resolutions up to a whole dpi, so that
// following the advice really gives a usable size.
void TestPrintSize::refusalSaysWhatWouldFit_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("refusal");

    // 20 mm at 100 dpi is 78.7 dots. Two dots a module leave room for 39 modules, so version 5
    // (37) fits and version 6 (41) does not. Keeping version 7 takes 90 dots: 22.86 mm, given as
    // 22.9, or 114.3 dpi, given as 115.
    QTest::newRow("1 dot: a smaller version, a larger width or a higher resolution")
        << "20" << 100 << 7
        << "version 7 (45 modules) 20.0 mm wide at 100 dpi would have modules of 1 dot, fewer "
           "than 2; what would fit: version 5 or smaller (a shorter text or a lower correction "
           "level), a width of at least 22.9 mm, or at least 115 dpi";
    // Modules of 0.11 mm at any resolution: no resolution and no smaller version helps.
    QTest::newRow("1 dot: only a larger width")
        << "5" << 300 << 7
        << "version 7 (45 modules) 5.0 mm wide at 300 dpi would have modules of 1 dot, fewer "
           "than 2; what would fit: a width of at least 11.5 mm";
    // Six dots for 45 modules are 270 dots, or 11.43 mm at 600 dpi, which is rounded up to 11.5.
    // Keeping 11.4 mm instead takes 270 × 25.4 / 11.4 = 601.6 dpi, so 602.
    QTest::newRow("under 0.25 mm")
        << "11.4" << 600 << 7
        << "version 7 (45 modules) 11.4 mm wide at 600 dpi would have modules of 5 dots "
           "(0.21 mm), under 0.25 mm; what would fit: version 6 or smaller (a shorter text or a "
           "lower correction level), a width of at least 11.5 mm, or at least 602 dpi";
}

void TestPrintSize::refusalSaysWhatWouldFit()
{
    QFETCH(QString, width);
    QFETCH(int, dpi);
    QFETCH(int, version);
    QFETCH(QString, refusal);

    const encoder::PrintFit fit =
        encoder::fitPrintSize(micrometres(width), dpi, encoder::symbolModules(version));
    // The asked width is passed along with the fit because the refusal quotes what the user
    // wanted, such as 20.0 mm, and not the smaller width the whole dots would print.
    QCOMPARE(QString::fromStdString(encoder::printFitRefusal(fit, micrometres(width))), refusal);
}

// The quiet zone counts on both sides and in the same dots as the code. For 6 dots and 4 modules
// that is (45 + 8) × 6 = 318 dots, or 26.9 mm at 300 dpi; with 10 modules it is 65 × 6 = 390 dots,
// or 33.0 mm.
void TestPrintSize::dialogText_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("width");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("quietZone");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("warning");

    QTest::newRow("version 7, 22.9 mm at 300 dpi")
        << "7"
        << "22.9" << 300 << 4 << true
        << "Version 7: 45 modules of 6 dots = 270 dots = 22.9 mm at 300 dpi (quiet zone 4 "
           "modules: 26.9 mm in all)"
        << "";
    QTest::newRow("quiet zone 10") << "7"
                                   << "22.9" << 300 << 10 << true
                                   << "Version 7: 45 modules of 6 dots = 270 dots = 22.9 mm at "
                                      "300 dpi (quiet zone 10 modules: 33.0 mm in all)"
                                   << "";
    // Two warnings can apply at once and are then joined into one text, the module size first and
    // the quiet zone second. The size stays usable, since warnings do not block it.
    QTest::newRow("203 dpi, coarse, quiet zone 2")
        << "7"
        << "20" << 203 << 2 << true
        << "Version 7: 45 modules of 3 dots = 135 dots = 16.9 mm at 203 dpi (quiet zone 2 "
           "modules: 18.4 mm in all)"
        << "Modules of 3 dots at 203 dpi may print unevenly: printers under 300 dpi print codes "
           "best with modules of 4 dots or more (a larger width). A quiet zone of 2 modules is "
           "narrower than the 4 modules many readers need; print the code on a light label "
           "with room around it.";
    QTest::newRow("no width") << "7"
                              << "" << 300 << 4 << false
                              << "No print size: type the code's width in millimetres."
                              << "";
    QTest::newRow("zero") << "7"
                          << "0" << 300 << 4 << false
                          << "No print size: the width \"0\" is not a width above 0 mm."
                          << "";
    QTest::newRow("negative") << "7"
                              << "-20" << 300 << 4 << false
                              << "No print size: the width \"-20\" is not a width above 0 mm."
                              << "";
    // The width must be a bare number: a unit typed after it is not stripped, and the text is
    // quoted back as typed.
    QTest::newRow("not a number")
        << "7"
        << "20mm" << 300 << 4 << false
        << "No print size: the width \"20mm\" is not a number of millimetres."
        << "";
    QTest::newRow("far too large")
        << "7"
        << "300000" << 300 << 4 << false
        << "No print size: the width \"300000\" mm makes the image wider than 10000 pixels at "
           "any resolution."
        << "";
    // The limit applies to the image with its quiet zone. 800 mm at 300 dpi is 9448.8 dots, so 209
    // a module, and (45 + 8) × 209 = 11077 pixels. The code alone, at 9405, would have stayed
    // under 10000.
    QTest::newRow("past 10000 pixels")
        << "7"
        << "800" << 300 << 4 << false
        << "No print size: 800.0 mm at 300 dpi makes the image 11077 pixels wide, more than "
           "10000."
        << "";
    // A resolution of 0 means none is chosen. Millimetres cannot be turned into dots without one,
    // so this is refused although the width itself is good.
    QTest::newRow("no resolution")
        << "7"
        << "20" << 0 << 4 << false
        << "No print size: a width in millimetres needs the printer's resolution; choose one "
           "above."
        << "";
    QTest::newRow("too small") << "7"
                               << "5" << 300 << 4 << false
                               << "No print size: version 7 (45 modules) 5.0 mm wide at 300 dpi "
                                  "would have modules of 1 dot, fewer than 2; what would fit: a "
                                  "width of at least 11.5 mm."
                               << "";
}

// Checks the view as plain data, with no dialog made. The dialog tests below can then look at a
// few examples and rely on the wording being pinned here.
void TestPrintSize::dialogText()
{
    QFETCH(QString, version);
    QFETCH(QString, width);
    QFETCH(int, dpi);
    QFETCH(int, quietZone);
    QFETCH(bool, usable);
    QFETCH(QString, line);
    QFETCH(QString, warning);

    const options::PrintSizeView view = options::printSizeView(version, width, dpi, quietZone);
    QCOMPARE(view.usable, usable);
    QCOMPARE(view.line, line);
    QCOMPARE(view.warning, warning);
}

// Walks one open dialog through a series of changes, each building on the state left by the one
// before, so the order of the steps matters.
void TestPrintSize::dialogShowsTheSizeLive()
{
    options::ResolutionDialog dialog(300, QStringLiteral("7"), QStringLiteral("4"));
    dialog.setPrintSize(QString(), 4);
    // The dialog has to be on screen because the warning is checked with isVisible(), which is
    // false for a child of a hidden window whatever its own state.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* line = child<QLabel>(dialog, QStringLiteral("PrintedSize"));
    auto* warning = child<QLabel>(dialog, QStringLiteral("ModuleSizeWarning"));
    // Without a print size the dialog is the resolution dialog it was.
    QVERIFY(!child<QCheckBox>(dialog, QStringLiteral("PrintSizeChoice"))->isChecked());
    QVERIFY(line->text().startsWith(QStringLiteral("Version 7, 4 px modules")));
    QCOMPARE(dialog.printWidth(), QString());

    // Typing a width turns the print size on and shows its dots.
    auto* width = child<QLineEdit>(dialog, QStringLiteral("PrintWidth"));
    QTest::keyClicks(width, QStringLiteral("22.9"));
    QVERIFY(child<QCheckBox>(dialog, QStringLiteral("PrintSizeChoice"))->isChecked());
    QCOMPARE(line->text(), QStringLiteral("Version 7: 45 modules of 6 dots = 270 dots = 22.9 mm "
                                          "at 300 dpi (quiet zone 4 modules: 26.9 mm in all)"));
    // printWidth() gives the text as typed while the print size is on, and an empty string while
    // it is off.
    QCOMPARE(dialog.printWidth(), QStringLiteral("22.9"));
    QVERIFY(!warning->isVisible());

    // 600 dpi: the same width in 12 dots a module.
    child<QRadioButton>(dialog, QStringLiteral("Resolution600"))->click();
    QCOMPARE(line->text(), QStringLiteral("Version 7: 45 modules of 12 dots = 540 dots = 22.9 mm "
                                          "at 600 dpi (quiet zone 4 modules: 26.9 mm in all)"));
    // 150 dpi: 3 dots, which prints unevenly under 300 dpi.
    child<QRadioButton>(dialog, QStringLiteral("Resolution150"))->click();
    // 22.9 mm at 150 dpi is 135.2 dots, and 135.2 / 45 is just over 3. The size is accepted, but
    // with 3 dots under 300 dpi it brings up the warning.
    QVERIFY(line->text().startsWith(QStringLiteral("Version 7: 45 modules of 3 dots")));
    QVERIFY(warning->isVisible());
    QVERIFY(warning->text().startsWith(QStringLiteral("Modules of 3 dots at 150 dpi")));

    // Turning it off gives the module size back.
    child<QCheckBox>(dialog, QStringLiteral("PrintSizeChoice"))->click();
    QCOMPARE(dialog.printWidth(), QString());
    QVERIFY(line->text().startsWith(QStringLiteral("Version 7, 4 px modules")));
}

// OK must be disabled whenever the print size is on and cannot be used, so that accepting the
// dialog never hands back a width that would be refused.
void TestPrintSize::dialogKeepsOkForUsableSizes()
{
    options::ResolutionDialog dialog(0, QStringLiteral("7"), QStringLiteral("4"));
    dialog.setPrintSize(QStringLiteral("20"), 4);
    auto* line = child<QLabel>(dialog, QStringLiteral("PrintedSize"));
    // A stored width with no resolution: the dialog asks for one.
    QVERIFY(!okButton(dialog)->isEnabled());
    QVERIFY(line->text().contains(QStringLiteral("needs the printer's resolution")));
    child<QRadioButton>(dialog, QStringLiteral("Resolution300"))->click();
    QVERIFY(okButton(dialog)->isEnabled());

    auto* width = child<QLineEdit>(dialog, QStringLiteral("PrintWidth"));
    // Each entry fails in its own way. "2" is 23.6 dots for 45 modules, not even one each; "900"
    // gives 236 dots a module and an image of 53 × 236 = 12508 pixels. The empty entry types
    // nothing, so clearing the box alone must disable OK and must not switch the print size off.
    for (const char* bad : {"0", "-3", "abc", "", "2", "900"}) {
        width->clear();
        QTest::keyClicks(width, QString::fromLatin1(bad));
        QVERIFY2(!okButton(dialog)->isEnabled(), bad);
        QVERIFY2(line->text().startsWith(QStringLiteral("No print size: ")), bad);
    }
    // Off, any text in the box is no matter.
    child<QCheckBox>(dialog, QStringLiteral("PrintSizeChoice"))->click();
    // The unusable "900" is still the last thing typed, so OK can only be enabled here because the
    // choice is off.
    QVERIFY(okButton(dialog)->isEnabled());
}

// The warning starts below 4 modules, so 4 itself is quiet while 2 and 0 warn. A stored value past
// the top of the range comes back as the top: 40 becomes 16.
void TestPrintSize::quietZoneDialogWarnsBelowFour_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("modules");
    QTest::addColumn<bool>("warns");
    QTest::newRow("4") << 4 << 4 << false;
    QTest::newRow("10") << 10 << 10 << false;
    QTest::newRow("16") << 16 << 16 << false;
    QTest::newRow("2") << 2 << 2 << true;
    QTest::newRow("0") << 0 << 0 << true;
    QTest::newRow("stored beyond 16") << 40 << 16 << false;
}

void TestPrintSize::quietZoneDialogWarnsBelowFour()
{
    QFETCH(int, current);
    QFETCH(int, modules);
    QFETCH(bool, warns);

    options::QuietZoneDialog dialog(current);
    dialog.show();
    // isVisible() below is only meaningful once the dialog itself is shown, both for the rows that
    // expect the warning and for those that don't.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.modules(), modules);
    auto* warning = child<QLabel>(dialog, QStringLiteral("QuietZoneWarning"));
    QCOMPARE(warning->isVisible(), warns);
    if (warns)
        QVERIFY(warning->text().contains(QStringLiteral("many readers need")));
    // The box goes no further than 0 to 16.
    auto* box = child<QSpinBox>(dialog, QStringLiteral("QuietZoneModules"));
    QCOMPARE(box->minimum(), 0);
    // The upper end is compared with the encoder's own constant, so the dialog and the encoder
    // cannot drift apart unnoticed.
    QCOMPARE(box->maximum(), encoder::kMaxQuietZone);
}

QTEST_MAIN(TestPrintSize)
#include "test_print_size.moc"
