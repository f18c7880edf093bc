#include "platform/MessageText.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace {

// The share of the screen's height a message's text takes at most before it scrolls.
constexpr double kMostOfTheScreen = 0.6;

// The size of the text laid out in the font, wrapped as the view wraps it
// at the width given (NoWrap: its longest line).
QSize textSize(const QString& text, const QFont& font, QTextOption::WrapMode wrap, int width = -1)
{
    QTextDocument document;
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    QTextOption option;
    option.setWrapMode(wrap);
    document.setDefaultTextOption(option);
    document.setPlainText(text);
    document.setTextWidth(width);
    return QSize(int(std::ceil(document.idealWidth())), int(std::ceil(document.size().height())));
}

} // namespace

int messageTextWidth(int natural, int ownerWidth, int screenWidth, int overhead, int minimum)
{
    const int box = ownerWidth > 0 ? std::min(ownerWidth, screenWidth) : screenWidth / 2;
    return std::min(natural, std::max(box - overhead, minimum));
}

void fitMessageText(QMessageBox& box, const QString& text, QWidget* owner)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!label || !grid)
        return; // laid out otherwise: the box keeps its own label

    auto* view = new QTextEdit(&box);
    view->setObjectName(QStringLiteral("MessageText"));
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->setFocusPolicy(Qt::ClickFocus); // the default button keeps the keyboard
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere); // as textSize lays it out
    view->setLineWrapMode(QTextEdit::WidgetWidth);
    view->viewport()->setAutoFillBackground(false);
    view->document()->setDocumentMargin(0);
    view->setPlainText(text);
    // The layout item that held the label is handed back to be deleted.
    QLayoutItem* replaced = grid->replaceWidget(label, view);
    if (!replaced) {
        delete view;
        return;
    }
    delete replaced;
    label->hide();

    // What the box needs beside its text: margins, icon and spacing.
    constexpr int kProbe = 4000;
    view->setFixedWidth(kProbe);
    grid->invalidate();
    const int overhead = std::max(0, grid->totalMinimumSize().width() - kProbe);

    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int ownerWidth = owner ? owner->window()->width() : 0;
    // A pixel to spare, so that rounding never wraps the longest line.
    const QFont font = view->font();
    constexpr QTextOption::WrapMode kWrap = QTextOption::WrapAtWordBoundaryOrAnywhere;
    int width = messageTextWidth(textSize(text, font, QTextOption::NoWrap).width() + 2,
                                 ownerWidth, available.width(), overhead);
    int height = textSize(text, font, kWrap, width).height();
    const int most = int(available.height() * kMostOfTheScreen);
    int scrollBar = 0;
    if (height > most) {
        // Too tall: it scrolls, the bar taking its room from the text.
        scrollBar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
        width = std::max(width - scrollBar, 1);
        height = most;
    }
    view->setFixedSize(width + scrollBar, height);
    grid->invalidate();
}
