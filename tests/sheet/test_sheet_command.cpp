// File ▸ Print Sheet (PDF)… on the real window: the dialogs are answered
// through the scripted platform, and the PDF is read with the tools a user
// has (pdfinfo, pdftoppm, pdftotext, zbarimg).
#include "SheetChoices.h"
#include "TestTools.h"
#include "TestEnvironment.h"
#include "WindowFixture.h"
#include "app/Form1.h"
#include "app/MainWindow.h"
#include "items/ItemListModel.h"
#include "pipeline/OutputOptions.h"
#include "settings/SettingsStore.h"
#include "dialogs/SheetDialog.h"
#include "encoder/colour.h"
#include "sheet/SheetSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <functional>

using Kind = ScriptedPlatform::Kind;
using sheet::Caption;
using sheet::SheetOptions;
// Fills in the sheet dialog.
using Fill = std::function<void(QDialog&)>;

// QTest keeps the cells of a data table through Qt's meta-type system, so Fill is declared to it
// before it serves as a column. The macro has to stand outside any namespace, which is why it
// comes ahead of the unnamed one below.
Q_DECLARE_METATYPE(Fill)

namespace {

// The page count that pdfinfo prints, or -1 when its output has no such line, so that a missing or
// unreadable file fails a comparison with any real page count.
int pdfPages(const QString& path)
{
    const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {path}));
    // The newlines on both sides tie the match to a whole line: "\nPages:   3\n" gives 3, while
    // the word inside some other line gives nothing.
    const auto match = QRegularExpression(QStringLiteral("\\nPages:\\s+(\\d+)\\n")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The codes of every label of a sheet as zbar reads them, label by label in
// list order: each label is cut out of a 300 dpi rendering of its page (zbar
// reads a whole page of codes unreliably).
QStringList readLabels(const QString& pdf, const sheet::LabelLayout& layout, int count,
                       const QString& folder)
{
    QStringList labels;
    // Converts the layout's millimetres to pixels of the 300 dpi rendering, about 11.81 per
    // millimetre: a label edge at 70 mm falls at pixel 827.
    const double pixelsPerMm = 300 / 25.4;
    // There is no page limit here: the loop ends once count labels are cut, or at the first page
    // that yields no image.
    for (int page = 1; labels.size() < count; ++page) {
        const QString prefix = folder + QStringLiteral("/page%1").arg(page);
        // With -singlefile the output is named by the prefix alone, without a page number, and
        // -gray makes it a .pgm. The file name read below relies on both. The same page as -f and
        // -l renders just that one.
        runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
             QStringLiteral("-singlefile"), QStringLiteral("-f"), QString::number(page),
             QStringLiteral("-l"), QString::number(page), pdf, prefix});
        const QImage image(prefix + QStringLiteral(".pgm"));
        // A sheet with too few pages ends here. The files cut so far are returned unread, and as
        // they are fewer than count, the comparison with the items fails.
        if (image.isNull())
            return labels;
        // The last page may be partly filled: 50 items at 21 labels a page cut 21, 21 and then 8,
        // and the places after the last item are left alone.
        for (int index = 0; index < layout.labelsPerPage() && labels.size() < count; ++index) {
            const QRectF label = layout.labelRect(index);
            const QString file = folder + QStringLiteral("/label%1.png").arg(labels.size() + 1);
            image.copy(QRectF(label.topLeft() * pixelsPerMm, label.size() * pixelsPerMm).toRect())
                .save(file);
            labels.append(file);
        }
    }
    // One zbarimg run reads all the cut labels in argument order, so its output follows the list.
    // --raw drops the symbology prefix and -q the summary. A label that does not read adds no line
    // and makes the result shorter. Splitting at newlines means the items themselves must be
    // single lines without being empty.
    return QString::fromUtf8(runTool(QStringLiteral("zbarimg"),
                                 QStringList{QStringLiteral("--raw"), QStringLiteral("-q")} +
                                     labels))
        .split(u'\n', Qt::SkipEmptyParts);
}

// Puts 1 to count into the pattern, padded with zeros to three digits: 7 gives "007", 1000 stays
// "1000". Up to 999 the numbers are equally wide, so no text is the beginning of another one, as
// "Tag-1" would be of "Tag-10".
QStringList numbered(int count, const QString& pattern)
{
    QStringList texts;
    for (int i = 1; i <= count; ++i)
        texts.append(pattern.arg(i, 3, 10, QLatin1Char('0')));
    return texts;
}

