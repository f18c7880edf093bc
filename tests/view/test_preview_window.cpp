// View ▸ Preview on the real window: the tool window, remembered open or
// closed, showing the selected item's code as the run would write it.
#include "TestEnvironment.h"
#include "WindowFixture.h"
#include "app/Form1.h"
#include "app/MainWindow.h"
#include "dialogs/PreviewWindow.h"
#include "dialogs/ResolutionDialog.h"
#include "items/ItemListModel.h"
#include "pipeline/OutputOptions.h"
#include "verify/ReadBack.h"
#include "view/PreviewSetting.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

namespace {

// The real window with the encoding options the run starts from.
struct Window : WindowFixture
{
    // The lists are filled only where the form left them empty, so entries are not doubled. The
    // values chosen at the end are the starting point that kVersion7 describes, and cases that
    // compare with it depend on them.
    Window()
    {
        if (form->Combo1->count() == 0)
            form->Combo1->addItems({QStringLiteral("Binary/byte"), QStringLiteral("Alphanumeric"),
                                    QStringLiteral("Numeric only")});
        if (form->Combo2->count() == 0)
            form->Combo2->addItems({QStringLiteral("L"), QStringLiteral("M"), QStringLiteral("Q"),
                                    QStringLiteral("H")});
        if (form->Combo3->count() == 0) {
            for (int version = 1; version <= 40; ++version)
                form->Combo3->addItem(QString::number(version));
        }
        // On a list that cannot be edited, setCurrentText picks a matching entry and does nothing
        // when there is none, so the entries have to be in place first.
        form->Combo1->setCurrentText(QStringLiteral("Binary/byte"));
        form->Combo2->setCurrentText(QStringLiteral("M"));
        form->Combo3->setCurrentText(QStringLiteral("7"));
        form->Text1->setText(QStringLiteral("4"));
    }

    // The preview is a window of its own on screen but a child object of the main window, which is
    // why it can be found by name from there.
    preview::PreviewWindow* preview() const
    {
        return window->findChild<preview::PreviewWindow*>(QStringLiteral("PreviewWindow"));
    }
    QLabel* picture() const
    {
        return preview()->findChild<QLabel*>(QStringLiteral("PreviewPicture"));
    }
    QString info() const
    {
        return preview()->findChild<QLabel*>(QStringLiteral("PreviewInfo"))->text();
    }
    // Shows the window with its preview open, and waits for the first preview.
    void showWithPreview()
    {
        // The command toggles and the open state is remembered, so it is triggered only when
        // unchecked; triggering it on an open preview would close it.
        window->show();
        if (!window->action("actionPreview")->isChecked())
            trigger("actionPreview");
        QTRY_VERIFY(!preview()->busy());
    }
    // Whether the picture shown reads back as the text.
    bool shows(const QString& text) const
    {
        const QImage gray =
            picture()->pixmap().toImage().convertToFormat(QImage::Format_Grayscale8);
        // The label has no pixmap while it shows a message. Answering false here lets the callers
        // poll with QTRY_VERIFY until a picture arrives, and keeps an empty image away from the
        // reader.
        if (gray.isNull())
            return false;
        return verify::readBackGray(gray.constBits(), gray.width(), gray.height(),
                                    int(gray.bytesPerLine()), text.toUtf8())
                   .outcome == verify::ReadBack::Outcome::Match;
    }
};

// The red pixels in the middle third of the picture's middle row.
int redAcrossTheCentre(const QImage& picture)
{
    // A pixel counts when red is above 150, green below 90 and blue below 110. The test logo's
    // colour (200, 30, 60) passes; white fails on green and black on red, so a plain code gives 0.
    // At 324 px wide the scan runs from x = 108 to 215, which is 108 pixels.
    int red = 0;
    for (int x = picture.width() / 3; x < picture.width() * 2 / 3; ++x) {
        const QColor pixel = picture.pixelColor(x, picture.height() / 2);
        red += pixel.red() > 150 && pixel.green() < 90 && pixel.blue() < 110;
    }
    return red;
}

// Version 7 has 17 + 4 × 7 = 45 modules; with 4 quiet modules a side that is 53, and at 4 px a
// module 212.
const QString kVersion7 = QStringLiteral(
    "JPEG, version 7 (45 × 45 modules), 212 × 212 px, no printed size without a resolution");

} // namespace

