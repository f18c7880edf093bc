// The window with its menu bar: the client area as before, and the menu
// commands (formats, resolution, stop, help, about) on the real window.
#include "BatchTestSupport.h"
#include "TestEnvironment.h"
#include "WindowFixture.h"
#include "app/Form1.h"
#include "app/MainWindow.h"
#include "dialogs/CaptionSizeDialog.h"
#include "dialogs/ColoursDialog.h"
#include "dialogs/QuietZoneDialog.h"
#include "dialogs/ResolutionDialog.h"
#include "items/ItemListModel.h"
#include "options/Help.h"
#include "pipeline/OutputOptions.h"
#include "report/SupportInfo.h"
#include "settings/SettingsStore.h"
#include "util/ApplicationInfo.h"
#include "view/StatusLine.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

using Kind = ScriptedPlatform::Kind;

namespace {

// The real window with a stand-in encoder and an empty output folder.
struct Window : WindowFixture
{
    // The set-up goes to the base as a callback, because the TestEnvironment it needs comes from
    // there. The reference to mode is good for the whole construction, default argument included,
    // but must not be kept for later use.
    explicit Window(const QString& mode = QStringLiteral("record"))
        : WindowFixture([&mode](const TestEnvironment& env) {
              // The stand-ins write no real images.
              options::storeReadBackCheck(false);
              // "real" copies the built QRCode program so that true images and true error texts
              // arise. Any other word is handed to useFakeEncoder as the fake's behaviour; this
              // file uses "record", "gated" and "scripted".
              if (mode == QLatin1String("real"))
                  env.copyFromBuiltApp(QStringLiteral("QRCode"));
              else
                  useFakeEncoder(env, mode);
          })
    {
        // This stands in the body because form belongs to the base, which is complete by now. A
        // test that wants other options sets them after constructing the Window.
        fillOptionsIfEmpty(*form);
    }

    // As a member of the derived struct it is built after the base, so after the encoder was put
    // in place, and destroyed before it. Its recorded calls add up over the runs of one test,
    // which is why tests pick first() or last().
    FakeEncoderDir fakes;
};

// Texts "X-1" ... "X-n", which no numeric code holds.
QStringList lettered(int count)
{
    // Numbering starts at 1, so lettered(2) gives "X-1" and "X-2" at indexes 0 and 1. A count of 0
    // gives an empty list.
    QStringList texts;
    for (int i = 1; i <= count; ++i)
        texts.append(QStringLiteral("X-%1").arg(i));
    return texts;
}

QImage filled(const QSize& size, const QColor& colour)
{
    // A QImage made from a size has undefined pixels until it is filled, so the fill must come
    // before any comparison. The format is merely a start: the caller converts the picture to the
    // format it compares with.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake. The tests build their own window, so no state is passed on through members. Answers to
// modal dialogs must be queued before the trigger that opens them, because the trigger returns
// when the dialog or the run is over.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void clientAreaKeepsItsSize()
    {
        // The window is shown and exposed before anything is measured, since the layout of the
        // menu bar is settled by then.
        Window w;
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        // The bar's height depends on style and font, so it is measured and not fixed. With a bar
        // of 22 pixels the window must be 536 x 549 and the form must start at (0, 22).
        const int bar = w.window->menuBar()->height();
        QVERIFY(bar > 0);
        QCOMPARE(w.form->size(), QSize(536, 527));
        QCOMPARE(w.window->size(), QSize(536, 527 + bar));
        QCOMPARE(w.form->geometry().topLeft(), QPoint(0, bar));
        // Controls keep their places in the client area.
        QCOMPARE(w.form->PushButton17->geometry(), QRect(8, 457, 520, 27));
        QCOMPARE(w.form->ProgressBar1->geometry(), QRect(8, 492, 520, 27));
        // Equal minimum and maximum sizes are what makes the window fixed. The missing maximise
        // button below belongs to the same rule.
        QCOMPARE(w.window->minimumSize(), w.window->maximumSize());
        QCOMPARE(w.window->windowTitle(), QStringLiteral("Varnholt"));
        QVERIFY(!(w.window->windowFlags() & Qt::WindowMaximizeButtonHint));
        const QStringList menus = {QStringLiteral("&File"), QStringLiteral("&Edit"),
                                   QStringLiteral("&View"), QStringLiteral("&Run"),
                                   QStringLiteral("&Output"), QStringLiteral("&Help")};
        // The texts are collected in bar order and compared as a whole list, so an added, missing
        // or moved menu fails here, as does a changed mnemonic.
        QStringList shown;
        for (QAction* menu : w.window->menuBar()->actions())
            shown.append(menu->text());
        QCOMPARE(shown, menus);
        // Every menu has its place in the bar, left of the status line: none
        // is pushed into the bar's overflow button.
        const QWidget* corner = w.window->menuBar()->cornerWidget();
        // This check must precede the loop, which dereferences corner. QVERIFY leaves the test
        // function when it fails.
        QVERIFY(corner);
        for (QAction* menu : w.window->menuBar()->actions()) {
            // An action without a place in the bar has an empty rectangle, which isValid() reports
            // as false. right() is the last pixel column inside the rectangle, so a menu that ends
            // directly beside the status line still passes.
            const QRect place = w.window->menuBar()->actionGeometry(menu);
            QVERIFY2(place.isValid(), qPrintable(menu->text()));
            QVERIFY2(place.right() < corner->x(), qPrintable(menu->text()));
        }
    }

    void menuCommandsAreTheButtons()
    {
        Window w;
        w.trigger("actionLoadText");
        // The platform records what would have been shown, so the file dialog can be counted and
        // its title read without a real dialog on the screen.
        const auto dialogs = w.env.platform.ofKind(Kind::OpenFiles);
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.first().title,
                 QStringLiteral("Add File(s) - Hold Ctrl to select multiple items"));
        // Order matters for the indexes below: the menu's help comes first and becomes message 0,
        // the button's becomes message 1.
        w.trigger("actionHelp");
        QMetaObject::invokeMethod(w.form->PushButton9, "click");
        const QStringList messages = w.env.platform.texts(Kind::Message);
        QCOMPARE(messages.size(), 2);
        // The menu's help is the button's, and then what applies on Linux.
        QCOMPARE(messages.at(0), messages.at(1) + QStringLiteral("\r\r") + options::linuxHelp());
        // The menu's Start has to do a whole run as well: one text in, one image named after it
        // out, and no error report.
        w.form->items->append(QStringLiteral("a"));
        w.trigger("actionStart");
        QCOMPARE(w.files(), QStringList{QStringLiteral("a.jpg")});
        QVERIFY(w.env.reports().isEmpty());
    }