// Selects a preset the way a user would, through the page box and then the layout box. The layout
// is found by its description; if the box does not offer that at this moment, findText gives -1
// and the box is left without a selection.
Fill choosePreset(const QString& name)
{
    return [name](QDialog& dialog) {
        sheet::LabelLayout preset;
        // An unknown name is a mistake in the test itself, so the whole run is aborted instead of
        // failing one row.
        if (!sheet::presetLayout(name, &preset))
            qFatal("no preset %s", qPrintable(name));
        child<QComboBox>(dialog, "pageBox")
            ->setCurrentText(preset.page == sheet::PageSize::A4 ? QStringLiteral("A4")
                                                                : QStringLiteral("US Letter"));
        auto* layouts = child<QComboBox>(dialog, "layoutBox");
        layouts->setCurrentIndex(layouts->findText(preset.description));
    };
}

// Runs two fills in order on the same dialog, so the second can change single fields on top of a
// preset set by the first. Both are copied into the result and both must hold a function, since
// calling an empty std::function throws.
Fill both(Fill first, Fill second)
{
    return [=](QDialog& dialog) {
        first(dialog);
        second(dialog);
    };
}

// Presses a button of the sheet dialog once it has checked the items, as a
// user would find it.
void click(QDialog& dialog, QDialogButtonBox::StandardButton button)
{
    // The cast is unchecked: this helper, and press with it, may only answer the sheet dialog.
    auto& sheetDialog = static_cast<sheet::SheetDialog&>(dialog);
    // The wait handles events, so the dialog's check of the items can go on meanwhile. On a
    // timeout QVERIFY records the failure and leaves this function only: the button stays
    // unpressed and the caller carries on.
    QVERIFY(QTest::qWaitFor([&] { return sheetDialog.itemsChecked(); }, 60000));
    // click() on a disabled button does nothing, so pressing an OK that is off leaves the dialog's
    // result at Rejected.
    dialog.findChild<QDialogButtonBox*>()->button(button)->click();
}

// Fills in the dialog and presses one of its buttons; accepted only when OK
// was enabled to be pressed.
std::function<bool(QDialog&)> press(Fill fill, QDialogButtonBox::StandardButton button)
{
    // An empty fill, passed as {}, takes the dialog as it opens. Fill and button are captured by
    // value because the answer runs later, when the command opens the dialog.
    return [fill, button](QDialog& dialog) {
        if (fill)
            fill(dialog);
        click(dialog, button);
        return dialog.result() == QDialog::Accepted;
    };
}

// The real window with items, its output folder an empty temporary folder.
// What an earlier sheet at a target holds, which a refused or cancelled sheet
// must leave as it was.
const QByteArray kEarlierSheet = QByteArrayLiteral("earlier sheet");

// True only when every byte was written. The file is closed by its destructor before the caller
// goes on, so the command finds the content complete.
bool plantEarlierSheet(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(kEarlierSheet) == kEarlierSheet.size();
}

// A file that is missing or cannot be opened gives an empty array, which differs from
// kEarlierSheet just as overwritten content does.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Adds the items to the fixture's window and queues answers for the scripted platform. Answers
// must be queued before the command is triggered, because it takes them while it runs; a save
// dialog that finds no planned answer counts as cancelled.
struct Window : WindowFixture
{
    explicit Window(const QStringList& texts, const QStringList& names = {})
    {
        if (names.isEmpty())
            form->items->append(texts);
        else
            form->items->append(texts, names);
    }
    // Print Sheet, the dialog answered by fill and OK, the file chosen.
    void print(const Fill& fill, const QString& chosen)
    {
        env.platform.dialogAnswers.enqueue(press(fill, QDialogButtonBox::Ok));
        env.platform.saveAnswer.enqueue(chosen);
        trigger();
    }
    // This hides the fixture's trigger, which takes an action name; a test that needs another
    // action calls w.WindowFixture::trigger explicitly.
    void trigger() const { WindowFixture::trigger("actionPrintSheet"); }

    // Page renderings and cut labels go here and not into the output folder, whose file list the
    // tests compare exactly.
    QTemporaryDir work;
};

} // namespace

// QTest runs each private slot as a test, and a slot with a _data partner once for each row. A
// fixture is built anew inside each run, so no row sees the window, list or files of another.
class TestSheetCommand : public QObject
{
    Q_OBJECT

private slots:
    void fileMenuHasTheCommandAfterAddSeries()
    {
        TestEnvironment env;
        MainWindow window;
        QAction* print = window.action("actionPrintSheet");
        // Stops the test before the pointer is used when the window has no such action.
        QVERIFY(print);
        QCOMPARE(print->text(), QStringLiteral("&Print Sheet (PDF)…"));
        const QList<QAction*> actions = window.menuBar()->actions().first()->menu()->actions();
        const qsizetype series = actions.indexOf(window.action("actionAddSeries"));
        const qsizetype at = actions.indexOf(print);
        QVERIFY(series >= 0);
        // Two places on, because a separator lies between: with Add Series at 5, the separator is
        // 6, this command 7, Check Codes 8 and the next separator 9.
        QCOMPARE(at, series + 2);
        QVERIFY(actions.at(series + 1)->isSeparator());
        // Check Codes, which reads such sheets back, follows it.
        QCOMPARE(actions.at(at + 1), window.action("actionCheckCodes"));
        QVERIFY(actions.at(at + 2)->isSeparator());
    }

