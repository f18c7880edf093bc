#pragma once

// Fills in the series dialog as a user does: each field is cleared and typed
// into, key by key, so its validator sees every key.
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMetaType>
#include <QPushButton>
#include <QSpinBox>
#include <QString>
#include <QTest>

struct SeriesFields
{
    QString prefix;
    QString start;
    QString end;
    QString step;
    QString padding;
    QString suffix;
};
Q_DECLARE_METATYPE(SeriesFields)

template <typename T> T* seriesChild(QWidget& parent, const char* name)
{
    auto* widget = parent.findChild<T*>(QLatin1String(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

inline void typeInto(QLineEdit* field, const QString& text)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

inline void fillSeriesDialog(QDialog& dialog, const SeriesFields& fields)
{
    typeInto(seriesChild<QLineEdit>(dialog, "prefixEdit"), fields.prefix);
    typeInto(seriesChild<QLineEdit>(dialog, "startEdit"), fields.start);
    typeInto(seriesChild<QLineEdit>(dialog, "endEdit"), fields.end);
    typeInto(seriesChild<QLineEdit>(dialog, "stepEdit"), fields.step);
    auto* padding = seriesChild<QSpinBox>(dialog, "paddingSpin");
    typeInto(padding->findChild<QLineEdit*>(), fields.padding);
    typeInto(seriesChild<QLineEdit>(dialog, "suffixEdit"), fields.suffix);
}

inline QPushButton* dialogButton(QDialog& dialog, QDialogButtonBox::StandardButton which)
{
    auto* box = dialog.findChild<QDialogButtonBox*>();
    if (!box)
        qFatal("no button box");
    return box->button(which);
}