    void aboutNamesLicences()
    {
        Window w;
        w.trigger("actionAbout");
        const auto about = w.env.platform.ofKind(Kind::About);
        QCOMPARE(about.size(), 1);
        QCOMPARE(about.first().title, QStringLiteral("About Varnholt"));
        const QString text = about.first().text;
        // The prefix stops after the first dot, so a new minor number does not break the test,
        // while a new major number does.
        QVERIFY(text.startsWith(QStringLiteral("Varnholt 1.")));
        // These parts stand for the libraries and licence texts that must be named. Each is
        // checked alone, and the failure message is the part that is missing.
        for (const char* part : {"libqrencode", "LGPL", "Qt 6", "libjpeg-turbo",
                                 "MIT License", "Permission is hereby granted"})
            QVERIFY2(text.contains(QLatin1String(part)), part);
    }

    void quitEndsTheProgram()
    {
        Window w;
        w.window->show();
        // Qt matches a shortcut against the active window, so being exposed is not enough here.
        // Without this wait the key press could go unanswered.
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        QTest::keyClick(w.window.get(), Qt::Key_Q, Qt::ControlModifier);
        // The scripted platform notes the request to end in a flag, so the test program itself
        // keeps running and can check it.
        QVERIFY(w.env.platform.ended);
    }

    void imageFormatChoice_data()
    {
        // The columns are the menu action, the word kept in the settings, the extra encoder
        // argument and the image file expected for the text "a=1".
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("argument"); // the eighth argument, or none
        QTest::addColumn<QString>("file");
        QTest::newRow("PNG") << "actionFormatPng" << "PNG" << "format=png" << "a1.png";
        QTest::newRow("SVG") << "actionFormatSvg" << "SVG" << "format=svg" << "a1.svg";
        // JPEG is the default and therefore adds no argument, which the test reads from the empty
        // string. The other two formats add exactly one.
        QTest::newRow("JPEG") << "actionFormatJpeg" << "JPEG" << "" << "a1.jpg";
    }
    void imageFormatChoice()
    {
        QFETCH(QString, action);
        QFETCH(QString, word);
        QFETCH(QString, argument);
        QFETCH(QString, file);
        Window w;
        // Checked before any choice is made, this pins JPEG as the format of a window with nothing
        // stored.
        QVERIFY(w.window->action("actionFormatJpeg")->isChecked());
        w.trigger(qPrintable(action));
        QCOMPARE(stored(options::kImageFormatKey), word);
        // The "=" does not appear in the file name, so "a=1" has to become "a1" plus the
        // extension.
        w.form->items->append(QStringLiteral("a=1"));
        w.trigger("actionStart");
        QCOMPARE(w.files(), QStringList{file});
        const QList<QStringList> calls = w.fakes.recordedCalls();
        QCOMPARE(calls.size(), 1);
        // Seven arguments are the fixed part of the call. A chosen format makes eight, and the new
        // one stands at index 7, after the others.
        QCOMPARE(calls.first().size(), argument.isEmpty() ? 7 : 8);
        if (!argument.isEmpty())
            QCOMPARE(calls.first().at(7), argument);
        // The temporary image carries the same extension.
        QVERIFY(calls.first().at(6).endsWith(file.mid(2)));

        // The choice survives a restart.
        auto again = std::make_unique<MainWindow>();
        QVERIFY(again->action(qPrintable(action))->isChecked());
    }

    void unusableStoredChoicesAreDefaults_data()
    {
        // Each row spoils both settings at once, in different ways. "JPEG " has a trailing space,
        // which shows that a stored word must match exactly; 10001 and -300 are numbers, yet
        // outside the accepted range.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("resolution");
        QTest::newRow("garbage") << "GIF" << "lots";
        QTest::newRow("wrong case") << "png" << "300dpi";
        QTest::newRow("out of range") << "" << "10001";
        QTest::newRow("negative") << "JPEG " << "-300";
    }
    void unusableStoredChoicesAreDefaults()
    {
        QFETCH(QString, format);
        QFETCH(QString, resolution);
        Window w;
        // The values are written straight to the settings, past the store functions, as a damaged
        // or hand-edited file would hold them.
        writeOwnSetting(options::kImageFormatKey, format);
        writeOwnSetting(options::kResolutionKey, resolution);
        // A second window is needed because the first one was built before the settings were
        // spoilt.
        auto again = std::make_unique<MainWindow>();
        QVERIFY(again->action("actionFormatJpeg")->isChecked());
        // 0 means that no resolution is stated. An unusable value falls back to it without an
        // error report.
        QCOMPARE(options::storedResolution(), 0);
        QVERIFY(w.env.reports().isEmpty());
        // The run passes neither: the default command line.
        w.form->items->append(QStringLiteral("a"));
        w.trigger("actionStart");
        // Seven arguments show that neither a format nor a resolution was derived from the spoilt
        // settings.
        QCOMPARE(w.fakes.recordedCalls().first().size(), 7);
        QCOMPARE(w.files(), QStringList{QStringLiteral("a.jpg")});
    }

    void resolutionIsPassedToTheEncoder()
    {
        Window w;
        // Both values reappear in the dialog's size line, "Version 12, 3 px modules", which shows
        // that the dialog takes its figures from the window's controls.
        w.form->Combo3->setCurrentText(QStringLiteral("12"));
        w.form->Text1->setText(QStringLiteral("3"));
        // The dialog is answered as a user would: what it shows is what the
        // window gave it, then a choice and OK (or Cancel).
        struct Seen
        {
            QString printedSize;
            int currentDpi = -1;
        };
        // One entry is added for each dialog that opens, so the length also proves that a trigger
        // opened one.
        QList<Seen> seen;
        // This builds the answer for one dialog. The inner lambda holds choice by value, because
        // it runs after this call has returned, and seen by reference, which the test outlives. An
        // empty choice stands for Cancel.
        const auto answer = [&seen](std::optional<QString> choice) {
            return [&seen, choice](QDialog& shown) {
                auto* dialog = qobject_cast<options::ResolutionDialog*>(&shown);
                if (!dialog)
                    return false;
                // The entry is taken before any button is set, so it holds what the dialog opened
                // with and not the answer about to be given.
                seen.append({dialog->findChild<QLabel*>(QStringLiteral("PrintedSize"))->text(),
                             dialog->dpi()});
                if (!choice)
                    return false;
                // The radio button is found by its object name, so the names passed to answer()
                // must match those in ResolutionDialog. Returning true is the OK.
                dialog->findChild<QRadioButton*>(*choice)->setChecked(true);
                return true;
            };
        };
        w.env.platform.dialogAnswers.enqueue(answer(QStringLiteral("Resolution300")));
        w.trigger("actionResolution");
        QCOMPARE(seen.size(), 1);
        QVERIFY2(seen.first().printedSize.startsWith(QStringLiteral("Version 12, 3 px modules")),
                 qPrintable(seen.first().printedSize));
        // Nothing had been stored yet, so the dialog starts at 0, its value for no stated
        // resolution.
        QCOMPARE(seen.first().currentDpi, 0);
        QCOMPARE(stored(options::kResolutionKey), QStringLiteral("300"));
        // The dialog changes no control of the window.
        QCOMPARE(w.form->Text1->text(), QStringLiteral("3"));

        w.trigger("actionFormatPng");
        w.form->items->append(QStringLiteral("a"));
        w.trigger("actionStart");
        const QStringList args = w.fakes.recordedCalls().first();
        // mid(7) skips the fixed arguments and leaves the added ones. Comparing the whole
        // remainder fixes their order too: the format before the resolution.
        QCOMPARE(args.mid(7), (QStringList{QStringLiteral("format=png"),
                                           QStringLiteral("dpi=300")}));

        // Cancel keeps the resolution; choosing none removes it from the call.
        w.env.platform.dialogAnswers.enqueue(answer(std::nullopt));
        w.trigger("actionResolution");
        QCOMPARE(stored(options::kResolutionKey), QStringLiteral("300"));
        w.env.platform.dialogAnswers.enqueue(answer(QStringLiteral("ResolutionNone")));
        w.trigger("actionResolution");
        // The third dialog opened with 300, so the Cancel before it really left the stored value
        // alone. Choosing none then brings the resolution back to 0.
        QCOMPARE(seen.last().currentDpi, 300);
        QCOMPARE(options::storedResolution(), 0);
    }

