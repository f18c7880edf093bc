// The real platform's message boxes with long texts: they wrap within the
// main window's width (a word longer than a line breaks anywhere), keep every
// character selectable, and a text taller than the screen scrolls.
#include "TestTools.h"
#include "platform/MessageText.h"
#include "platform/QtPlatform.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// The width of the main window's client area.
constexpr int kWindowWidth = 536;

// What a box showed.
struct Seen
{
    int boxWidth = 0;
    int boxHeight = 0;
    QString text;
    bool selectable = false;
    int lines = 0;           // as wrapped
    double textWidth = 0;    // the widest wrapped line
    int viewWidth = 0;       // the room the text has
    bool scrolls = false;
};

// Runs box and returns what was measured while it was open. The callback is set up before box() is
// called, because a modal box keeps control until it is closed, and by then there is nothing left
// to measure.
Seen show(const std::function<void()>& box)
{
    Seen seen;
    whenModalShown([&](QWidget& modal) {
        seen.boxWidth = modal.width();
        seen.boxHeight = modal.height();
        // The view is found by its object name, so renaming it in the program breaks this lookup.
        // Without a view the remaining fields keep their defaults, and the callers' comparison of
        // the text fails.
        auto* view = modal.findChild<QTextEdit*>(QStringLiteral("MessageText"));
        if (!view)
            return;
        seen.text = view->toPlainText();
        seen.selectable = view->textInteractionFlags().testFlag(Qt::TextSelectableByMouse);
        QTextDocument* document = view->document();
        // A block is one paragraph of the document, and its layout knows into how many lines it
        // was wrapped. The sum over the blocks is the number of lines on screen.
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            seen.lines += block.layout()->lineCount();
            // naturalTextWidth is the room the characters take. The width of the line would be the
            // room it was given, which could not show text running over the edge.
            for (int i = 0; i < block.layout()->lineCount(); ++i)
                seen.textWidth =
                    std::max(seen.textWidth, block.layout()->lineAt(i).naturalTextWidth());
        }
        // The viewport leaves out the frame and the scroll bar, so this is the room that is really
        // free for text.
        seen.viewWidth = view->viewport()->width();
        seen.scrolls = view->verticalScrollBar()->maximum() > 0;
    });
    box();
    return seen;
}

} // namespace

class TestMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void longTextsWrapWithinTheWindow_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("question");
        QString path = QStringLiteral("/home/tester");
        for (int i = 0; i < 30; ++i)
            path += QStringLiteral("/folder_%1_without_spaces").arg(i);
        QTest::newRow("a path without a break")
            << QStringLiteral("Cannot write %1/QR codes.pdf: permission denied.").arg(path)
            << false;
        QTest::newRow("an unbroken run alone") << QString(700, u'x') << false;
        QTest::newRow("a long sentence, question")
            << QStringLiteral("The encoder could not write the image. ").repeated(30) << true;
        QTest::newRow("lines, one of them long")
            << QStringLiteral("First line\nSecond line\n") + QString(300, u'y') << false;
    }
    void longTextsWrapWithinTheWindow()
    {
        QFETCH(QString, text);
        QFETCH(bool, question);
        QWidget window;
        window.resize(kWindowWidth, 527);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QtPlatform platform;

        const Seen seen = show([&] {
            if (question)
                platform.askYesNo(&window, QStringLiteral("Varnholt"), text);
            else
                platform.showWarning(&window, QStringLiteral("Varnholt"), text);
        });

        QCOMPARE(seen.text, text); // whole, and selectable as written
        QVERIFY(seen.selectable);
        QVERIFY2(seen.boxWidth <= kWindowWidth, qPrintable(QString::number(seen.boxWidth)));
        // A box within the window is not enough, since the text could still be cut off inside it.
        // The widest line is therefore held against the viewport as well.
        QVERIFY2(seen.textWidth <= seen.viewWidth,
                 qPrintable(QStringLiteral("%1 > %2").arg(seen.textWidth).arg(seen.viewWidth)));
        // Unwrapped, a text has one line more than it has line breaks. The row with three lines
        // has two breaks, so at least four lines must be counted.
        QVERIFY(seen.lines > text.count(u'\n') + 1); // it wrapped
        QVERIFY(!seen.scrolls);
    }

    void shortTextKeepsItsOwnWidth()
    {
        QWidget window;
        window.resize(kWindowWidth, 527);
        window.show();
        QtPlatform platform;
        const Seen seen =
            show([&] { platform.showMessage(&window, QStringLiteral("Varnholt"), "Done."); });
        QCOMPARE(seen.text, QStringLiteral("Done."));
        QCOMPARE(seen.lines, 1);
        QVERIFY(seen.viewWidth < 100);
    }

    void textTallerThanTheScreenScrolls()
    {
        QString text;
        for (int line = 1; line <= 300; ++line)
            text += QStringLiteral("Item %1 was not saved.\r\n").arg(line);
        QtPlatform platform;
        // Without an owner window the screen alone sets the limits.
        const Seen seen =
            show([&] { platform.showMessage(nullptr, QStringLiteral("Varnholt"), text); });
        QCOMPARE(seen.text, displayText(text));
        QVERIFY(seen.scrolls);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(seen.boxHeight < screen.height());
        QVERIFY(seen.boxWidth <= screen.width());
    }

    void textWidthLimits_data()
    {
        QTest::addColumn<int>("natural");
        QTest::addColumn<int>("owner");
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("expected");
        QTest::newRow("short text") << 50 << 536 << 1920 << 50;
        QTest::newRow("fits the window") << 300 << 536 << 1920 << 300;
        // The limit is the owner's width less the 100 passed in the call below: 536 − 100 = 436.
        // The text of 300 above is narrower than that and keeps its own width.
        QTest::newRow("wider than the window") << 2000 << 536 << 1920 << 436;
        // The smaller of owner and screen counts: 1000 − 100 = 900.
        QTest::newRow("window wider than the screen") << 2000 << 3000 << 1000 << 900;
        // An owner width of 0 stands for no owner: 1920 / 2 − 100 = 860.
        QTest::newRow("no owner: half the screen") << 2000 << 0 << 1920 << 860;
        // 150 − 100 would leave 50, so a lower bound of 160 takes over. It bounds the limit and
        // not the text, since the first row keeps its width of 50.
        QTest::newRow("tiny window") << 2000 << 150 << 1920 << 160;
    }
    void textWidthLimits()
    {
        QFETCH(int, natural);
        QFETCH(int, owner);
        QFETCH(int, screen);
        QFETCH(int, expected);
        QCOMPARE(messageTextWidth(natural, owner, screen, 100), expected);
    }
};

QTEST_MAIN(TestMessageBox)
#include "test_message_box.moc"
