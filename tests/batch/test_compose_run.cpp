// File ▸ Load Table with "Text from: Template" and "Text from: Content" on
// the real window: the dialog's live preview of the first rows, refusals
// that keep OK off or add nothing, and a real run whose images read back as
// the texts composed.
#include "BatchTestSupport.h"
#include "TestEnvironment.h"
#include "WindowFixture.h"
#include "app/Form1.h"
#include "app/MainWindow.h"
#include "dialogs/TableDialog.h"
#include "items/ItemListModel.h"
#include "pipeline/OutputOptions.h"
#include "settings/SettingsStore.h"
#include "verify/ReadBack.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using Kind = ScriptedPlatform::Kind;

namespace {

using Window = TableWindow;

// The composed preview's rows as "row|text|name".
QStringList composedRows(QDialog& dialog)
{
    // The preview is made a moment after the last change.
    QTest::qWait(300);
    auto* view = dialog.findChild<QTreeWidget*>(QStringLiteral("composedView"));
    QStringList rows;
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = view->topLevelItem(i);
        rows.append(item->text(0) + u'|' + item->text(1) + u'|' + item->text(2));
    }
    return rows;
}

bool okEnabled(QDialog& dialog)
{
    return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled();
}

} // namespace

class TestComposeRun : public QObject
{
    Q_OBJECT

private slots:
    // A text template with a real line break and a name template: the
    // preview shows the first rows' texts and names; the run saves each
    // image under its name, reading back as its text.
    void templateThroughARun()
    {
        Window w;
        const QString path = w.table("Tag,Source\r\nT-1,news letter\r\nT-2,ads\r\n");
        QStringList preview;
        w.load(path, [&](QDialog& dialog) {
            dialog.findChild<QCheckBox*>(QStringLiteral("headerBox"))->setChecked(true);
            dialog.findChild<QComboBox*>(QStringLiteral("textFromBox"))->setCurrentIndex(1);
            dialog.findChild<QPlainTextEdit*>(QStringLiteral("textTemplateEdit"))
                ->setPlainText(QStringLiteral("https://e.org/{Tag}?s={Source|url}\nrow {row}"));
            dialog.findChild<QComboBox*>(QStringLiteral("nameFromBox"))->setCurrentIndex(2);
            dialog.findChild<QLineEdit*>(QStringLiteral("nameTemplateEdit"))
                ->setText(QStringLiteral("tag-{tag}"));
            preview = composedRows(dialog);
            return okEnabled(dialog);
        });
        QCOMPARE(preview, (QStringList{"2|https://e.org/T-1?s=news%20letter row 2|tag-T-1",
                                       "3|https://e.org/T-2?s=ads row 3|tag-T-2"}));
        const QStringList texts = {"https://e.org/T-1?s=news%20letter\nrow 2",
                                   "https://e.org/T-2?s=ads\nrow 3"};
        QCOMPARE(w.form->items->texts(), texts);
        w.trigger("actionStart");
        QCOMPARE(w.env.platform.texts(Kind::Message), QStringList{QStringLiteral("Done.")});
        QCOMPARE(w.files(), (QStringList{"tag-T-1.png", "tag-T-2.png"}));
        for (int i = 0; i < 2; ++i) {
            const verify::ReadBack back = verify::readBack(
                w.out.filePath(w.files()[i]), verify::ImageFormat::Png, texts[i].toUtf8());
            QCOMPARE(back.outcome, verify::ReadBack::Outcome::Match);
        }
    }

    // The Wi-Fi form: fields from columns and a typed value; a failing row
    // shows in the preview and the table adds nothing; mended, it runs.
    void contentThroughARun()
    {
        Window w;
        const QString path = w.table("Room,Network,Key\r\n101,Guest;5,sunny-days\r\n"
                                     "102,Staff,short\r\n");
        const auto fill = [](QDialog& dialog) {
            dialog.findChild<QCheckBox*>(QStringLiteral("headerBox"))->setChecked(true);
            dialog.findChild<QComboBox*>(QStringLiteral("textFromBox"))->setCurrentIndex(2);
            dialog.findChild<QComboBox*>(QStringLiteral("contentKindBox"))->setCurrentIndex(0);
            auto* ssid = dialog.findChild<QComboBox*>(QStringLiteral("field_wifi_ssid"));
            // The columns are offered as places.
            QCOMPARE(ssid->itemText(2), QStringLiteral("{Network}"));
            ssid->setCurrentIndex(2);
            dialog.findChild<QComboBox*>(QStringLiteral("field_wifi_password"))
                ->setCurrentText(QStringLiteral("{Key}"));
            dialog.findChild<QComboBox*>(QStringLiteral("field_wifi_type"))
                ->setCurrentText(QStringLiteral("WPA"));
            dialog.findChild<QComboBox*>(QStringLiteral("nameFromBox"))->setCurrentIndex(1);
            dialog.findChild<QComboBox*>(QStringLiteral("nameColumnBox"))->setCurrentIndex(1);
        };
        QStringList preview;
        w.load(path, [&](QDialog& dialog) {
            fill(dialog);
            preview = composedRows(dialog);
            return true;
        });
        QCOMPARE(preview,
                 (QStringList{"2|WIFI:T:WPA;S:Guest\\;5;P:sunny-days;;|101",
                              "3|✗ password: a WPA password has 8 to 63 characters; this one "
                              "has 5|102"}));
        QCOMPARE(w.form->items->count(), 0);
        QCOMPARE(w.env.platform.texts(Kind::Warning),
                 QStringList{QStringLiteral("Row 3: password: a WPA password has 8 to 63 "
                                            "characters; this one has 5\r\nNothing was added.")});

        // A template that names no column keeps OK off.
        w.load(path, [&](QDialog& dialog) {
            fill(dialog);
            dialog.findChild<QComboBox*>(QStringLiteral("field_wifi_password"))
                ->setCurrentText(QStringLiteral("{Pass}"));
            composedRows(dialog);
            const auto* problem = dialog.findChild<QLabel*>(QStringLiteral("composeProblem"));
            return !okEnabled(dialog) &&
                   problem->text().startsWith(QStringLiteral("the field password, character 1: "
                                                             "{Pass}: there is no column named"));
        });
        QCOMPARE(w.form->items->count(), 0);

        const QString mended = w.table("Room,Network,Key\r\n101,Guest;5,sunny-days\r\n"
                                       "102,Staff,long-enough\r\n");
        w.load(mended, [&](QDialog& dialog) {
            fill(dialog);
            return true;
        });
        const QStringList texts = {"WIFI:T:WPA;S:Guest\\;5;P:sunny-days;;",
                                   "WIFI:T:WPA;S:Staff;P:long-enough;;"};
        QCOMPARE(w.form->items->texts(), texts);
        w.trigger("actionStart");
        QCOMPARE(w.files(), (QStringList{"101.png", "102.png"}));
        for (int i = 0; i < 2; ++i) {
            const verify::ReadBack back = verify::readBack(
                w.out.filePath(w.files()[i]), verify::ImageFormat::Png, texts[i].toUtf8());
            QCOMPARE(back.outcome, verify::ReadBack::Outcome::Match);
        }
    }
};

QTEST_MAIN(TestComposeRun)
#include "test_compose_run.moc"