// The cases act on the real window through its widgets, item list and menu commands, then watch
// the preview's two labels. Pictures are made in the background, so an expected result is polled
// for with the QTRY macros. A check that something is absent needs the preview idle or the new
// picture already seen, or it could pass on the old state.
class TestPreviewWindow : public QObject
{
    Q_OBJECT

private slots:
    void viewMenuOpensAndRemembersThePreview()
    {
        Window w;
        QStringList menus;
        for (QAction* menu : w.window->menuBar()->actions())
            menus.append(menu->text());
        QCOMPARE(menus, (QStringList{"&File", "&Edit", "&View", "&Run", "&Output", "&Help"}));
        QAction* shown = w.window->action("actionPreview");
        QVERIFY(shown && shown->isCheckable());
        QVERIFY(!shown->isChecked()); // closed until opened
        w.window->show();
        // The preview object exists from the start and is merely hidden, so it can be looked up
        // before it was ever opened.
        QVERIFY(!w.preview()->isVisible());
        w.trigger("actionPreview");
        QVERIFY(w.preview()->isVisible());
        QVERIFY(w.preview()->isWindow());
        // The choice is stored as soon as the command runs, not when the window closes; the second
        // window below relies on finding it.
        QCOMPARE(stored(preview::kPreviewShownKey), QStringLiteral("1"));
        // Beside the window, not over it.
        QVERIFY(w.preview()->x() > w.window->frameGeometry().right());

        {
            // A new window opens it again once it shows.
            MainWindow again;
            auto* open = again.findChild<preview::PreviewWindow*>();
            QVERIFY(again.action("actionPreview")->isChecked());
            // The command is checked on construction, but the preview waits for its main window to
            // show.
            QVERIFY(!open->isVisible());
            again.show();
            QVERIFY(open->isVisible());
        }

        // Closing the window takes the preview along, still wanted.
        w.window->close();
        QVERIFY(!w.preview()->isVisible());
        // The command's check mark holds what the user wants, visibility what is on screen.
        // Closing the main window changes just the second, so showing it again brings the preview
        // back.
        QVERIFY(shown->isChecked());
        QCOMPARE(stored(preview::kPreviewShownKey), QStringLiteral("1"));
        w.window->show();
        QVERIFY(w.preview()->isVisible());

        // Closing the tool window is closing the preview.
        w.preview()->close();
        // Here the user closes the preview itself, so the check mark and the stored value change
        // too, unlike when the main window takes it along.
        QVERIFY(!shown->isChecked());
        QCOMPARE(stored(preview::kPreviewShownKey), QStringLiteral("0"));
        MainWindow closed;
        closed.show();
        QVERIFY(!closed.action("actionPreview")->isChecked());
        QVERIFY(!closed.findChild<preview::PreviewWindow*>()->isVisible());

        // The close above left the command unchecked, so the first trigger opens the preview and
        // the second closes it. A check mark left behind would turn the two round.
        w.trigger("actionPreview");
        QVERIFY(w.preview()->isVisible());
        w.trigger("actionPreview");
        QVERIFY(!w.preview()->isVisible());
        QCOMPARE(stored(preview::kPreviewShownKey), QStringLiteral("0"));
    }

    void previewFollowsTheSelection()
    {
        Window w;
        w.showWithPreview();
        // Messages and pictures share one label. Setting either on a QLabel clears the other, so
        // the text tells whether a picture is shown.
        QCOMPARE(w.picture()->text(),
                 QStringLiteral("The list is empty. Add text to see its code here."));
        QVERIFY(w.info().isEmpty());

        // With no selection the first item shows.
        w.form->items->append({QStringLiteral("first item"), QStringLiteral("second item")});
        QTRY_VERIFY(w.shows(QStringLiteral("first item")));
        QCOMPARE(w.info(), kVersion7);
        QVERIFY(w.picture()->text().isEmpty());

        const QAbstractItemModel* model = w.form->ListView1->model();
        // The model counts rows from 0 and the item list from 1: row 1 here is the item that
        // removeAt(2) takes away further down.
        w.form->ListView1->setCurrentIndex(model->index(1, 0));
        QTRY_VERIFY(w.shows(QStringLiteral("second item")));
        // With the second item shown and nothing more in the making, no late picture of the first
        // item can replace it.
        QVERIFY(!w.preview()->busy());
        QVERIFY(!w.shows(QStringLiteral("first item")));

        // The shown item removed, the first shows again; none left, the hint.
        w.form->items->removeAt(2);
        // The removed item was the selected one, so the preview must move to an item that is still
        // there and not keep the old picture.
        QTRY_VERIFY(w.shows(QStringLiteral("first item")));
        w.form->items->clear();
        QTRY_COMPARE(w.picture()->text(),
                     QStringLiteral("The list is empty. Add text to see its code here."));
        QVERIFY(w.picture()->pixmap().isNull());
    }