    void coloursGoToTheEncoder()
    {
        Window w;
        w.form->items->append(QStringLiteral("a"));
        // Black on white: the command line as it always was.
        w.trigger("actionStart");
        QCOMPARE(w.fakes.recordedCalls().last().size(), 7);

        // Output ▸ Colours…: navy modules (through the picker) on a
        // transparent background, for PNG images.
        w.trigger("actionFormatPng");
        // The label is copied out while the dialog is open, since the dialog may be gone when the
        // comparison runs.
        QString line;
        ScriptedPlatform& platform = w.env.platform;
        // Two modal dialogs nest here. The outer answer queues the picker's answer first and then
        // clicks, because the click returns after the picker has been answered. In the reverse
        // order the picker would find no answer waiting.
        platform.dialogAnswers.enqueue([&line, &platform](QDialog& modal) {
            auto* dialog = qobject_cast<options::ColoursDialog*>(&modal);
            if (!dialog)
                return false;
            platform.dialogAnswers.enqueue([](QDialog& picker) {
                auto* colours = qobject_cast<QColorDialog*>(&picker);
                if (!colours)
                    return false;
                colours->setCurrentColor(QColor(0, 0, 128));
                return true;
            });
            dialog->findChild<QPushButton*>(QStringLiteral("ForegroundButton"))->click();
            dialog->findChild<QCheckBox*>(QStringLiteral("TransparentBox"))->setChecked(true);
            // The line is read after both changes. A transparent background has no colour of its
            // own, hence the expected words "judged on white".
            line = dialog->findChild<QLabel*>(QStringLiteral("ContrastLine"))->text();
            return true;
        });
        w.trigger("actionColours");
        // The figure can be followed by hand: blue 128 is about 0.216 in linear light, and times
        // its luminance weight 0.0722 that is about 0.016. White is 1, so the difference rounds to
        // 98 %.
        QCOMPARE(line, QStringLiteral("Symbol contrast 98 % (grade A), judged on white."));
        // Colours are kept as lower-case #rrggbb, so QColor(0, 0, 128) becomes #000080. The word
        // "transparent" takes the place of a colour.
        QCOMPARE(stored(options::kForegroundKey), QStringLiteral("#000080"));
        QCOMPARE(stored(options::kBackgroundKey), QStringLiteral("transparent"));
        w.trigger("actionStart");
        QCOMPARE(w.fakes.recordedCalls().last().mid(7),
                 (QStringList{QStringLiteral("format=png"), QStringLiteral("foreground=#000080"),
                              QStringLiteral("background=transparent")}));

        // Cancelled, the dialog changes nothing; black on white again passes none.
        platform.dialogAnswers.enqueue([](QDialog& modal) {
            auto* dialog = qobject_cast<options::ColoursDialog*>(&modal);
            if (!dialog)
                return false;
            // The box is changed first and the dialog then cancelled. A dialog that stored its
            // changes at once would lose "transparent" and fail the next comparison.
            dialog->findChild<QCheckBox*>(QStringLiteral("TransparentBox"))->setChecked(false);
            return false;
        });
        w.trigger("actionColours");
        QCOMPARE(stored(options::kBackgroundKey), QStringLiteral("transparent"));
        // Default-constructed colours are black on white. They are stored directly, and the next
        // call must drop both colour arguments while the PNG choice made earlier stays.
        options::storeColours(encoder::Colours());
        w.trigger("actionStart");
        QCOMPARE(w.fakes.recordedCalls().last().mid(7), QStringList{QStringLiteral("format=png")});

        // Reversed colours are taken, and the status line says how they are read.
        platform.dialogAnswers.enqueue([&platform](QDialog& modal) {
            if (!qobject_cast<options::ColoursDialog*>(&modal))
                return false;
            // Each button opens its own picker, so each pass queues one answer and clicks at once.
            // That keeps every answer paired with its button.
            for (const auto& [button, colour] :
                 {std::pair{"BackgroundButton", QColor(0x20, 0x20, 0x60)},
                  std::pair{"ForegroundButton", QColor(Qt::white)}}) {
                // The init-capture makes a plain copy, because C++17 does not let a lambda capture
                // a structured binding by name.
                platform.dialogAnswers.enqueue([colour = colour](QDialog& picker) {
                    qobject_cast<QColorDialog*>(&picker)->setCurrentColor(colour);
                    return true;
                });
                modal.findChild<QPushButton*>(QLatin1String(button))->click();
            }
            return true;
        });
        w.trigger("actionColours");
        // White modules on a dark ground are stored like any other pair: reversed colours bring a
        // notice in the status line, not a refusal.
        QCOMPARE(stored(options::kForegroundKey), QStringLiteral("#ffffff"));
        QCOMPARE(stored(options::kBackgroundKey), QStringLiteral("#202060"));
        QVERIFY2(statusText(w.window.get()).contains(QStringLiteral("The codes are reversed")),
                 qPrintable(statusText(w.window.get())));
    }