    void sheetLandsAtTheChosenPath_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<Fill>("fill");
        QTest::addColumn<QString>("chosen"); // in the output folder
        QTest::addColumn<QString>("saved");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QStringList>("captions"); // in the PDF's text, in order

        const QStringList assets = numbered(50, QStringLiteral("Asset %1 / Hall B"));
        // 50 items at 3 × 7 = 21 labels a page need 3 pages. The name is typed without an
        // extension, and the file is expected with ".pdf" added.
        QTest::newRow("A4 3 × 7, 50 items, a name without extension")
            << assets << QStringList() << choosePreset(QStringLiteral("a4-3x7"))
            << QStringLiteral("labels") << QStringLiteral("labels.pdf") << 3
            << QStringList{assets.first(), assets.last()};

        const QStringList urls = numbered(12, QStringLiteral("https://example.org/t/%1"));
        const QStringList tags = numbered(12, QStringLiteral("Tag-%1"));
        // 12 items at 2 × 5 = 10 labels a page need 2 pages. The codes hold the addresses while
        // the captions show the names, so a mix-up of the two shows in either check.
        QTest::newRow("US Letter 2 × 5, names from a table as captions")
            << urls << tags
            << both(choosePreset(QStringLiteral("letter-2x5")),
                    [](QDialog& dialog) {
                        child<QComboBox>(dialog, "captionBox")
                            ->setCurrentText(QStringLiteral("Its file name"));
                    })
            << QStringLiteral("tags.pdf") << QStringLiteral("tags.pdf") << 2 << tags;