    void previewFollowsTheOptions_data()
    {
        // Names the widget to change, or "menu" when the value is a command to trigger.
        QTest::addColumn<QString>("control"); // an object name, or a menu command
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("info");
        // Version 10 has 57 modules; 57 + 8 = 65, times 4 px is 260.
        QTest::newRow("version") << "Combo3" << "10"
                                 << "JPEG, version 10 (57 × 57 modules), 260 × 260 px, no printed "
                                    "size without a resolution";
        // The 53 modules across stay the same and only their size changes: 53 × 3 = 159.
        QTest::newRow("module size") << "Text1" << "3"
                                     << "JPEG, version 7 (45 × 45 modules), 159 × 159 px, no "
                                        "printed size without a resolution";
        QTest::newRow("PNG") << "menu" << "actionFormatPng"
                             << "PNG, version 7 (45 × 45 modules), 212 × 212 px, no printed "
                                "size without a resolution";
        QTest::newRow("SVG") << "menu" << "actionFormatSvg"
                             << "SVG, version 7 (45 × 45 modules), 212 × 212 px, no printed "
                                "size without a resolution";
        // 212 px / 300 dpi × 25.4 is 17.949 mm, hence 17.9.
        QTest::newRow("resolution")
            << "menu" << "actionResolution"
            << "JPEG, version 7 (45 × 45 modules), 212 × 212 px, 17.9 × 17.9 mm at 300 dpi";
    }
    void previewFollowsTheOptions()
    {
        QFETCH(QString, control);
        QFETCH(QString, value);
        QFETCH(QString, info);
        Window w;
        const QString text = QStringLiteral("options");
        w.form->items->append(text);
        w.showWithPreview();
        // The starting preview has to be in place before the change. The info expected in each row
        // differs from kVersion7, so the later wait cannot succeed on the old text.
        QTRY_COMPARE(w.info(), kVersion7);

        // The answer is queued before the command is triggered, because the dialog asks for it
        // while the command is still running. The format commands open no dialog and leave it in
        // the queue, which goes away with this window's environment.
        if (control == QLatin1String("menu")) {
            // The resolution dialog is answered as a user would: 300 dpi, OK.
            w.env.platform.dialogAnswers.enqueue([](QDialog& shown) {
                shown.findChild<QRadioButton*>(QStringLiteral("Resolution300"))->setChecked(true);
                return true;
            });
            // The temporary byte array lives until the end of this statement, so the pointer stays
            // valid throughout the call.
            w.trigger(value.toLatin1().constData());
        } else if (auto* list = w.window->findChild<QComboBox*>(control)) {
            // A lookup by both type and name finds nothing for Text1, which is a line edit, so
            // that row falls through to the last branch.
            list->setCurrentText(value);
        } else {
            w.window->findChild<QLineEdit*>(control)->setText(value);
        }
        QTRY_COMPARE(w.info(), info);
        QVERIFY(!w.preview()->busy());
        QVERIFY(w.shows(text));
    }

    // The stored quiet zone and print size are the run's too: the preview
    // draws them.
    void previewUsesTheStoredPrintChoices()
    {
        Window w;
        const QString text = QStringLiteral("options");
        w.form->items->append(text);
        w.showWithPreview();
        QTRY_COMPARE(w.info(), kVersion7);
        // 45 + 2 × 2 = 49 modules, times 4 px is 196. The format command that follows picks JPEG
        // again, which was already set, so the new size comes from the quiet zone alone.
        options::storeQuietZone(2);
        w.trigger("actionFormatJpeg"); // any menu command refreshes the preview
        QTRY_COMPARE(w.info(), QStringLiteral("JPEG, version 7 (45 × 45 modules), 196 × 196 px, "
                                              "no printed size without a resolution"));
        QVERIFY(w.shows(text));
    }

    void unencodableItemShowsTheReason()
    {
        Window w;
        w.form->items->append(QStringLiteral("X-1"));
        w.showWithPreview();
        // In byte mode the text encodes, so the message below is due to the change of encoding and
        // not to the item.
        QTRY_VERIFY(w.shows(QStringLiteral("X-1")));
        w.form->Combo1->setCurrentText(QStringLiteral("Numeric only"));
        QTRY_COMPARE(w.picture()->text(),
                     QStringLiteral("data: character \"X\" at byte 1 cannot be encoded with "
                                    "Numeric only, which holds only the digits 0-9"));
        // The earlier picture must go, or a code that the run would refuse would stay on view
        // beside the reason.
        QVERIFY(w.picture()->pixmap().isNull());
        QVERIFY(w.info().isEmpty());
        // The reason must not stick: once the options fit the text again, the code returns without
        // the item being touched.
        w.form->Combo1->setCurrentText(QStringLiteral("Binary/byte"));
        QTRY_VERIFY(w.shows(QStringLiteral("X-1")));
        QVERIFY(w.picture()->text().isEmpty());
    }

