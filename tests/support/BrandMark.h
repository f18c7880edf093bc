#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>

// The logo the tests draw: a red disc with soft edges and a blue square in it on
// transparent, 120 pixels square, with many colours where they meet.
inline QImage brandMark()
{
    QImage mark(120, 120, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 30, 60));
    painter.drawEllipse(QRectF(6, 6, 108, 108));
    painter.setBrush(QColor(20, 40, 140));
    painter.drawRect(QRectF(36, 36, 48, 48));
    painter.end();
    return mark;
}