        // 9 items at 4 labels a page need 3 pages, the last with one label. "big.PDF" must be kept
        // as typed: an extension in capitals counts as one, and no second is added.
        QTest::newRow("custom 2 × 2 with cut guides, no caption")
            << numbered(9, QStringLiteral("%1")) << QStringList()
            << Fill([](QDialog& dialog) {
                   child<QSpinBox>(dialog, "columnsSpin")->setValue(2);
                   child<QSpinBox>(dialog, "rowsSpin")->setValue(2);
                   child<QDoubleSpinBox>(dialog, "labelWidthSpin")->setValue(90);
                   child<QDoubleSpinBox>(dialog, "labelHeightSpin")->setValue(120);
                   child<QComboBox>(dialog, "captionBox")->setCurrentText(QStringLiteral("None"));
                   child<QCheckBox>(dialog, "cutGuidesCheck")->setChecked(true);
               })
            << QStringLiteral("big.PDF") << QStringLiteral("big.PDF") << 3 << QStringList();
    }
    void sheetLandsAtTheChosenPath()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, names);
        QFETCH(Fill, fill);
        QFETCH(QString, chosen);
        QFETCH(QString, saved);
        QFETCH(int, pages);
        QFETCH(QStringList, captions);
        Window w(texts, names);
        // The sheets here are meant to be made with the read-back check on, so the test stops if
        // the environment does not start that way.
        QVERIFY(options::storedReadBackCheck());
        w.print(fill, w.out.filePath(chosen));

        const QString path = w.out.filePath(saved);
        // Tested ahead of the files, so that a refused sheet fails with the text of its warning
        // and not just with a missing file.
        QVERIFY2(w.env.platform.ofKind(Kind::Warning).isEmpty(),
                 qPrintable(w.env.platform.texts(Kind::Warning).join(u'\n')));
        // The exact list also rules out leftovers, such as a temporary file or one under the name
        // without ".pdf".
        QCOMPARE(w.files(), QStringList{saved});
        QCOMPARE(pdfPages(path), pages);
        const QStringList messages = w.env.platform.texts(Kind::Message);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(path) &&
                     messages.first().contains(QStringLiteral("%1 pages").arg(pages)),
                 qPrintable(messages.first()));

        const QList<ScriptedPlatform::Shown> save = w.env.platform.ofKind(Kind::SaveFile);
        QCOMPARE(save.size(), 1);
        QCOMPARE(save.first().suggestedPath, w.out.filePath(QStringLiteral("QR codes.pdf")));
        QVERIFY(save.first().filters.contains(QStringLiteral("*.pdf")));

        // Every code reads as its item, in list order, where the stored layout
        // puts its label.
        const sheet::LabelLayout layout = sheet::storedSheetOptions().layout;
        QCOMPARE(readLabels(path, layout, int(texts.size()), w.work.path()), texts);
        // -raw keeps the text in the order it was drawn, which the search for captions in list
        // order depends on; "-" sends it to standard output.
        const QString text = QString::fromUtf8(
            runTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")}));
        qsizetype at = 0;
        for (const QString& caption : captions) {
            // Each search starts where the last caption was found, so one that stands earlier in
            // the text is not found again. The start is not moved past the hit, which means equal
            // captions would match the same place; the ones used here all differ.
            at = text.indexOf(caption, at);
            QVERIFY2(at >= 0, qPrintable(caption + QStringLiteral(" not found in order")));
        }
        // Without captions the pages hold no text at all. trimmed() also removes the form feeds
        // that pdftotext puts after each page.
        if (captions.isEmpty())
            QVERIFY(text.trimmed().isEmpty());
    }

    void emptyListHasNothingToPrint()
    {
        // The braces matter: with round brackets this line would declare a function taking a
        // function, not a window.
        Window w{QStringList()};
        // Both answers are queued although neither is to be used; the empty Dialog and SaveFile
        // records below show that the command stopped before the first question.
        w.print({}, w.out.filePath(QStringLiteral("x.pdf")));
        QCOMPARE(w.env.platform.ofKind(Kind::Message).size(), 1);
        QVERIFY(w.env.platform.texts(Kind::Message)
                    .first()
                    .startsWith(QStringLiteral("There is nothing to print")));
        QVERIFY(w.env.platform.ofKind(Kind::Dialog).isEmpty());
        QVERIFY(w.env.platform.ofKind(Kind::SaveFile).isEmpty());
        QVERIFY(w.files().isEmpty());
    }

    void refusedSheetSavesNothing_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("datatype");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("chosen"); // in the output folder
        QTest::addColumn<QString>("reason"); // how the warning starts

        // An empty reason means the start of the warning is not fixed; the test then looks for the
        // chosen path in it instead.
        QTest::newRow("a folder that is not there")
            << QStringList{QStringLiteral("fine")} << "Binary/byte"
            << "M" << "gone/sheet.pdf" << "";
    }
    void refusedSheetSavesNothing()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, datatype);
        QFETCH(QString, level);
        QFETCH(QString, chosen);
        QFETCH(QString, reason);
        Window w(texts);
        w.form->Combo1->setCurrentText(datatype);
        w.form->Combo2->setCurrentText(level);
        // An earlier sheet of that name stays as it was.
        const QString earlier = w.out.filePath(QStringLiteral("sheet.pdf"));
        // Planted in the output folder itself while the target lies in its missing subfolder
        // "gone", so this must be the only file before and after.
        QVERIFY(plantEarlierSheet(earlier));
        w.print({}, w.out.filePath(chosen));

        QVERIFY(w.env.platform.ofKind(Kind::Message).isEmpty());
        const QStringList warnings = w.env.platform.texts(Kind::Warning);
        QCOMPARE(warnings.size(), 1);
        // With an empty reason this holds for any text, which is why the path is looked for
        // separately below.
        QVERIFY2(warnings.first().startsWith(reason), qPrintable(warnings.first()));
        QVERIFY2(warnings.first().endsWith(QStringLiteral("The sheet was not saved.")),
                 qPrintable(warnings.first()));
        if (reason.isEmpty())
            QVERIFY2(warnings.first().contains(w.out.filePath(chosen)), qPrintable(warnings.first()));
        QCOMPARE(w.files(), QStringList{QStringLiteral("sheet.pdf")});
        QCOMPARE(contentsOf(earlier), kEarlierSheet);
    }

    void styledSheetIsCheckedUnderPrintDamage_data()
    {
        QTest::addColumn<QString>("stress"); // the Output ▸ Print Damage Check command
        QTest::addColumn<bool>("saved");
        QTest::newRow("styled codes at level 1") << "actionStressDefault" << false;
        QTest::newRow("clean check only") << "actionStress0" << true;
    }
    // The window's sheet is checked under the print damage its runs of images
    // ask for: gray #808080 reads clean but not at level 1, which styled codes
    // must pass unless the clean check alone is chosen.
    void styledSheetIsCheckedUnderPrintDamage()
    {
        QFETCH(QString, stress);
        QFETCH(bool, saved);
        Window w({QStringLiteral("one"), QStringLiteral("two")});
        encoder::Colours colours;
        colours.foreground = encoder::parseColour("foreground", "#808080");
        // The colours and the stress level go into the stored options before the command runs,
        // because the sheet takes both from there.
        options::storeColours(colours);
        w.WindowFixture::trigger(stress.toLatin1().constData());
        // Makes sure the menu command really changed the stored level; otherwise the row for the
        // clean check could pass or fail for the wrong reason.
        QCOMPARE(options::storedStressLevel(),
                 stress == QLatin1String("actionStress0") ? 0 : options::kStressDefault);
        const QString target = w.out.filePath(QStringLiteral("gray.pdf"));
        w.print({}, target);

        const QStringList warnings = w.env.platform.texts(Kind::Warning);
        if (saved) {
            QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('|'))));
            QVERIFY(QFile::exists(target));
        } else {
            QCOMPARE(warnings.size(), 1);
            QVERIFY2(warnings.first().contains(
                         QStringLiteral("Item 1 does not read back from the sheet: its code does "
                                        "not read under print damage at stress level 1 (blurred "
                                        "0.4 module, contrast halved).")),
                     qPrintable(warnings.first()));
            QVERIFY(!QFile::exists(target));
        }
    }

    // Items the window's options cannot encode stop at the sheet dialog: OK
    // is off there with the reason and the main window's option to change,
    // and no file is asked for or written.
    void unencodableItemsStopAtTheDialog_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("datatype");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("reason"); // how the dialog's reason starts
        QTest::addColumn<QString>("option"); // the main window's option it names

        // Only the second item has letters, so the reason must name item 2: items are counted from
        // 1.
        QTest::newRow("letters with the Numeric encoding")
            << QStringList{QStringLiteral("1234"), QStringLiteral("12AB"), QStringLiteral("5678")}
            << "Numeric only"
            << "M" << "Item 2 cannot be encoded"
            << "Choose \"Binary/byte\" under \"Datatype or Mode\" in the main window: "
               "\"Numeric only\" does not hold every character of these items.";
        // The largest QR version holds 1273 bytes at level H and 2953 at level L, so 2500 letters
        // fit at a lower level and the advice to lower it can work.
        QTest::newRow("a text no version holds at level H")
            << QStringList{QStringLiteral("short"), QStringLiteral("also short"),
                           QString(2500, u'x')}
            << "Binary/byte"
            << "H" << "Item 3 cannot be encoded"
            << "Choose a lower \"Error Correction Level\" than \"H\" in the main window";
    }
    void unencodableItemsStopAtTheDialog()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, datatype);
        QFETCH(QString, level);
        QFETCH(QString, reason);
        QFETCH(QString, option);
        Window w(texts);
        w.form->Combo1->setCurrentText(datatype);
        w.form->Combo2->setCurrentText(level);
        const QString earlier = w.out.filePath(QStringLiteral("sheet.pdf"));
        QVERIFY(plantEarlierSheet(earlier));
        // Starts as true so that the test fails if the dialog never opens and the answer below
        // never runs.
        bool okEnabled = true;
        QString problem;
        // The state of OK and the reason are read after press, which waits for the items to be
        // checked; before that they would not yet be the verdict. Capturing by reference works
        // because the command runs, and is over, inside trigger() below.
        w.env.platform.dialogAnswers.enqueue([&](QDialog& dialog) {
            const bool accepted = press({}, QDialogButtonBox::Ok)(dialog);
            okEnabled = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)
                            ->isEnabled();
            problem = child<QLabel>(dialog, "problemLabel")->text();
            return accepted;
        });
        // A file is planned although none should be asked for: if the command went on past the
        // dialog, it would write over the earlier sheet and the last checks would show it.
        w.env.platform.saveAnswer.enqueue(earlier);
        w.trigger();

        QVERIFY(!okEnabled);
        QVERIFY2(problem.startsWith(reason), qPrintable(problem));
        QVERIFY2(problem.contains(option), qPrintable(problem));
        QCOMPARE(w.env.platform.ofKind(Kind::Dialog).size(), 1);
        QVERIFY(w.env.platform.ofKind(Kind::SaveFile).isEmpty());
        QVERIFY(w.env.platform.ofKind(Kind::Warning).isEmpty());
        QVERIFY(w.env.platform.ofKind(Kind::Message).isEmpty());
        QCOMPARE(w.files(), QStringList{QStringLiteral("sheet.pdf")});
        QCOMPARE(contentsOf(earlier), kEarlierSheet);
    }

    void cancellingWritesNothing_data()
    {
        QTest::addColumn<bool>("sheetDialogAccepted");
        QTest::newRow("sheet dialog cancelled") << false;
        QTest::newRow("save dialog cancelled") << true;
    }
    void cancellingWritesNothing()
    {
        QFETCH(bool, sheetDialogAccepted);
        Window w({QStringLiteral("one"), QStringLiteral("two")});
        const Fill letter = choosePreset(QStringLiteral("letter-2x5"));
        w.env.platform.dialogAnswers.enqueue(
            press(letter, sheetDialogAccepted ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel));
        // The save dialog is cancelled: no answer planned.
        w.trigger();
        QCOMPARE(w.env.platform.ofKind(Kind::Dialog).size(), 1);
        QCOMPARE(w.env.platform.ofKind(Kind::SaveFile).size(), sheetDialogAccepted ? 1 : 0);
        QVERIFY(w.env.platform.ofKind(Kind::Message).isEmpty());
        QVERIFY(w.env.platform.ofKind(Kind::Warning).isEmpty());
        QVERIFY(w.files().isEmpty());
        // The Letter layout chosen above must not be stored in either row. Accepting the sheet
        // dialog is not enough for that: the choices are kept only once a file has been chosen
        // too. "(none)" is the default given back for a key that is not there.
        QCOMPARE(readOwnSetting(sheet::kSheetLayoutKey, QStringLiteral("(none)")),
                 QStringLiteral("(none)"));
    }

    void suggestsTheOutputFolderOrTheDesktop_data()
    {
        QTest::addColumn<bool>("outputThere");
        QTest::addColumn<bool>("desktopThere");
        QTest::addColumn<QString>("folder"); // "out", "desktop" or "home"
        // The desktop exists in this row too, which shows that the output folder goes first.
        QTest::newRow("output folder") << true << true << "out";
        QTest::newRow("output folder gone: desktop") << false << true << "desktop";
        QTest::newRow("neither: home") << false << false << "home";
    }
    void suggestsTheOutputFolderOrTheDesktop()
    {
        QFETCH(bool, outputThere);
        QFETCH(bool, desktopThere);
        QFETCH(QString, folder);
        Window w({QStringLiteral("one")});
        QTemporaryDir desktop;
        // The path with "/none" added lies in a fresh temporary folder, so it cannot exist.
        w.env.platform.desktop = desktopThere ? desktop.path() : desktop.path() + "/none";
        if (!outputThere)
            w.form->Text2->setText(w.out.filePath(QStringLiteral("gone")));
        // No file is planned, so the save dialog is cancelled, but the platform has recorded the
        // suggested path by then.
        w.env.platform.dialogAnswers.enqueue(press({}, QDialogButtonBox::Ok));
        w.trigger();
        const QList<ScriptedPlatform::Shown> save = w.env.platform.ofKind(Kind::SaveFile);
        QCOMPARE(save.size(), 1);
        const QString expected = folder == QLatin1String("out")       ? w.out.path()
                                 : folder == QLatin1String("desktop") ? desktop.path()
                                                                      : QDir::homePath();
        QCOMPARE(save.first().suggestedPath, expected + QStringLiteral("/QR codes.pdf"));
    }

    void choicesAreStoredAndComeBack_data()
    {
        QTest::addColumn<Fill>("fill");
        QTest::newRow("Letter preset, code side, name captions wrapped, guides")
            << both(choosePreset(QStringLiteral("letter-2x5")), [](QDialog& dialog) {
                   child<QDoubleSpinBox>(dialog, "codeSideSpin")->setValue(30);
                   child<QComboBox>(dialog, "captionBox")
                       ->setCurrentText(QStringLiteral("Its file name"));
                   child<QDoubleSpinBox>(dialog, "captionSizeSpin")->setValue(10.5);
                   child<QComboBox>(dialog, "longCaptionBox")
                       ->setCurrentText(QStringLiteral("Wrap to two lines"));
                   child<QCheckBox>(dialog, "cutGuidesCheck")->setChecked(true);
               });
        // Starting from a preset and changing its rows and gap gives a layout that is no longer
        // the preset, so the numbers themselves have to be stored and not just a name.
        QTest::newRow("custom layout on Letter, no caption")
            << both(choosePreset(QStringLiteral("letter-4x5")), [](QDialog& dialog) {
                   child<QSpinBox>(dialog, "rowsSpin")->setValue(4);
                   child<QDoubleSpinBox>(dialog, "gapYSpin")->setValue(12.5);
                   child<QComboBox>(dialog, "captionBox")->setCurrentText(QStringLiteral("None"));
               });
    }
    void choicesAreStoredAndComeBack()
    {
        QFETCH(Fill, fill);
        Window w({QStringLiteral("first"), QStringLiteral("second")});
        SheetOptions chosen;
        w.env.platform.dialogAnswers.enqueue([&](QDialog& dialog) {
            const bool accepted = press(fill, QDialogButtonBox::Ok)(dialog);
            // Read after OK, while the dialog still exists, so these are the options as accepted,
            // including whatever the dialog adjusted while it was filled in.
            chosen = static_cast<sheet::SheetDialog&>(dialog).options();
            return accepted;
        });
        w.env.platform.saveAnswer.enqueue(w.out.filePath(QStringLiteral("a.pdf")));
        w.trigger();
        QCOMPARE(w.env.platform.ofKind(Kind::Message).size(), 1);

        QCOMPARE(sheet::customLayoutText(sheet::storedSheetOptions().layout),
                 sheet::customLayoutText(chosen.layout));

        // The next time, in a new window, the dialog starts from them.
        w.window = std::make_unique<MainWindow>();
        w.form = w.window->form();
        // The new window needs an item, since with an empty list the command ends before its
        // dialog.
        w.form->items->append(QStringLiteral("third"));
        SheetOptions shown;
        // Only looks at the dialog and turns it down without pressing anything, so no save dialog
        // follows.
        w.env.platform.dialogAnswers.enqueue([&](QDialog& dialog) {
            shown = static_cast<sheet::SheetDialog&>(dialog).options();
            return false;
        });
        w.trigger();
        // The platform's record covers both windows: one dialog from each.
        QCOMPARE(w.env.platform.ofKind(Kind::Dialog).size(), 2);
        compareSheetChoices(shown, chosen);
    }

    // 2,000 items, seconds of work: the sheet is made while the window
    // handles its events (a window that waited for it would see its timer
    // once at the end); the wait pointer shows meanwhile and goes afterwards.
    void windowAnswersWhileALargeSheetIsMade()
    {
        Window w(numbered(2000, QStringLiteral("SKU-%1-2026")));
        QElapsedTimer clock;
        // -1 marks that no tick has come yet, so the first one sets the starting point without
        // counting a gap.
        qint64 last = -1;
        qint64 longestGap = 0;
        int ticks = 0;
        bool waitPointer = true;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            if (last >= 0)
                longestGap = std::max(longestGap, now - last);
            last = now;
            ++ticks;
            // One tick with another pointer makes this false for good.
            waitPointer = waitPointer && w.form->windowPointer() == WindowPointer::Hourglass;
        });
        w.env.platform.dialogAnswers.enqueue([&](QDialog& dialog) {
            choosePreset(QStringLiteral("a4-5x13"))(dialog);
            click(dialog, QDialogButtonBox::Ok);
            // The ticks count from the end of the dialogs.
            timer.start();
            clock.start();
            return true;
        });
        const QString path = w.out.filePath(QStringLiteral("skus.pdf"));
        w.env.platform.saveAnswer.enqueue(path);
        w.trigger();
        const qint64 took = clock.elapsed();
        timer.stop();

        QVERIFY2(w.env.platform.ofKind(Kind::Warning).isEmpty(),
                 qPrintable(w.env.platform.texts(Kind::Warning).join(u'\n')));
        // Rounds up to whole pages: 2064 / 65 = 31 in integers, for 5 × 13 = 65 labels a page.
        QCOMPARE(pdfPages(path), (2000 + 64) / 65);
        qInfo("2,000 codes in %lld ms; %d ticks, the longest gap %lld ms", took, ticks, longestGap);
        // A low bound, so that a fast or busy machine still passes; the longest gap is only
        // printed. It also has to come before the pointer check, which would hold without a single
        // tick.
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        QVERIFY(waitPointer);
        QVERIFY(w.form->windowPointer() != WindowPointer::Hourglass);
    }

    void asksAboutTheNameWritten_data()
    {
        QTest::addColumn<QString>("chosen"); // in the output folder
        QTest::addColumn<QList<bool>>("answers"); // to the question about replacing
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("saveDialogs");
        QTest::addColumn<QString>("written"); // empty: nothing written
        // An earlier labels.pdf is there each time.
        QTest::newRow(".pdf added, an earlier file replaced on Yes")
            << "labels" << QList<bool>{true} << 1 << 1 << "labels.pdf";
        // The single planned file is used up by the first save dialog, so the second finds none
        // and is cancelled.
        QTest::newRow(".pdf added, No: the save dialog again, then Cancel")
            << "labels" << QList<bool>{false} << 1 << 2 << "";
        // No question from the command is expected here, as the name written is the one the save
        // dialog has already asked about.
        QTest::newRow("the name as typed: the save dialog asked")
            << "labels.pdf" << QList<bool>{} << 0 << 1 << "labels.pdf";
        QTest::newRow(".pdf added, no file of that name")
            << "fresh" << QList<bool>{} << 0 << 1 << "fresh.pdf";
    }
    // The save dialog asks about replacing the name as typed; the name
    // written, with ".pdf" added, is asked about too.
    void asksAboutTheNameWritten()
    {
        QFETCH(QString, chosen);
        QFETCH(QList<bool>, answers);
        QFETCH(int, questions);
        QFETCH(int, saveDialogs);
        QFETCH(QString, written);
        Window w({QStringLiteral("one"), QStringLiteral("two")});
        const QString earlier = w.out.filePath(QStringLiteral("labels.pdf"));
        QVERIFY(plantEarlierSheet(earlier));
        for (const bool answer : answers)
            w.env.platform.questionAnswers.enqueue(answer);
        w.print({}, w.out.filePath(chosen));

        const QList<ScriptedPlatform::Shown> asked = w.env.platform.ofKind(Kind::Question);
        QCOMPARE(asked.size(), questions);
        if (questions > 0)
            QCOMPARE(asked.first().text,
                     QStringLiteral("%1 already exists.\r\nDo you want to replace it?")
                         .arg(earlier));
        const QList<ScriptedPlatform::Shown> saves = w.env.platform.ofKind(Kind::SaveFile);
        QCOMPARE(saves.size(), saveDialogs);
        // After No the save dialog starts from the name that was turned down, with its ".pdf", not
        // from the one typed.
        if (saveDialogs > 1)
            QCOMPARE(saves.last().suggestedPath, earlier);
        QVERIFY(w.env.platform.ofKind(Kind::Warning).isEmpty());
        QCOMPARE(w.env.platform.ofKind(Kind::Message).size(), written.isEmpty() ? 0 : 1);
        // labels.pdf is there in each row, planted or replaced, and only "fresh.pdf" adds a second
        // name. The list is sorted to match the order of files().
        QStringList expected{QStringLiteral("labels.pdf")};
        if (!written.isEmpty() && !expected.contains(written))
            expected.append(written);
        expected.sort();
        QCOMPARE(w.files(), expected);
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Tells a real PDF from the planted text, so the earlier file must be replaced in exactly
        // the rows that write labels.pdf.
        QCOMPARE(file.readAll().startsWith("%PDF-"), written == QLatin1String("labels.pdf"));
    }

    // Cancel on the progress: the sheet stops, nothing is said or written, and
    // the earlier file of that name stays as it was.
    void cancelKeepsTheEarlierFile()
    {
        Window w(numbered(3000, QStringLiteral("SKU-%1-2026")));
        const QString path = w.out.filePath(QStringLiteral("skus.pdf"));
        QVERIFY(plantEarlierSheet(path));
        QString shownText;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // The progress dialog is there only while a sheet is being made, so it is looked up at
            // each tick; those that come during the sheet dialog find nothing.
            auto* progress = w.window->findChild<QProgressDialog*>(QStringLiteral("sheetProgress"));
            // Once the pages are being drawn.
            if (!progress || !progress->labelText().startsWith(QStringLiteral("Drawing page")))
                return;
            // The text is copied and the timer stopped before the click, since the click ends the
            // sheet: later ticks could press again or lose the text.
            shownText = progress->labelText();
            poll.stop();
            progress->findChild<QPushButton*>()->click();
        });
        // Has to start before print, which returns only when the sheet is finished or cancelled.
        poll.start();
        w.print(choosePreset(QStringLiteral("a4-5x13")), path);
        poll.stop();

        // 3000 items at 65 a page make 47 pages. The text is still empty if Cancel was never
        // pressed, so this also proves that the sheet was stopped while drawing.
        QVERIFY2(shownText.startsWith(QStringLiteral("Drawing page ")) &&
                     shownText.endsWith(QStringLiteral(" of 47…")),
                 qPrintable(shownText));
        QVERIFY(w.env.platform.ofKind(Kind::Message).isEmpty());
        QVERIFY(w.env.platform.ofKind(Kind::Warning).isEmpty());
        QCOMPARE(w.files(), QStringList{QStringLiteral("skus.pdf")});
        QCOMPARE(contentsOf(path), kEarlierSheet);
        QVERIFY(!w.window->findChild<QProgressDialog*>(QStringLiteral("sheetProgress")));
        QVERIFY(w.form->windowPointer() != WindowPointer::Hourglass);
    }

    // Print Sheet while a sheet is being made says so, and the first sheet
    // is still saved.
    void secondPrintSheetSaysOneIsRunning()
    {
        Window w(numbered(1000, QStringLiteral("SKU-%1-2026")));
        w.env.platform.dialogAnswers.enqueue([&](QDialog& dialog) {
            click(dialog, QDialogButtonBox::Ok);
            // The zero timer fires at the next handling of events, after this answer has returned,
            // and so triggers the command again while the first sheet is in work. Calling
            // trigger() directly would run it inside the first one's dialog.
            QTimer::singleShot(0, [&] { w.trigger(); });
            return true;
        });
        const QString path = w.out.filePath(QStringLiteral("first.pdf"));
        w.env.platform.saveAnswer.enqueue(path);
        w.trigger();

        // One dialog and one save dialog in all: the second command stops before asking anything,
        // which is why no second answers are planned.
        QCOMPARE(w.env.platform.ofKind(Kind::Dialog).size(), 1);
        QCOMPARE(w.env.platform.ofKind(Kind::SaveFile).size(), 1);
        const QStringList messages = w.env.platform.texts(Kind::Message);
        // The notice comes first and the news of the saved sheet last, which shows that the second
        // command came during the first and did not stop it.
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.first(), QStringLiteral("A sheet is being made already. Wait until it "
                                                  "is saved, or cancel it, before printing "
                                                  "another."));
        QVERIFY2(messages.last().startsWith(QStringLiteral("The sheet was saved")),
                 qPrintable(messages.last()));
        QCOMPARE(w.files(), QStringList{QStringLiteral("first.pdf")});
    }
};

// Provides main() with an application object for the widgets. The .moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSheetCommand)
#include "test_sheet_command.moc"
