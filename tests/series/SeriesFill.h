/*
 * Turns a set of plain strings into key presses on the series dialog's child widgets, which are
 * found by object name, and looks up a standard button for tests to press or query.
 */
#pragma once

// Fills in the series dialog as a user does: each field is cleared and typed
// into, key by key, so its validator sees every key.
#include "TestTools.h"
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

inline void typeInto(QLineEdit* field, const QString& text)
{
    // Selecting all and pressing Delete empties the field even when text is empty, since keyClicks
    // then sends no key at all.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

inline void fillSeriesDialog(QDialog& dialog, const SeriesFields& fields)
{
    typeInto(child<QLineEdit>(dialog, "prefixEdit"), fields.prefix);
    typeInto(child<QLineEdit>(dialog, "startEdit"), fields.start);
    typeInto(child<QLineEdit>(dialog, "endEdit"), fields.end);
    typeInto(child<QLineEdit>(dialog, "stepEdit"), fields.step);
    auto* padding = child<QSpinBox>(dialog, "paddingSpin");
    // The spin box keeps its typed text in an inner line edit, so keys sent there pass through the
    // spin box's own range check.
    typeInto(padding->findChild<QLineEdit*>(), fields.padding);
    typeInto(child<QLineEdit>(dialog, "suffixEdit"), fields.suffix);
}

inline QPushButton* dialogButton(QDialog& dialog, QDialogButtonBox::StandardButton which)
{
    auto* box = dialog.findChild<QDialogButtonBox*>();
    if (!box)
        qFatal("no button box");
    return box->button(which);
}