    // Output ▸ Design… takes a logo file (through the file dialog) and its
    // size; the run reads the logo once and hands the encoder a picture of it
    // in its private folder; a logo that cannot be read stops the run with
    // one message before any item.
    void logoGoesToTheEncoder()
    {
        Window w;
        w.form->items->append(QStringList{QStringLiteral("a"), QStringLiteral("b")});
        // The folder removes itself at the end of the test, and the logo is a real PNG file in it,
        // because the dialog and the run both read it from disk.
        QTemporaryDir dir;
        const QString logo = dir.filePath(QStringLiteral("mark.png"));
        QImage mark(40, 20, QImage::Format_ARGB32);
        // The alpha of 160 makes the logo partly transparent, so it has to be saved in a format
        // that keeps alpha.
        mark.fill(QColor(200, 30, 60, 160));
        QVERIFY(mark.save(logo));
        ScriptedPlatform& platform = w.env.platform;
        QString problem;
        // Capturing the locals by reference is sound here, because the answer runs inside the
        // trigger below, while they still exist.
        platform.dialogAnswers.enqueue([&](QDialog& modal) {
            auto* dialog = qobject_cast<options::ColoursDialog*>(&modal);
            if (!dialog)
                return false;
            // A file that is no picture is said at once and cannot be taken.
            platform.fileAnswer.enqueue(dir.filePath(QStringLiteral("missing.png")));
            dialog->findChild<QPushButton*>(QStringLiteral("LogoChooseButton"))->click();
            problem = dialog->findChild<QLabel*>(QStringLiteral("LogoProblem"))->text();
            // The pointer is fetched once and asked twice: after the missing file OK must be
            // disabled, after the good logo enabled. If either is wrong the dialog counts as
            // cancelled, and the comparisons of the stored values fail.
            const auto* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
            if (ok->isEnabled())
                return false;
            // The same button is used again without closing the dialog, so a good choice must also
            // clear the state left by the bad one.
            platform.fileAnswer.enqueue(logo);
            dialog->findChild<QPushButton*>(QStringLiteral("LogoChooseButton"))->click();
            dialog->findChild<QSpinBox*>(QStringLiteral("LogoSizeBox"))->setValue(12);
            return ok->isEnabled();
        });
        w.trigger("actionColours");
        QCOMPARE(problem, QStringLiteral("The logo file \"%1\" does not exist.")
                              .arg(dir.filePath(QStringLiteral("missing.png"))));
        // What is stored is the path of the chosen file, not the picture. That is why a logo
        // removed later can stop a run, as shown further down.
        QCOMPARE(stored(options::kLogoKey), logo);
        QCOMPARE(stored(options::kLogoSizeKey), QStringLiteral("12"));

        w.trigger("actionStart");
        const QList<QStringList> calls = w.fakes.recordedCalls();
        QCOMPARE(calls.size(), 2);
        for (const QStringList& call : calls) {
            // Nine arguments are the seven fixed ones plus the logo and its size, in that order.
            QCOMPARE(call.size(), 9);
            QVERIFY2(call[7].startsWith(QLatin1String("logo=")), qPrintable(call[7]));
            QCOMPARE(call[8], QStringLiteral("logosize=12"));
        }
        // One picture for the run, the same for every item, made from the logo.
        QCOMPARE(calls[0][7], calls[1][7]);

        // A logo that is gone by the time of the run: one message, no item.
        QVERIFY(QFile::remove(logo));
        w.trigger("actionStart");
        // The count is still the two calls of the first run, so the logo was checked before an
        // encoder was started for either item.
        QCOMPARE(w.fakes.recordedCalls().size(), 2);
        QCOMPARE(platform.texts(ScriptedPlatform::Kind::Message).last(),
                 QStringLiteral("The logo file \"%1\" does not exist. Please choose another "
                                "logo in Output ▸ Design…")
                     .arg(logo));

        // None: the command line as it was.
        options::storeLogoFile(QString());
        // With no logo stored the size has no meaning, so the call returns to seven arguments and
        // logosize goes along with logo.
        w.trigger("actionStart");
        QCOMPARE(w.fakes.recordedCalls().last().size(), 7);
    }

    void printSizeAndQuietZoneGoToTheEncoder()
    {
        Window w;
        w.form->Text1->setText(QStringLiteral("3"));
        // Output ▸ Print Size…: 300 dpi and a code 20 mm wide.
        QString shown;
        // The steps follow a user: resolution, width, then the choice that makes the print size
        // count. The label is read last, so it reflects all three.
        w.env.platform.dialogAnswers.enqueue([&shown](QDialog& modal) {
            auto* dialog = qobject_cast<options::ResolutionDialog*>(&modal);
            if (!dialog)
                return false;
            dialog->findChild<QRadioButton*>(QStringLiteral("Resolution300"))->setChecked(true);
            auto* width = dialog->findChild<QLineEdit*>(QStringLiteral("PrintWidth"));
            width->setText(QStringLiteral("20"));
            dialog->findChild<QCheckBox*>(QStringLiteral("PrintSizeChoice"))->setChecked(true);
            shown = dialog->findChild<QLabel*>(QStringLiteral("PrintedSize"))->text();
            return true;
        });
        w.trigger("actionResolution");
        // The figures can be checked by hand. A version 7 code has 17 + 4 x 7 = 45 modules. 20 mm
        // at 300 dpi are 20 / 25.4 x 300 = 236 dots, and 236 / 45 = 5.2 is rounded down to 5 whole
        // dots, giving 225. The code thus stays within the width asked for.
        QVERIFY2(shown.startsWith(QStringLiteral("Version 7: 45 modules of 5 dots = 225 dots")),
                 qPrintable(shown));
        QCOMPARE(stored(options::kPrintWidthKey), QStringLiteral("20"));
        QCOMPARE(stored(options::kResolutionKey), QStringLiteral("300"));
        // The Module Size box keeps its value; the status line says it is not used.
        QCOMPARE(w.form->Text1->text(), QStringLiteral("3"));
        QVERIFY2(statusText(w.window.get()).contains(QStringLiteral("Module Size is not used")),
                 qPrintable(statusText(w.window.get())));

        // Output ▸ Quiet Zone…: 2 modules.
        w.env.platform.dialogAnswers.enqueue([](QDialog& modal) {
            auto* dialog = qobject_cast<options::QuietZoneDialog*>(&modal);
            if (!dialog)
                return false;
            dialog->findChild<QSpinBox*>(QStringLiteral("QuietZoneModules"))->setValue(2);
            return true;
        });
        w.trigger("actionQuietZone");
        // The stored value is read back through the settings, so it proves that OK saved the
        // number and did not merely close the dialog.
        QCOMPARE(options::storedQuietZone(), 2);

        w.form->items->append(QStringLiteral("a"));
        w.trigger("actionStart");
        const QStringList args = w.fakes.recordedCalls().first();
        // The seven as ever, the module size among them; the new keys after them.
        QCOMPARE(args.at(5), QStringLiteral("size=3"));
        // No format stands in this list, because the test keeps the JPEG default. The order dpi,
        // quietzone, codemm is part of what is compared.
        QCOMPARE(args.mid(7), (QStringList{QStringLiteral("dpi=300"), QStringLiteral("quietzone=2"),
                                           QStringLiteral("codemm=20")}));
        // After the run the status line says the print size was used.
        QVERIFY2(statusText(w.window.get()).contains(QStringLiteral("20 mm wide at 300 dpi")),
                 qPrintable(statusText(w.window.get())));

        // Turning the print size off and the quiet zone back to 4 gives the
        // seven-argument call again (with the resolution still stated).
        w.env.platform.dialogAnswers.enqueue([](QDialog& modal) {
            auto* dialog = qobject_cast<options::ResolutionDialog*>(&modal);
            if (!dialog)
                return false;
            // The dialog opens with what is stored.
            if (dialog->printWidth() != QLatin1String("20"))
                return false;
            // Unchecking the choice is enough to drop the stored width; the text in the box is
            // left alone.
            dialog->findChild<QCheckBox*>(QStringLiteral("PrintSizeChoice"))->setChecked(false);
            return true;
        });
        w.trigger("actionResolution");
        // QString compares null and empty as equal, so this holds for both kinds of "no width".
        QCOMPARE(options::storedPrintWidth(), QString());
        w.env.platform.dialogAnswers.enqueue([](QDialog& modal) {
            // The second condition checks that the dialog opens with the stored 2. If it does not,
            // the answer turns into a Cancel and the final comparison fails.
            auto* dialog = qobject_cast<options::QuietZoneDialog*>(&modal);
            if (!dialog || dialog->modules() != 2)
                return false;
            dialog->findChild<QSpinBox*>(QStringLiteral("QuietZoneModules"))->setValue(4);
            return true;
        });
        w.trigger("actionQuietZone");
        w.trigger("actionStart");
        // 4 modules is the default and is left out of the call. The resolution was not touched in
        // the dialog, so dpi=300 is what remains.
        QCOMPARE(w.fakes.recordedCalls().last().mid(7), QStringList{QStringLiteral("dpi=300")});
    }

