/*
 * Checks the main window as a user meets it: layout, captions, tab order, skin colours, mouse
 * pointer and closing. Each test builds its own TestEnvironment, puts the files it needs into that
 * environment's application folder, and only then calls makeForm(), because the form looks for its
 * skin and pointer file while it starts. Afterwards the test inspects the form's widgets directly.
 * What the form would have shown the user is read back from env.reports() or env.platform.shown.
 */
#include "TestEnvironment.h"

#include "util/ApplicationInfo.h"
#include "app/CursorFile.h"
#include "app/Form1.h"
#include "util/StatementFailure.h"
#include "items/ItemListModel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

using Kind = ScriptedPlatform::Kind;

namespace {

// Creates the parent folder first, since QFile does not make missing directories and the skin sits
// one level down in "x". The data is flushed when the local QFile goes out of scope, so it is on
// disk before a following makeForm(). A failed QVERIFY marks the test as failed but returns only
// from this helper.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Reads the colour the widget's palette assigns to its window area, not pixels from the screen, so
// the form need not be shown.
QColor background(const QWidget* widget)
{
    return widget->palette().color(QPalette::Window);
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data runs first and supplies the rows
// for the slot of the same name, which fetches them column by column with QFETCH.
class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void controlPlacesAndCaptions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parentName");
        // Places are relative to the parent, not the window: Combo1 at (16, 20) inside Frame3 at
        // (8, 281) appears at (24, 301) in the form. A left edge of 8 pixels stands for 120 twips.
        QTest::addColumn<QRect>("place"); // pixels: twips / 15
        QTest::addColumn<QString>("caption");
        const QString w = "Form1";
        QTest::newRow("PushButton9") << "PushButton9" << w << QRect(8, 8, 520, 27) << "Help";
        QTest::newRow("ListView1") << "ListView1" << w << QRect(8, 42, 520, 169) << "";
        QTest::newRow("PushButton6") << "PushButton6" << w << QRect(8, 217, 256, 27) << "Add Text";
        QTest::newRow("PushButton3") << "PushButton3" << w << QRect(272, 217, 256, 27)
                                     << "Load Text From File";
        QTest::newRow("PushButton1") << "PushButton1" << w << QRect(8, 251, 256, 27) << "Clear List";
        QTest::newRow("PushButton2") << "PushButton2" << w << QRect(272, 251, 256, 27)
                                     << "Load Sample/Example Data";
        QTest::newRow("Frame3") << "Frame3" << w << QRect(8, 281, 256, 52) << "Datatype or Mode";
        QTest::newRow("Combo1") << "Combo1" << "Frame3" << QRect(16, 20, 185, 23) << "";
        QTest::newRow("PushButton4") << "PushButton4" << "Frame3" << QRect(208, 20, 32, 23) << "?";
        QTest::newRow("Frame2") << "Frame2" << w << QRect(272, 281, 256, 52) << "Version";
        QTest::newRow("Combo3") << "Combo3" << "Frame2" << QRect(16, 20, 185, 23) << "";
        QTest::newRow("PushButton8") << "PushButton8" << "Frame2" << QRect(208, 20, 32, 23) << "?";
        QTest::newRow("Frame4") << "Frame4" << w << QRect(8, 338, 256, 52)
                                << "Error Correction Level";
        QTest::newRow("Combo2") << "Combo2" << "Frame4" << QRect(16, 20, 185, 23) << "";
        QTest::newRow("PushButton7") << "PushButton7" << "Frame4" << QRect(208, 20, 32, 23) << "?";
        QTest::newRow("Frame5") << "Frame5" << w << QRect(272, 338, 256, 52) << "Module Size";
        QTest::newRow("Text1") << "Text1" << "Frame5" << QRect(16, 20, 185, 25) << "";
        QTest::newRow("PushButton5") << "PushButton5" << "Frame5" << QRect(208, 20, 32, 23) << "?";
        QTest::newRow("Frame1") << "Frame1" << w << QRect(8, 396, 520, 54)
                                << "Save QR Codes As Images In This Folder";
        QTest::newRow("Text2") << "Text2" << "Frame1" << QRect(16, 20, 442, 23) << "";
        QTest::newRow("PushButton10") << "PushButton10" << "Frame1" << QRect(464, 20, 40, 23)
                                      << "...";
        QTest::newRow("PushButton17") << "PushButton17" << w << QRect(8, 457, 520, 27)
                                      << "Start Creating";
        QTest::newRow("ProgressBar1") << "ProgressBar1" << w << QRect(8, 492, 520, 27) << "";
    }
    void controlPlacesAndCaptions()
    {
        QFETCH(QString, name);
        QFETCH(QString, parentName);
        QFETCH(QRect, place);
        QFETCH(QString, caption);
        TestEnvironment env;
        auto form = env.makeForm();
        // findChild searches all levels by object name, so it would also find a control placed in
        // the wrong frame. That is why the parent is compared separately.
        auto* control = form->findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->parentWidget()->objectName(), parentName);
        QCOMPARE(control->geometry(), place);
        // Only buttons and group boxes have their caption compared. For the list, combo boxes,
        // line edits and progress bar the caption column is empty and goes unread.
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            QCOMPARE(button->text(), caption);
            QCOMPARE(button->font().family(), QString("Arial"));
            QCOMPARE(button->font().pointSizeF(), 11.25);
            QVERIFY(button->font().bold());
        } else if (auto* frame = qobject_cast<QGroupBox*>(control)) {
            QCOMPARE(frame->title(), caption);
            QCOMPARE(frame->font().pointSizeF(), 9.0);
            QVERIFY(frame->font().bold());
        }
    }

    void windowAtStartUp()
    {
        TestEnvironment env;
        auto form = env.makeForm();
        QCOMPARE(form->windowTitle(), QString("Varnholt"));
        QCOMPARE(applicationTitle(), QString("Varnholt"));
        QVERIFY(!form->windowIcon().isNull());
        QCOMPARE(form->size(), QSize(536, 527));
        // Equal minimum and maximum sizes are what keep the user from resizing the window, so this
        // holds together with the missing maximise button.
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(form->font().family(), QString("Arial"));
        QCOMPARE(form->font().pointSizeF(), 9.0);
        QVERIFY(form->font().bold());
        QCOMPARE(form->ProgressBar1->minimum(), 0);
        QCOMPARE(form->ProgressBar1->maximum(), 100);
        QCOMPARE(form->ProgressBar1->value(), 0);
        QCOMPARE(form->ProgressBar1->text(), QString("Progress Bar"));
        QCOMPARE(form->ListView1->toolTip(),
                 QString("Double-click item to remove it. Move | line to right and out of window "
                         "to reveal full names."));
        QCOMPARE(form->items->headerData(0, Qt::Horizontal).toString(),
                 QString("Text To Put In QR Code"));
        QCOMPARE(form->ListView1->header()->sectionSize(0), 467);
        // QLineEdit stops at 32767 characters by default, so this value shows that the form lifts
        // the limit itself.
        QCOMPARE(form->Text1->maxLength(), std::numeric_limits<int>::max());
        QCOMPARE(form->windowPointer(), WindowPointer::Default);
        // Neither a skin nor a pointer file was provided here, so start-up has to accept their
        // absence without a report.
        QVERIFY(env.reports().isEmpty());

        form->showCentred();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Focus arrives through window system events after the window is exposed, so the check is
        // repeated until it holds or times out.
        QTRY_COMPARE(QApplication::focusWidget(), form->ListView1);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // QRect::center() rounds to whole pixels: a width of 536 starting at 0 has its centre at
        // 267, not 267.5. The tolerance of one pixel absorbs this on both axes.
        QVERIFY(qAbs(form->geometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(form->geometry().center().y() - screen.center().y()) <= 1);
    }

    void tabOrder()
    {
        TestEnvironment env;
        auto form = env.makeForm();
        // The order does not follow the layout: Combo3 in the right-hand frame comes before Combo1
        // in the left-hand one. Adding a control that accepts Tab changes this list.
        const QStringList expected = {"ListView1",   "PushButton6", "PushButton3",  "PushButton1",
                                      "PushButton17", "PushButton2", "Combo3",      "Combo1",
                                      "PushButton4",  "Combo2",      "Text1",       "PushButton5",
                                      "PushButton7",  "PushButton8", "PushButton9", "Text2",
                                      "PushButton10"};
        QStringList order;
        QWidget* w = form->ListView1;
        // The focus chain is a ring that also holds widgets Tab skips, such as frames, so those
        // are filtered out by focus policy. The walk ends on returning to ListView1. The bound of
        // 40 names, well above the 17 expected, ends it if the ring never leads back there.
        do {
            if (w->focusPolicy() & Qt::TabFocus)
                order << w->objectName();
            w = w->nextInFocusChain();
        } while (w != form->ListView1 && order.size() < 40);
        QCOMPARE(order, expected);
    }

    // The two blocks keep the environments apart: the first form and its folder are gone before
    // the second, skinned one is built.
    void backgroundWithoutAndWithSkin()
    {
        {
            TestEnvironment env;
            auto form = env.makeForm();
            QCOMPARE(background(form.get()), QColor(Qt::white));
            for (QGroupBox* frame : {form->Frame1, form->Frame2, form->Frame3, form->Frame4,
                                     form->Frame5})
                QCOMPARE(background(frame), QColor(Qt::white));
            QVERIFY(form->styleSheet().isEmpty());
        }
        {
            TestEnvironment env;
            writeFile(env.appDir() + "/x/o.cjs", "QPushButton { color: #123456; }");
            auto form = env.makeForm();
            // With a skin present the form and its frames take the palette's button colour instead
            // of white. It is read from the application at run time because it depends on the
            // platform's style.
            const QColor face = QApplication::palette().color(QPalette::Button);
            QCOMPARE(background(form.get()), face);
            QCOMPARE(background(form->Frame3), face);
            QVERIFY(form->styleSheet().contains("#123456"));
            QVERIFY(env.reports().isEmpty());
        }
    }

    void skinThatIsNoStyleSheetStillOpens()
    {
        TestEnvironment env;
        QByteArray junk;
        // Produces the byte values 0 to 250 in turn, starting again at 0 when i is 251. The
        // content therefore includes null bytes and sequences that are not valid UTF-8.
        for (int i = 0; i < 512; ++i)
            junk.append(char(i % 251));
        writeFile(env.appDir() + "/x/o.cjs", junk);
        auto form = env.makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->PushButton17->text(), QString("Start Creating"));
    }

    // The path exists but cannot be read as a file, so a plain existence test would not be enough.
    // The form must behave as if there were no skin: white background and no report.
    void skinPathThatIsAFolderIsNoSkin()
    {
        TestEnvironment env;
        QVERIFY(QDir().mkpath(env.appDir() + "/x/o.cjs"));
        auto form = env.makeForm();
        QCOMPARE(background(form.get()), QColor(Qt::white));
        QVERIFY(env.reports().isEmpty());
    }

    void handPointerFile()
    {
        TestEnvironment env;
        env.copyFromBuiltApp("HAND-M.CUR");
        auto form = env.makeForm();
        QVERIFY(env.reports().isEmpty());
        QVERIFY(form->hasHandPointer());
        // Loading it leaves the window pointer at its default.
        QCOMPARE(form->windowPointer(), WindowPointer::Default);
        // Decodes the same file directly to check the picture size and the hot spot, the pixel
        // that counts as the pointer's position.
        const QCursor cursor = loadCursorFile(env.appDir() + "/HAND-M.CUR");
        QCOMPARE(cursor.pixmap().size(), QSize(32, 32));
        QCOMPARE(cursor.hotSpot(), QPoint(9, 1));
    }

    void noHandPointerFileShowsNothing()
    {
        TestEnvironment env;
        auto form = env.makeForm();
        // Looks at everything passed to the platform, not only at failure reports, so any other
        // kind of message would fail the test too.
        QVERIFY(env.platform.shown.isEmpty());
        QVERIFY(!form->hasHandPointer());
    }

    void badPointerFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Each row is a file that exists but cannot be used. This differs from a missing file,
        // which is passed over in silence.
        QTest::newRow("text") << QByteArray("this is not a cursor\n");
        QTest::newRow("empty") << QByteArray();
        // 22 bytes are a 6-byte header plus one 16-byte directory entry. Byte 2 holds the type, 1
        // for an icon and 2 for a cursor, and byte 4 the number of images.
        QByteArray icon(22, '\0');
        icon[2] = 1; // an icon, not a cursor
        icon[4] = 1;
        QTest::newRow("icon header") << icon;
        QByteArray truncated(22, '\0');
        truncated[2] = 2;
        truncated[4] = 1;
        // The entry promises a 32 by 32 image, but its size and offset stay zero and no image data
        // follows.
        truncated[6] = 32;
        truncated[7] = 32;
        QTest::newRow("cursor header without image") << truncated;
    }
    void badPointerFile()
    {
        QFETCH(QByteArray, content);
        TestEnvironment env;
        writeFile(env.appDir() + "/HAND-M.CUR", content);
        auto form = env.makeForm();
        const QStringList reports = env.reports();
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reportedProcedure(reports.first()), QString("Form_Load"));
        // Ties the report to one numbered statement of Form_Load, so renumbering the statements
        // there means changing this value as well.
        QCOMPARE(reportedStatement(reports.first()), 108);
        QVERIFY(!form->hasHandPointer());
        // Start-up went on to the last statements.
        QCOMPARE(form->items->columnCount(), 1);
    }

    void pointerFeedback()
    {
        TestEnvironment env;
        env.copyFromBuiltApp("HAND-M.CUR");
        auto form = env.makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // A spot on the bare form: the controls begin at y = 8 and reach no further right than x =
        // 527, while the window is 536 wide.
        const QPoint background(530, 3);

        // Without a position, mouseMove aims at the centre of the widget.
        QTest::mouseMove(form->PushButton17);
        QCOMPARE(form->windowPointer(), WindowPointer::Custom);
        QCOMPARE(form->cursor().shape(), Qt::BitmapCursor);
        // The progress bar, the lists and Text2 leave the setting alone.
        for (QWidget* w : {static_cast<QWidget*>(form->ProgressBar1),
                           static_cast<QWidget*>(form->Combo1), static_cast<QWidget*>(form->Text2)}) {
            QTest::mouseMove(w);
            QCOMPARE(form->windowPointer(), WindowPointer::Custom);
        }
        QTest::mouseMove(form.get(), background);
        QCOMPARE(form->windowPointer(), WindowPointer::Default);
        QCOMPARE(form->cursor().shape(), Qt::ArrowCursor);

        // Frames, the list and the module size box turn it back to the arrow.
        for (QWidget* w : {static_cast<QWidget*>(form->Frame3),
                           static_cast<QWidget*>(form->ListView1->viewport()),
                           static_cast<QWidget*>(form->Text1)}) {
            // Hovering over a button first sets the pointer to Custom in each round. Otherwise the
            // pointer would already be Default from the round before and the check below would
            // prove nothing.
            QTest::mouseMove(form->PushButton9);
            QCOMPARE(form->windowPointer(), WindowPointer::Custom);
            // The lower left corner avoids child controls. The centre of Frame3, (128, 26), would
            // lie on Combo1, whereas (3, 49) hits the frame itself.
            QTest::mouseMove(w, QPoint(3, w->height() - 3));
            QCOMPARE(form->windowPointer(), WindowPointer::Default);
        }

        // The hourglass is never replaced.
        form->setWindowPointer(WindowPointer::Hourglass);
        // Covers a button, which would otherwise set Custom, and a frame and the list, which would
        // otherwise set Default.
        for (QWidget* w : {static_cast<QWidget*>(form->PushButton6),
                           static_cast<QWidget*>(form->Frame5),
                           static_cast<QWidget*>(form->ListView1->viewport())}) {
            QTest::mouseMove(w, QPoint(3, w->height() - 3));
            QCOMPARE(form->windowPointer(), WindowPointer::Hourglass);
        }
        QTest::mouseMove(form.get(), background);
        QCOMPARE(form->windowPointer(), WindowPointer::Hourglass);
        QCOMPARE(form->cursor().shape(), Qt::WaitCursor);
    }

    // windowPointer() is the setting and cursor() is what gets displayed. Without the file the
    // setting still changes to Custom, but the displayed shape stays the arrow.
    void customPointerWithoutFileIsTheArrow()
    {
        TestEnvironment env;
        auto form = env.makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTest::mouseMove(form->PushButton1);
        QCOMPARE(form->windowPointer(), WindowPointer::Custom);
        QCOMPARE(form->cursor().shape(), Qt::ArrowCursor);
    }

    void closingEndsTheApplication()
    {
        TestEnvironment env;
        auto form = env.makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(!form->unloaded());
        // close() delivers the close event before it returns, so the results can be checked at
        // once without waiting.
        form->close();
        QVERIFY(form->unloaded());
        QVERIFY(env.platform.ended);
        // No question was asked.
        QCOMPARE(env.platform.shown.size(), 1);
        QCOMPARE(env.platform.shown.first().kind, Kind::End);
    }
};

// The class is declared in a source file, so its generated meta-object code has to be included
// below the class.
QTEST_MAIN(TestWindow)
#include "test_window.moc"
