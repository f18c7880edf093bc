#include "options/EncodingOptions.h"

#include "encoder/modes.h"

#include "view/WindowControls.h"
#include "report/ProcedureError.h"
#include "util/StatementFailure.h"
#include "pipeline/NumericTest.h"
#include "settings/SettingsStore.h"
#include "settings/WindowKeys.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace options {

namespace {

// Adds an item to a list without selecting it. A list that was empty would
// otherwise select its first item at once, and that selection would be written
// through to the store before the stored value has been read back.
void addItem(QComboBox* list, const QString& text)
{
    const QSignalBlocker quiet(list);
    const int selected = list->currentIndex();
    list->addItem(text);
    list->setCurrentIndex(selected);
}

// Selects the item whose text equals the value, letter case included. A list
// accepts only its own items: any other value is refused and the list keeps
// what it had.
void selectItem(QComboBox* list, const QString& value)
{
    const int index = list->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        throw StatementFailure(QStringLiteral("Invalid property value: \"%1\" is not an item of %2")
                                   .arg(value, list->objectName()));
    list->setCurrentIndex(index);
}

} // namespace

void restoreOptions(WindowControls& form, GuardedHandler& guard)
{
    // 128, 130, 132: the datatypes the window offers, in the encoder's order.
    int statement = 128;
    for (const encoder::ModeInfo& mode : encoder::encodingModes()) {
        if (!mode.label)
            continue;
        guard.run(statement, [&] { addItem(form.Combo1, QString::fromLatin1(mode.label)); });
        statement += 2;
    }
    guard.run(134, [&] {
        selectItem(form.Combo1,
                   readOwnSetting(kDatatypeSetting.name(), kDatatypeSetting.fallback()));
    });

    guard.run(136, [&] { addItem(form.Combo2, QStringLiteral("L")); });
    guard.run(138, [&] { addItem(form.Combo2, QStringLiteral("M")); });
    guard.run(140, [&] { addItem(form.Combo2, QStringLiteral("Q")); });
    guard.run(142, [&] { addItem(form.Combo2, QStringLiteral("H")); });
    guard.run(144, [&] {
        selectItem(form.Combo2, readOwnSetting(kLevelSetting.name(), kLevelSetting.fallback()));
    });

    // 146 to 150: versions 2 to 40; a failed addition goes on with the next one.
    for (qint16 version = 2; version <= 40; ++version)
        guard.run(148, [&] { addItem(form.Combo3, QString::number(version)); });
    guard.run(152, [&] {
        selectItem(form.Combo3, readOwnSetting(kVersionSetting.name(), kVersionSetting.fallback()));
    });

    // The module size is shown as stored; the numeric test waits for focus loss.
    guard.run(154, [&] {
        form.Text1->setText(readOwnSetting(kModuleSizeSetting.name(), kModuleSizeSetting.fallback()));
    });
}

void Text1_LostFocus(WindowControls& form)
{
    // A popup of the box's own, such as its context menu, takes the keyboard
    // without the box losing the focus: the user is still editing.
    if (form.Text1->hasFocus())
        return;
    checkModuleSize(form);
}

void checkModuleSize(WindowControls& form)
{
    if (!isNumeric(form.Text1->text()))
        form.Text1->setText(kModuleSizeSetting.fallback());
}

} // namespace options