    // Output ▸ Caption and Caption Size…: stored choices that the run hands to the
    // encoder as a caption band file; without a caption the call is the seven
    // arguments as ever.
    void captionGoesToTheEncoder()
    {
        Window w;
        QMenu* menu = w.window->findChild<QMenu*>(QStringLiteral("menuCaption"));
        QVERIFY(menu);
        // The three choices must be checkable, sit in this menu and share exclusive groups, so
        // that checking one unchecks the others.
        const QStringList names = {"actionCaptionNone", "actionCaptionText", "actionCaptionName"};
        for (const QString& name : names) {
            QAction* choice = w.window->action(qPrintable(name));
            QVERIFY2(choice && choice->isCheckable() && menu->actions().contains(choice),
                     qPrintable(name));
            QVERIFY(choice->actionGroup() && choice->actionGroup()->isExclusive());
        }
        // With nothing stored, None is the choice, which matches the seven-argument call at the
        // end of the test.
        QVERIFY(w.window->action("actionCaptionNone")->isChecked());

        w.trigger("actionCaptionName");
        // The choice is stored by the trigger itself, without a dialog or an OK.
        QCOMPARE(options::storedImageCaption(), captions::Caption::Name);
        QVERIFY(!w.window->action("actionCaptionNone")->isChecked());
        // The dialog refuses what is no size, OK disabled and the reason said.
        QStringList notes;
        // The notes fill up in a fixed order: the size the dialog opens with, one note for each of
        // the five bad entries, then the note for the good one. An early return leaves the list
        // short, and the count below shows it.
        w.env.platform.dialogAnswers.enqueue([&notes](QDialog& modal) {
            auto* dialog = qobject_cast<options::CaptionSizeDialog*>(&modal);
            if (!dialog)
                return false;
            auto* points = dialog->findChild<QLineEdit*>(QStringLiteral("CaptionPoints"));
            auto* note = dialog->findChild<QLabel*>(QStringLiteral("CaptionSizeNote"));
            QPushButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
            notes.append(points->text());
            // 3 and 73 lie just outside the range of 4 to 72, "ten" and the empty text are no
            // numbers, and 1.5 is not whole.
            for (const char* bad : {"3", "73", "ten", "", "1.5"}) {
                points->setText(QString::fromLatin1(bad));
                if (ok->isEnabled())
                    return false;
                notes.append(note->text());
            }
            points->setText(QStringLiteral("14"));
            notes.append(note->text());
            // OK has to be enabled again after the refusals. A button still disabled becomes a
            // Cancel, and 14 would not be stored.
            return ok->isEnabled();
        });
        w.trigger("actionCaptionSize");
        // Seven is 1 opening size + 5 refusals + 1 accepted size.
        QCOMPARE(notes.size(), 7);
        QCOMPARE(notes.first(), QStringLiteral("10"));
        QCOMPARE(notes.at(1), QStringLiteral("The caption size must be a whole number of points "
                                             "from 4 to 72."));
        // A point is 1/72 inch, so 14 pt at 96 dpi are 14 x 96 / 72 = 18.67 pixels, shown as 19.
        QCOMPARE(notes.last(), QStringLiteral("14 pt: text 19 pixels high (no resolution is "
                                              "stated, so 96 dpi)."));
        QCOMPARE(options::storedCaptionPoints(), 14);

        w.form->items->append(QStringLiteral("a"));
        w.trigger("actionStart");
        const QStringList args = w.fakes.recordedCalls().first();
        // The caption adds one argument, the path of its band file. The prefix "caption=" has
        // eight characters, so mid(8) further down leaves the bare path.
        QCOMPARE(args.size(), 8);
        QVERIFY2(args.last().startsWith(QStringLiteral("caption=")) &&
                     args.last().endsWith(QStringLiteral("/temp1.caption")),
                 qPrintable(args.last()));
        // The band file lived in the run's private folder, which is gone.
        QVERIFY(!QFileInfo::exists(args.last().mid(8)));

        w.trigger("actionCaptionNone");
        w.trigger("actionStart");
        // The caption size of 14 is still stored from the dialog, but without a caption it adds
        // nothing to the call.
        QCOMPARE(w.fakes.recordedCalls().last().size(), 7);
    }

    // A caption too large for the code fails its item with the reason, and
    // no encoder is started for it.
    void captionThatDoesNotFitFailsTheItem()
    {
        Window w;
        // The smallest code is set against the largest text: modules of one pixel, and below the
        // upper limit of 72 points with four wide letters. Even a shortened caption has no room
        // under it.
        w.form->Text1->setText(QStringLiteral("1"));
        options::storeImageCaption(captions::Caption::Text);
        options::storeCaptionPoints(72);
        w.form->items->append(QStringLiteral("WWWW"));
        w.trigger("actionStart");
        // The caption is laid out before the encoder is called, so a failure there leaves no
        // recorded call and no image.
        QVERIFY(w.fakes.recordedCalls().isEmpty());
        const QStringList messages = w.env.platform.texts(Kind::Message);
        QVERIFY(!messages.isEmpty());
        QVERIFY2(messages.first().contains(QStringLiteral("The caption does not fit under the "
                                                          "code even shortened")),
                 qPrintable(messages.first()));
        QVERIFY(w.files().isEmpty());
    }

