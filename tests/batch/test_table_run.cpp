// File ▸ Load Table on the real window: the dialog as detected and as
// chosen, the File Name column, refusals that add nothing, and the names a
// real run gives items from a table.
#include "BatchTestSupport.h"
#include "TestEnvironment.h"
#include "WindowFixture.h"
#include "app/Form1.h"
#include "app/MainWindow.h"
#include "items/ItemListModel.h"
#include "pipeline/OutputOptions.h"
#include "settings/SettingsStore.h"
#include "dialogs/TableDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

using Kind = ScriptedPlatform::Kind;

namespace {

using Window = TableWindow;

// Takes the first row as column names, chooses the columns (0-based; -1: no
// name column) and accepts.
std::function<bool(QDialog&)> choose(int textColumn, int nameColumn)
{
    return [=](QDialog& dialog) {
        dialog.findChild<QCheckBox*>(QStringLiteral("headerBox"))->setChecked(true);
        dialog.findChild<QComboBox*>(QStringLiteral("textColumnBox"))->setCurrentIndex(textColumn);
        dialog.findChild<QComboBox*>(QStringLiteral("nameColumnBox"))
            ->setCurrentIndex(nameColumn + 1);
        return true;
    };
}

QStringList namesOf(const ItemListModel& items)
{
    QStringList names;
    for (qsizetype i = 1; i <= items.count(); ++i)
        names.append(items.nameAt(i));
    return names;
}

} // namespace

class TestTableRun : public QObject
{
    Q_OBJECT

private slots:
    void dialogShowsTheDetectedLayout_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("delimiter"); // index in the delimiter box
        QTest::addColumn<bool>("header");
        QTest::addColumn<QString>("firstCaption");
        QTest::newRow("spreadsheet semicolons, BOM, CR LF")
            << QByteArray("\xEF\xBB\xBFTag;URL\r\nA-1;https://e.org/1\r\nA-2;https://e.org/2\r\n")
            << 1 << true << QStringLiteral("1: Tag");
        QTest::newRow("tabs without names")
            << QByteArray("1\thttps://e.org/1\n2\thttps://e.org/2\n3\thttps://e.org/3\n") << 2
            << false << QStringLiteral("Column 1");
    }
    void dialogShowsTheDetectedLayout()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, delimiter);
        QFETCH(bool, header);
        QFETCH(QString, firstCaption);
        Window w;
        const QString path = w.table(bytes);
        table::TableDialog dialog(path);
        QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("delimiterBox"))->currentIndex(),
                 delimiter);
        QCOMPARE(dialog.findChild<QCheckBox*>(QStringLiteral("headerBox"))->isChecked(), header);
        auto* texts = dialog.findChild<QComboBox*>(QStringLiteral("textColumnBox"));
        QCOMPARE(texts->count(), 2);
        QCOMPARE(texts->itemText(0), firstCaption);
        const auto* preview = dialog.findChild<QTableView*>(QStringLiteral("previewView"));
        QCOMPARE(preview->model()->columnCount(), 2);
        // The header row is not a row of the preview.
        QCOMPARE(preview->model()->rowCount(), header ? 2 : 3);
        // Choosing another layout reads the preview again.
        dialog.findChild<QCheckBox*>(QStringLiteral("headerBox"))->setChecked(!header);
        QCOMPARE(preview->model()->rowCount(), header ? 3 : 2);
        QCOMPARE(dialog.format().header, !header);
    }

    // Names alike are no header (not ticked), and a header ticked by hand
    // that has them says which columns share a name, as the command line's
    // refusal does.
    void dialogNamesColumnsNamedAlike()
    {
        Window w;
        const QString path = w.table("text,TEXT,name\r\nA-1,B-1,12\r\nA-2,B-2,13\r\n");
        table::TableDialog dialog(path);
        auto* header = dialog.findChild<QCheckBox*>(QStringLiteral("headerBox"));
        auto* note = dialog.findChild<QLabel*>(QStringLiteral("headerNote"));
        QVERIFY(note);
        QVERIFY(!header->isChecked());
        QVERIFY(note->isHidden());
        header->setChecked(true);
        QVERIFY(!note->isHidden());
        QCOMPARE(note->text(), QStringLiteral("\"text\" names columns 1 and 2 alike: choose these "
                                              "columns by their numbers below."));
        header->setChecked(false);
        QVERIFY(note->isHidden());
    }

    void nameColumnGivesTheFileNames()
    {
        Window w;
        // A collision ("A 1" and "A=1" both give "A1") and a name of only
        // removed characters ("///" gives QRCode and the position); an empty
        // name cell leaves the name to the text; a row without text is skipped.
        const QString path = w.table("Name,Text\r\n"
                                     "A 1,first\r\n"
                                     "\"A=1\",second\r\n"
                                     "///,third\r\n"
                                     ",fourth=4\r\n"
                                     "skipped,\r\n"
                                     "\"multi\nline\",\"two\nlines\"\r\n");
        w.load(path, choose(1, 0));
        QCOMPARE(w.form->items->texts(),
                 (QStringList{"first", "second", "third", "fourth=4", "two\nlines"}));
        QCOMPARE(namesOf(*w.form->items),
                 (QStringList{"A 1", "A=1", "///", QString(), "multi\nline"}));
        QCOMPARE(w.form->items->columnCount(), 2);
        QCOMPARE(w.form->items->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("File Name"));

        w.trigger("actionStart");
        QCOMPARE(w.env.platform.texts(Kind::Message), QStringList{QStringLiteral("Done.")});
        QCOMPARE(w.files(), (QStringList{"A 1.png", "A1.png", "QRCode3.png", "fourth4.png",
                                         "multiline.png"}));
        // Clearing the list takes the column away again.
        w.form->items->clear();
        QCOMPARE(w.form->items->columnCount(), 1);
    }

    void faultyTablesAddNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("says");
        QTest::newRow("unterminated quote")
            << QByteArray("a,b\n1,2\n3,\"open\n") << QStringLiteral("quote");
        QTest::newRow("chosen column missing")
            << QByteArray("a,b\n1,2\n3\n4,5\n") << QStringLiteral("row 3");
        QTest::newRow("not text") << QByteArrayLiteral("a,b\n1,\0\x01\x02\n")
                                  << QStringLiteral("text");
    }
    void faultyTablesAddNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, says);
        Window w;
        w.form->items->append(QStringLiteral("kept"));
        const QString path = w.table(bytes);
        w.load(path, [](QDialog& dialog) {
            // The text column is the second one, the header row is names.
            dialog.findChild<QCheckBox*>(QStringLiteral("headerBox"))->setChecked(true);
            dialog.findChild<QComboBox*>(QStringLiteral("textColumnBox"))->setCurrentIndex(1);
            return true;
        });
        QCOMPARE(w.form->items->texts(), QStringList{QStringLiteral("kept")});
        const QStringList warnings = w.env.platform.texts(Kind::Warning);
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(says, Qt::CaseInsensitive), qPrintable(warnings.first()));
        QVERIFY(warnings.first().endsWith(QStringLiteral("Nothing was added.")));
    }

    void cancelAddsNothing()
    {
        Window w;
        const QString path = w.table("x\ny\n");
        w.load(path, [](QDialog&) { return false; });
        QCOMPARE(w.form->items->count(), 0);
        // Cancelling the file dialog shows no table dialog at all.
        w.trigger("actionLoadTable");
        QCOMPARE(w.env.platform.ofKind(Kind::Dialog).size(), 1);
        QCOMPARE(w.form->items->count(), 0);
    }
};

QTEST_MAIN(TestTableRun)
#include "test_table_run.moc"
