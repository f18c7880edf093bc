#pragma once

#include <QString>

class QProgressBar;

namespace batch {

// The bar's text line, shown literally ("%" is no placeholder here).
void setProgressText(QProgressBar* bar, const QString& text);
QString progressText(const QProgressBar* bar);

// Sets the bar's value; values beyond its range show as full or empty (the
// bar would otherwise ignore them and keep its old value).
void setProgressValue(QProgressBar* bar, int value);

} // namespace batch