    void stopEndsTheRunAfterTheItemInProgress_data()
    {
        // Both rows must have the same outcome. They differ in whether the stop comes from the Esc
        // key or from the menu command.
        QTest::addColumn<bool>("byKey");
        QTest::newRow("menu") << false;
        QTest::newRow("Esc key") << true;
    }
    void stopEndsTheRunAfterTheItemInProgress()
    {
        QFETCH(bool, byKey);
        // The gated encoder does not finish until openGate() is called, so the first item is
        // reliably still in progress when the stop arrives.
        Window w(QStringLiteral("gated"));
        w.window->show();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        w.form->items->append(QStringList{QStringLiteral("one"), QStringLiteral("two"),
                                          QStringLiteral("three")});
        // While the first item's encoder runs, the user stops the run.
        QTimer::singleShot(50, w.form, [&] {
            if (byKey)
                QTest::keyClick(w.window.get(), Qt::Key_Escape);
            else
                w.trigger("actionStop");
            w.fakes.openGate();
        });
        w.trigger("actionStart");
        // The item in progress is finished and counted, hence 1 of 3 and not 0. Its image is kept,
        // as the next check shows.
        QCOMPARE(w.env.platform.texts(Kind::Message),
                 QStringList{QStringLiteral("Stopped after 1 of 3 items.")});
        QCOMPARE(w.files(), QStringList{QStringLiteral("one.jpg")});
        // A stopped run has to tidy up like a complete one: bar, its text, pointer and busy flag
        // return to their idle values.
        QCOMPARE(w.form->ProgressBar1->value(), 0);
        QCOMPARE(w.form->ProgressBar1->text(), QStringLiteral("Progress Bar"));
        QCOMPARE(w.form->windowPointer(), WindowPointer::Default);
        QVERIFY(!w.form->busy);
        QVERIFY(w.env.reports().isEmpty());

        // The next run is a whole one again.
        w.trigger("actionStart");
        QCOMPARE(w.env.platform.texts(Kind::Message).last(), QStringLiteral("Done."));
        // The gate stays open, so this run needs no timer. Three files in total mean that the
        // image of "one" kept its name and got no second copy.
        QCOMPARE(w.files().size(), 3);
    }

    void readBackCheckIsRemembered()
    {
        // A bare TestEnvironment is used here, because Window switches the check off while it is
        // being built and would hide the default.
        TestEnvironment env;
        auto window = std::make_unique<MainWindow>();
        QAction* check = window->action("actionCheckReadBack");
        QVERIFY(check->isCheckable());
        QVERIFY(check->isChecked()); // on unless turned off
        // Triggering a checkable action toggles it, and the new state is stored at once: first
        // "0", then "1".
        check->trigger();
        QCOMPARE(stored(options::kReadBackKey), QStringLiteral("0"));
        // The temporary window lives until the end of this expression, long enough for its action
        // to be asked. It reads the settings afresh, as a restart would.
        QVERIFY(!std::make_unique<MainWindow>()->action("actionCheckReadBack")->isChecked());
        check->trigger();
        QCOMPARE(stored(options::kReadBackKey), QStringLiteral("1"));
        QVERIFY(std::make_unique<MainWindow>()->action("actionCheckReadBack")->isChecked());
    }

    // Output ▸ Mark UTF-8 Texts (ECI): off unless chosen, remembered, and passed
    // to QRCode as eci=utf8 only while on.
    void utf8MarkerGoesToTheEncoder()
    {
        Window w;
        // The text has letters outside ASCII, so it is one for which the marker has a meaning.
        w.form->items->append(QStringLiteral("Grüße"));
        QAction* mark = w.window->action("actionMarkUtf8");
        QVERIFY(mark->isCheckable());
        QVERIFY(!mark->isChecked());
        w.trigger("actionStart");
        QCOMPARE(w.fakes.recordedCalls().last().size(), 7);

        mark->trigger();
        // On and off are stored as the words "utf8" and "none". Turning the choice off writes a
        // word and does not delete the key.
        QCOMPARE(stored(options::kEciKey), QStringLiteral("utf8"));
        QVERIFY(std::make_unique<MainWindow>()->action("actionMarkUtf8")->isChecked());
        w.trigger("actionStart");
        QCOMPARE(w.fakes.recordedCalls().last().mid(7), QStringList{QStringLiteral("eci=utf8")});

        mark->trigger();
        QCOMPARE(stored(options::kEciKey), QStringLiteral("none"));
        w.trigger("actionStart");
        // "none" stays in the settings and is not passed on, so the call is back to seven
        // arguments.
        QCOMPARE(w.fakes.recordedCalls().last().size(), 7);
    }

    // Output ▸ Print Damage Check: one choice at a time, kept in its key.
    void stressChoiceIsRemembered()
    {
        TestEnvironment env;
        auto window = std::make_unique<MainWindow>();
        // The names run parallel to words below: names[i] must store words[i]. A new level has to
        // be added to both lists, and the loop bounds changed to match.
        const char* const names[] = {"actionStressDefault", "actionStress0", "actionStress1",
                                     "actionStress2"};
        QVERIFY(window->action("actionStressDefault")->isChecked()); // nothing stored
        const QStringList words = {"default", "0", "1", "2"};
        // Counting down leaves the default until last. It is checked at the start, so choosing it
        // first would change nothing; choosing it last shows the way back and leaves the state
        // that the final comparison expects.
        for (int i = 3; i >= 0; --i) {
            window->action(names[i])->trigger();
            QCOMPARE(stored(options::kStressLevelKey), words[i]);
            auto next = std::make_unique<MainWindow>();
            // The new window is asked about all four actions, so exactly one may be checked, and
            // it must be the one just chosen.
            for (int j = 0; j < 4; ++j)
                QCOMPARE(next->action(names[j])->isChecked(), i == j);
        }
        QCOMPARE(options::storedStressLevel(), options::kStressDefault);
    }

    // A styled code that reads clean but not under print damage is refused with a message
    // naming the level; asked for the clean check only, it is saved.
    void refusedCodeNamesTheStressLevel()
    {
        // A fake image cannot be read back, so this test needs the real encoder. The read-back
        // check must be turned on again after construction, because Window turned it off.
        Window w(QStringLiteral("real"));
        options::storeReadBackCheck(true);
        options::storeImageFormat(options::ImageFormat::Png);
        encoder::Colours pale;
        // Grey 153 is about 0.32 in linear light, which leaves the 68 % of contrast to white.
        pale.foreground = encoder::parseColour("foreground", "#999999"); // 68 %, grade B
        options::storeColours(pale);
        w.form->items->append(QStringLiteral("one"));
        w.trigger("actionStart");
        // No stress choice was stored, and the message names level 1, so that is what the default
        // uses for this coloured code. The refusal fails the item but does not stop the run, which
        // still ends with "Done."
        QCOMPARE(w.env.platform.texts(Kind::Message),
                 (QStringList{QStringLiteral("String one was encoded, but it does not read under "
                                             "print damage at stress level 1 (blurred 0.4 module, "
                                             "contrast halved). It was not saved."),
                              QStringLiteral("Done.")}));
        QVERIFY(w.files().isEmpty());

        // Colours, format and text stay the same and just the level changes, so the image saved
        // now shows that the damage check caused the refusal.
        w.trigger("actionStress0");
        w.trigger("actionStart");
        QCOMPARE(w.env.platform.texts(Kind::Message).last(), QStringLiteral("Done."));
        QCOMPARE(w.files(), QStringList{QStringLiteral("one.png")});
    }