    // The stored logo is drawn as the run draws it; a logo file that cannot
    // be read gives the run's message.
    void previewDrawsTheLogo()
    {
        QTemporaryDir dir;
        const QString logo = dir.filePath(QStringLiteral("mark.png"));
        QImage mark(200, 200, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, so it is cleared before drawing. What lies outside
        // the disc stays transparent.
        mark.fill(Qt::transparent);
        {
            // The inner scope ends the painter, so the drawing is finished before the image is
            // saved.
            QPainter painter(&mark);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(200, 30, 60));
            painter.drawEllipse(QRectF(10, 10, 180, 180));
        }
        QVERIFY(mark.save(logo));

        Window w;
        const QString text = QStringLiteral("https://shop.example.com/p/40021-blue");
        w.form->items->append(text);
        // Level H restores the most damaged data, about 30 % of the codewords, which leaves room
        // for a logo over the modules. Version 14 has 73 modules, so the picture is 81 × 4 = 324
        // px wide.
        w.form->Combo2->setCurrentText(QStringLiteral("H"));
        w.form->Combo3->setCurrentText(QStringLiteral("14"));
        w.showWithPreview();
        // PNG keeps pixels exactly. JPEG could spread the logo's colour into its surroundings and
        // upset both the red count and the exact comparison of the top quarter.
        w.trigger("actionFormatPng");
        QTRY_VERIFY(w.info().startsWith(QStringLiteral("PNG, version 14")));
        QTRY_VERIFY(!w.preview()->busy());
        // Kept as the reference for the pictures with the logo; the label's later changes do not
        // touch this image.
        const QImage plain = w.picture()->pixmap().toImage();
        QVERIFY(w.shows(text));
        QCOMPARE(redAcrossTheCentre(plain), 0);

        options::storeLogoFile(logo);
        options::storeLogoPercent(20);
        w.trigger("actionFormatPng"); // any menu command refreshes the preview
        // The picture without a logo stays in the label until the new one is ready, so this polls
        // for red pixels: more than 10 of the 108 scanned, against 0 before.
        QTRY_VERIFY(redAcrossTheCentre(w.picture()->pixmap().toImage()) > 10);
        const QImage withLogo = w.picture()->pixmap().toImage();
        QCOMPARE(withLogo.size(), plain.size());
        // The logo hides modules, and error correction has to make up for them. The top quarter
        // compared next is 81 rows high and lies clear of the centre.
        QVERIFY(w.shows(text));
        // Away from the centre the code is the same.
        QCOMPARE(withLogo.copy(0, 0, withLogo.width(), withLogo.height() / 4),
                 plain.copy(0, 0, plain.width(), plain.height() / 4));

        // The file gone, the preview says so as the run would.
        QVERIFY(QFile::remove(logo));
        w.trigger("actionFormatPng");
        // Deleting the file alone changes nothing on screen. The next command has the preview made
        // again, and then the missing file turns into a message in place of the picture.
        QTRY_VERIFY(w.picture()->pixmap().isNull());
        QCOMPARE(w.picture()->text(),
                 QStringLiteral("The logo file \"%1\" does not exist. Please choose another "
                                "logo in Output ▸ Design…")
                     .arg(logo));
    }

    void longItemDoesNotBlockTheWindow()
    {
        Window w;
        w.showWithPreview();
        w.form->Combo2->setCurrentText(QStringLiteral("L"));
        w.form->Combo3->setCurrentText(QStringLiteral("40"));
        w.form->Text1->setText(QStringLiteral("20"));
        // The options are set while the list is empty and left to settle, so the ticks counted
        // below belong to the making of the long item's image.
        QTRY_VERIFY(!w.preview()->busy());

        // The window's events go on while the largest item's image is made.
        int ticksWhileMaking = 0;
        QTimer tick;
        // An interval of 0 fires whenever the event loop has nothing else waiting, so the ticks
        // show how freely the loop turns.
        tick.setInterval(0);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (w.preview()->busy())
                ++ticksWhileMaking;
        });
        tick.start();
        // 2953 bytes is exactly what version 40 holds at level L. Swapping the first digit for a
        // letter keeps that length while the text is no longer all digits.
        w.form->items->append(QString(2953, u'7').replace(0, 1, u'a'));
        // An image this large can take longer than the five seconds QTRY_VERIFY waits by default.
        QTRY_VERIFY_WITH_TIMEOUT(!w.preview()->busy(), 60000);
        tick.stop();
        // Made in the window's own thread, the image would leave room for one tick
        // at most: the one before the preview starts.
        QVERIFY2(ticksWhileMaking > 2, qPrintable(QString::number(ticksWhileMaking)));
        // 177 + 8 = 185 modules, times 20 px is 3700: the long item really was made at full size.
        QCOMPARE(w.info(), QStringLiteral("JPEG, version 40 (177 × 177 modules), 3700 × 3700 px, "
                                          "no printed size without a resolution"));
    }
};

// Widgets need a QApplication, which this macro sets up before the cases run.
QTEST_MAIN(TestPreviewWindow)
#include "test_preview_window.moc"
