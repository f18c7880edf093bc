#include "view/StatusLine.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>

namespace {

const QString kStatusName = QStringLiteral("statusLine");
// The widest the line grows: it must leave the menus their room. The menu bar
// lays its corner out once, so the line has this room from the start.
constexpr int kWidestLine = 220;

QMenuBar* menuBarOf(QWidget* inWindow)
{
    if (!inWindow)
        return nullptr;
    return inWindow->window()->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

QLabel* statusLine(QWidget* inWindow)
{
    QMenuBar* bar = menuBarOf(inWindow);
    if (!bar)
        return nullptr;
    if (auto* label = qobject_cast<QLabel*>(bar->cornerWidget(Qt::TopRightCorner));
        label && label->objectName() == kStatusName)
        return label;
    auto* label = new QLabel(bar);
    label->setObjectName(kStatusName);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setContentsMargins(0, 0, 6, 0);
    label->setMinimumWidth(kWidestLine + 6);
    bar->setCornerWidget(label, Qt::TopRightCorner);
    label->show();
    return label;
}

void showStatus(QWidget* inWindow, const QString& text)
{
    QLabel* label = statusLine(inWindow);
    if (!label)
        return;
    // The full text stays in the tooltip; the line shows as much as fits.
    QString shown = text;
    shown.replace(u'\n', u' ');
    label->setText(QFontMetrics(label->font()).elidedText(shown, Qt::ElideMiddle, kWidestLine));
    label->setToolTip(text);
}

QString statusText(QWidget* inWindow)
{
    const QMenuBar* bar = menuBarOf(inWindow);
    const auto* label =
        bar ? qobject_cast<QLabel*>(bar->cornerWidget(Qt::TopRightCorner)) : nullptr;
    return label && label->objectName() == kStatusName ? label->toolTip() : QString();
}