    void stopWithoutRunDoesNothing()
    {
        // A stop asked for while idle must not be remembered, or it would end the next run early.
        // "Done." as the single message shows that the run was complete.
        Window w;
        w.trigger("actionStop");
        w.form->items->append(QStringLiteral("a"));
        w.trigger("actionStart");
        QCOMPARE(w.env.platform.texts(Kind::Message), QStringList{QStringLiteral("Done.")});
    }

    void unencodableItemsAreSummedUpBeforeTheRun_data()
    {
        // Both answers to the question are tried. The list and the question are the same, and the
        // outcome differs.
        QTest::addColumn<bool>("runAnyway");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Run Anyway") << true;
    }
    void unencodableItemsAreSummedUpBeforeTheRun()
    {
        QFETCH(bool, runAnyway);
        Window w;
        w.form->Combo1->setCurrentText(QStringLiteral("Numeric only"));
        // The 28 lettered texts get one number at index 4 and one at the end, 30 in total. The
        // numbers can be encoded, so the count must skip them, and "X-1" to "X-3" remain the first
        // bad ones.
        QStringList texts = lettered(28);
        texts.insert(4, QStringLiteral("12345"));
        texts.append(QStringLiteral("678"));
        w.form->items->append(texts);
        // The answer is queued before Start, because the question comes up inside the trigger.
        w.env.platform.proceedAnswers.enqueue(runAnyway);
        w.trigger("actionStart");

        const auto asked = w.env.platform.ofKind(Kind::Proceed);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().title, applicationTitle());
        QCOMPARE(asked.first().buttons, QStringList{QStringLiteral("Run Anyway")});
        const QStringList lines = asked.first().text.split(QStringLiteral("\r\n"));
        // Three texts are named and the rest counted: 28 - 3 = 25. The two numbers are in the 30
        // but not in the 28.
        QCOMPARE(lines.at(0), QStringLiteral("28 of 30 texts cannot be encoded with Numeric only: "
                                             "\"X-1\", \"X-2\", \"X-3\" and 25 more."));
        // The second line explains the first bad text as an example. Bytes are counted from 1, so
        // "X" stands at byte 1.
        QCOMPARE(lines.at(1), QStringLiteral("\"X-1\": character \"X\" at byte 1 cannot be "
                                             "encoded with Numeric only, which holds only the "
                                             "digits 0-9"));
        QVERIFY2(lines.at(2).contains(QStringLiteral("\"Binary/byte\" under \"Datatype or Mode\"")),
                 qPrintable(lines.at(2)));
        if (runAnyway) {
            // The stand-in encoder takes every text.
            QCOMPARE(w.fakes.recordedCalls().size(), 30);
            QCOMPARE(w.files().size(), 30);
            QCOMPARE(w.env.platform.texts(Kind::Message), QStringList{QStringLiteral("Done.")});
        } else {
            // Cancel comes before any work: no call, no image and no closing message. Pointer and
            // bar must still be back in their idle state.
            QVERIFY(w.fakes.recordedCalls().isEmpty());
            QVERIFY(w.files().isEmpty());
            QVERIFY(w.env.platform.texts(Kind::Message).isEmpty());
            QCOMPARE(w.form->windowPointer(), WindowPointer::Default);
            QCOMPARE(w.form->ProgressBar1->text(), QStringLiteral("Progress Bar"));
        }
        QVERIFY(!w.form->busy);
        QVERIFY(!w.window->action("actionStop")->isEnabled());
        QVERIFY(w.env.reports().isEmpty());

        // Items that all fit ask nothing.
        w.form->Combo1->setCurrentText(QStringLiteral("Binary/byte"));
        w.trigger("actionStart");
        // The record covers both runs, so a count still at 1 means the second run asked nothing.
        QCOMPARE(w.env.platform.ofKind(Kind::Proceed).size(), 1);
    }

    void stopRunOnAFailureEndsTheRun()
    {
        // The real encoder is needed because its own error text is part of the expected message.
        Window w(QStringLiteral("real"));
        w.form->Combo1->setCurrentText(QStringLiteral("Numeric only"));
        w.form->items->append(lettered(30));
        // Run Anyway (unplanned); OK on the first failure, Stop Run on the second.
        w.env.platform.buttonAnswers << 0 << 1;
        w.trigger("actionStart");

        const auto messages = w.env.platform.ofKind(Kind::Message);
        // Three messages are the two failures and the closing one. The other 28 items were not
        // tried.
        QCOMPARE(messages.size(), 3);
        // Message i belongs to text i, as items are worked through in list order.
        for (int i = 0; i < 2; ++i) {
            const QString text = lettered(2).at(i);
            // The message as it always was, the reason in the window's words.
            QCOMPARE(messages.at(i).text,
                     QStringLiteral("String ") + text +
                         QStringLiteral(" could not be encoded. Please email ") + supportAddress() +
                         QStringLiteral(" a screenshot of this message.\r\nQRCode: data: "
                                        "character \"X\" at byte 1 cannot be encoded with "
                                        "Numeric only, which holds only the digits 0-9"));
            // Stop Run is the additional button and has index 1; index 0 is OK. The queued answers
            // 0 and 1 refer to these positions.
            QCOMPARE(messages.at(i).buttons, QStringList{QStringLiteral("Stop Run")});
        }
        // The failed item on which the run was stopped counts as done, so it says 2 of 30.
        QCOMPARE(messages.at(2).text, QStringLiteral("Stopped after 2 of 30 items."));
        QCOMPARE(messages.at(2).detail,
                 QStringLiteral("No image was saved.\r\n2 items got no image; they are marked "
                                "in the list."));
        QVERIFY(messages.at(2).buttons.isEmpty()); // no folder to open
        QVERIFY(w.files().isEmpty());
        QVERIFY(!w.form->busy);
        QVERIFY(!w.window->action("actionStop")->isEnabled());
        // The failed rows are marked, the rest not.
        const QAbstractItemModel* model = w.form->ListView1->model();
        for (int row = 0; row < 4; ++row)
            QCOMPARE(model->data(model->index(row, 0), Qt::ForegroundRole).value<QColor>(),
                     row < 2 ? QColor(Qt::red) : QColor());
    }

    void endOfRunSaysWhatWasSaved_data()
    {
        // The rows cover singular and plural, a mix of results and a run without any image. The
        // failed column holds positions in the list counted from 1, not indexes.
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("detail"); // %1: the output folder
        QTest::addColumn<QList<int>>("failed");
        QTest::newRow("all saved") << QStringList{"a", "b", "c"} << "3 images saved in %1."
                                   << QList<int>{};
        QTest::newRow("one") << QStringList{"a"} << "1 image saved in %1." << QList<int>{};
        // The scripted encoder fails for the texts "none" and "crash", here at positions 2 and 4,
        // so two of the four images are saved.
        QTest::newRow("some failed")
            << QStringList{"a", "none", "b", "crash"}
            << "2 images saved in %1.\r\n2 items got no image; they are marked in the list."
            << QList<int>{2, 4};
        QTest::newRow("none saved")
            << QStringList{"none"} << "No image was saved.\r\n1 item got no image; it is marked "
                                      "in the list."
            << QList<int>{1};
    }
    void endOfRunSaysWhatWasSaved()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, detail);
        QFETCH(QList<int>, failed);
        Window w(QStringLiteral("scripted"));
        w.form->items->append(texts);
        // OK on every failure, then Open Folder where there is one.
        const bool saved = failed.size() < texts.size();
        // Answers are used in the order queued, so there must be one 0 for each failure before the
        // 1 meant for the closing message. With "a", "none", "b", "crash" the queue is 0, 0, 1.
        for (qsizetype i = 0; i < failed.size(); ++i)
            w.env.platform.buttonAnswers.enqueue(0);
        if (saved)
            w.env.platform.buttonAnswers.enqueue(1);
        w.trigger("actionStart");

        const auto messages = w.env.platform.ofKind(Kind::Message);
        QCOMPARE(messages.size(), failed.size() + 1);
        QCOMPARE(messages.last().text, QStringLiteral("Done."));
        // replace() changes the string in place, so it works on a copy and leaves the fetched row
        // as it was.
        QCOMPARE(messages.last().detail, QString(detail).replace(QStringLiteral("%1"), w.out.path()));
        QCOMPARE(messages.last().buttons,
                 saved ? QStringList{QStringLiteral("Open Folder")} : QStringList());
        const QStringList opened = w.env.platform.texts(Kind::OpenDocument);
        // The folder is opened through the platform, which records the path. With nothing saved
        // there is no button and nothing may be opened.
        QCOMPARE(opened, saved ? QStringList{w.out.path()} : QStringList());
        for (int position = 1; position <= texts.size(); ++position)
            QCOMPARE(w.form->items->isMarkedFailed(position), failed.contains(position));

        // The next run starts with no marks; what fails now is marked anew.
        useFakeEncoder(w.env, QStringLiteral("record"));
        // The encoder was exchanged under the same window, and this one takes the texts that
        // failed before. Marks left over from the first run would therefore show up in the loop.
        w.trigger("actionStart");
        for (int position = 1; position <= texts.size(); ++position)
            QVERIFY(!w.form->items->isMarkedFailed(position));
        QCOMPARE(w.env.platform.texts(Kind::Message).last(), QStringLiteral("Done."));
    }

    void stopAndStatusLineFollowTheRun()
    {
        Window w(QStringLiteral("gated"));
        QAction* stop = w.window->action("actionStop");
        auto* status = w.window->findChild<QLabel*>(QStringLiteral("statusLine"));
        QVERIFY(status);
        // The label found by name and the widget in the bar's corner must be the same object, so
        // the texts read below are those the user sees.
        QCOMPARE(w.window->menuBar()->cornerWidget(), status);
        QVERIFY(!stop->isEnabled());
        w.form->items->append(QStringList{QStringLiteral("one"), QStringLiteral("two"),
                                          QStringLiteral("three")});
        // While the first item's encoder runs.
        bool enabledDuring = false;
        QString shownDuring;
        QTimer::singleShot(50, w.form, [&] {
            enabledDuring = stop->isEnabled();
            shownDuring = status->text();
            w.fakes.openGate();
        });
        // While "Done." is on the screen the run is over.
        bool enabledAtEnd = true;
        // The hook runs as a message is shown, so it sees the action's state at that moment and
        // not after the message was closed.
        w.env.platform.onShow = [&](const ScriptedPlatform::Shown&) {
            enabledAtEnd = stop->isEnabled();
        };
        w.trigger("actionStart");
        QVERIFY(enabledDuring);
        // The count names the item being worked on, so during the first of three it reads "1 of
        // 3".
        QCOMPARE(shownDuring, QStringLiteral("1 of 3"));
        QVERIFY(!enabledAtEnd);
        QVERIFY(!stop->isEnabled());
        // When the run has ended the line tells the list's length again.
        QCOMPARE(status->text(), QStringLiteral("3 items in the list."));
        QCOMPARE(w.files().size(), 3);
    }

    void barIsPaintedThroughoutALongRun()
    {
        Window w;
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QProgressBar* bar = w.form->ProgressBar1;
        // The window's own picture of the bar's place, as the screen gets it.
        const auto shot = [&] { return w.form->grab(bar->geometry()).toImage(); };
        const QImage idle = shot();
        // A bar that is not painted leaves the window's white background.
        const QImage blank = filled(idle.size(), Qt::white).convertToFormat(idle.format());
        // This keeps the later checks meaningful: if the idle bar looked like the blank picture, a
        // missing bar could not be told from a painted one.
        QVERIFY(idle != blank);

        QStringList texts;
        // The run must last long enough for several timer ticks of 20 ms, hence 400 items.
        for (int i = 1; i <= 400; ++i)
            texts.append(QStringLiteral("item %1").arg(i));
        w.form->items->append(texts);
        QList<QImage> shots;
        QTimer every;
        // The timer fires within the run because Start handles events while it works. Pictures
        // count while the form is busy, and they end at 12 so that grabbing does not slow the run
        // without limit.
        connect(&every, &QTimer::timeout, w.form, [&] {
            if (w.form->busy && shots.size() < 12)
                shots.append(shot());
        });
        every.start(20);
        w.trigger("actionStart");
        every.stop();
        QCOMPARE(w.files().size(), 400);
        // Without this minimum the loop below could pass on an empty list and prove nothing.
        QVERIFY2(shots.size() >= 3, qPrintable(QString::number(shots.size())));
        qsizetype moving = 0;
        for (const QImage& image : std::as_const(shots)) {
            // QImage treats pictures of different formats as unequal, so both sides need the same
            // format. Otherwise this check would pass even for a blank picture.
            QVERIFY(image.convertToFormat(blank.format()) != blank);
            // A picture that differs from the idle one shows a bar in motion. One is enough, since
            // early pictures may still look idle.
            moving += image != idle ? 1 : 0;
        }
        // The run's progress reaches the screen.
        QVERIFY(moving > 0);
    }
};

// The macro supplies main() with the application object that widgets need. The moc include after
// it is required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
