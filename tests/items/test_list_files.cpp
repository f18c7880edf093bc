// Files in and out of the item list on the real window: what the status line
// says after adding, the columns, Edit ▸ Undo of removals, files dropped on
// the list, remembered dialog folders, File ▸ Open Recent and File ▸ Save List.
#include "../series/SeriesFill.h"
#include "TestEnvironment.h"
#include "TestTools.h"
#include "WindowFixture.h"
#include "app/FileOpening.h"
#include "app/Form1.h"
#include "app/MainWindow.h"
#include "items/ItemListModel.h"
#include "items/ListFile.h"
#include "settings/FileHistory.h"
#include "table/TableFile.h"
#include "view/StatusLine.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <memory>

namespace {

using Kind = ScriptedPlatform::Kind;

struct Window : WindowFixture
{
    Window()
    {
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("window not active");
    }

    QString status() const { return statusText(form); }
    QStringList names() const
    {
        QStringList all;
        for (qsizetype i = 1; i <= form->items->count(); ++i)
            all.append(form->items->nameAt(i));
        return all;
    }
    // Whether the item at the row shows whole in the list.
    bool showsRow(int row) const
    {
        const QRect place = form->ListView1->visualRect(form->items->index(row, 0));
        return place.isValid() && form->ListView1->viewport()->rect().contains(place);
    }
    // Fills the list with n numbered items, as many as Add Text would add.
    void fill(int n) const
    {
        QStringList texts;
        for (int i = 1; i <= n; ++i)
            texts.append(QStringLiteral("earlier %1").arg(i));
        form->items->append(texts);
    }
    QMenu* recentMenu() const
    {
        auto* menu = window->findChild<QMenu*>(QStringLiteral("menuOpenRecent"));
        if (!menu)
            qFatal("no Open Recent menu");
        emit menu->aboutToShow();
        return menu;
    }
};

QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Accepts the next Load Table dialog as it opens, with its detected layout
// and the columns given (name -1: none).
void acceptTable(ScriptedPlatform& platform, int nameColumn = -1)
{
    platform.dialogAnswers.enqueue([nameColumn](QDialog& dialog) {
        child<QCheckBox>(dialog, QStringLiteral("headerBox"))->setChecked(true);
        child<QComboBox>(dialog, QStringLiteral("nameColumnBox"))->setCurrentIndex(nameColumn + 1);
        return true;
    });
}

// Drags the urls onto the list and drops them there; whether the list took
// the drag and the drop.
QPair<bool, bool> dropOn(QTreeView* list, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    QWidget* target = list->viewport();
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return {enter.isAccepted(), drop.isAccepted()};
}

QList<QUrl> urls(const QStringList& paths)
{
    QList<QUrl> all;
    for (const QString& path : paths)
        all.append(QUrl::fromLocalFile(path));
    return all;
}

} // namespace

class TestListFiles : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_files = std::make_unique<QTemporaryDir>();
        QVERIFY(m_files->isValid());
    }

    // After Load Text, Load Table and Add Series the status line says what
    // was added and what was skipped, no box is shown, and the list shows
    // the first new item at its top.
    void countsAfterAdding_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QString>("status");

        QTest::newRow("text with empty lines")
            << "actionLoadText" << QByteArray("one\n\ntwo\r\n\r\n\r\nthree")
            << QStringList{"one", "two", "three"}
            << "Added 3 items from list.txt; 3 empty lines were skipped. 43 items in the list.";
        QTest::newRow("text, one line")
            << "actionLoadText" << QByteArray("only\n") << QStringList{"only"}
            << "Added 1 item from list.txt. 41 items in the list.";
        QTest::newRow("table with a row without text")
            << "actionLoadTable" << QByteArray("text,name\nA,a\n,b\n\nC,c\n")
            << QStringList{"A", "C"}
            << "Added 2 items from list.csv; 1 row had no text, 1 empty row was skipped. "
               "42 items in the list.";
        QTest::newRow("series") << "actionAddSeries" << QByteArray()
                                << QStringList{"S-1", "S-2", "S-3", "S-4"}
                                << "Added 4 items from the series. 44 items in the list.";
    }
    void countsAfterAdding()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, added);
        QFETCH(QString, status);

        Window w;
        w.fill(40);
        QVERIFY(w.showsRow(0));
        if (command == QLatin1String("actionLoadText")) {
            w.env.platform.fileAnswers.enqueue({writeFile(path("list.txt"), bytes)});
        } else if (command == QLatin1String("actionLoadTable")) {
            w.env.platform.fileAnswer.enqueue(writeFile(path("list.csv"), bytes));
            acceptTable(w.env.platform);
        } else {
            w.env.platform.dialogAnswers.enqueue([](QDialog& dialog) {
                fillSeriesDialog(dialog, {"S-", "1", "4", "1", "0", ""});
                return true;
            });
        }
        w.trigger(command.toLatin1().constData());
        QCOMPARE(w.form->items->texts().mid(40), added);
        QCOMPARE(w.status(), status);
        QVERIFY(w.env.platform.ofKind(Kind::Message).isEmpty());
        QVERIFY(w.env.platform.ofKind(Kind::Warning).isEmpty());
        QVERIFY(w.showsRow(40));
    }

    // With file names the text column makes room, so that "File Name" is
    // read without scrolling; without them it has its width from start-up.
    void nameColumnIsReadable()
    {
        Window w;
        const int startWidth = w.form->ListView1->header()->sectionSize(0);
        w.env.platform.fileAnswer.enqueue(
            writeFile(path("named.csv"), "text,name\nfirst text,alpha\nsecond,beta\n"));
        acceptTable(w.env.platform, 1);
        w.trigger("actionLoadTable");
        QCOMPARE(w.names(), (QStringList{"alpha", "beta"}));

        QTreeView* list = w.form->ListView1;
        QHeaderView* header = list->header();
        QCOMPARE(header->count(), 2);
        const int caption = header->fontMetrics().horizontalAdvance(QStringLiteral("File Name"));
        QVERIFY(header->sectionSize(1) >= caption);
        QVERIFY2(header->sectionViewportPosition(1) + header->sectionSize(1) <=
                     list->viewport()->width(),
                 "the name column reaches out of the list");
        QCOMPARE(list->horizontalScrollBar()->value(), 0);

        // The names go with their items, and the text column its old width again.
        QTest::mouseClick(w.form->PushButton1, Qt::LeftButton);
        w.form->items->append(QStringLiteral("plain"));
        QCOMPARE(header->count(), 1);
        QCOMPARE(header->sectionSize(0), startWidth);
    }

    // Clear List, a double-click and the Delete key remove at once; Edit ▸
    // Undo puts the texts and their file names back where they were, latest
    // removal first.
    void undoRemovals_data()
    {
        QTest::addColumn<QStringList>("steps"); // "clear", "dbl:ROW", "del:ROW"
        QTest::addColumn<QStringList>("afterRemoval");
        QTest::addColumn<QString>("removedStatus");

        QTest::newRow("clear") << QStringList{"clear"} << QStringList{}
                               << "Cleared 4 items. Edit ▸ Undo (Ctrl+Z) puts them back. "
                                  "0 items in the list.";
        QTest::newRow("double-click") << QStringList{"dbl:1"} << QStringList{"a", "c", "d"}
                                      << "Removed item 2. Edit ▸ Undo (Ctrl+Z) puts it back. "
                                         "3 items in the list.";
        QTest::newRow("Delete key, last") << QStringList{"del:3"} << QStringList{"a", "b", "c"}
                                          << "Removed item 4. Edit ▸ Undo (Ctrl+Z) puts it back. "
                                             "3 items in the list.";
        QTest::newRow("two removals, then a clear")
            << QStringList{"dbl:0", "del:1", "clear"} << QStringList{}
            << "Cleared 2 items. Edit ▸ Undo (Ctrl+Z) puts them back. 0 items in the list.";
    }
    void undoRemovals()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, afterRemoval);
        QFETCH(QString, removedStatus);

        Window w;
        const QStringList texts{"a", "b", "c", "d"};
        const QStringList names{"", "name-b", "", "name-d"};
        w.form->items->append(texts, names);
        QAction* undo = w.window->action("actionUndo");
        QVERIFY(undo);
        QVERIFY(!undo->isEnabled());

        QTreeView* list = w.form->ListView1;
        for (const QString& step : std::as_const(steps)) {
            if (step == QLatin1String("clear")) {
                QTest::mouseClick(w.form->PushButton1, Qt::LeftButton);
                continue;
            }
            const int row = step.mid(4).toInt();
            const QRect place = list->visualRect(w.form->items->index(row, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
            if (step.startsWith(QLatin1String("dbl"))) {
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, place.center());
            } else {
                list->setFocus();
                QTest::keyClick(list, Qt::Key_Delete);
            }
        }
        QCOMPARE(w.form->items->texts(), afterRemoval);
        QCOMPARE(w.status(), removedStatus);
        QVERIFY(undo->isEnabled());

        // Nothing comes back while a run reads the list.
        w.form->setWindowPointer(WindowPointer::Hourglass);
        undo->trigger();
        QCOMPARE(w.form->items->texts(), afterRemoval);
        w.form->setWindowPointer(WindowPointer::Default);

        for (qsizetype i = 0; i < steps.size(); ++i)
            QTest::keyClick(w.window.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.form->items->texts(), texts);
        QCOMPARE(w.names(), names);
        QVERIFY(w.status().startsWith(QLatin1String("Put back ")));
        QVERIFY(!undo->isEnabled());
        QVERIFY(w.env.platform.shown.isEmpty()); // no question, no box
    }

    // An undone clear puts the items back before those added since.
    void undoneClearGoesBeforeLaterItems()
    {
        Window w;
        w.form->items->append(QStringList{"one", "two"});
        QTest::mouseClick(w.form->PushButton1, Qt::LeftButton);
        w.form->items->append(QStringLiteral("later"));
        w.trigger("actionUndo");
        QCOMPARE(w.form->items->texts(), (QStringList{"one", "two", "later"}));
    }

    // A text file dropped on the list adds its lines as Load Text does; a
    // CSV file opens Load Table's dialog for it; folders and drops during a
    // run are refused.
    void droppedFiles()
    {
        Window w;
        const QString text = writeFile(path("dropped.txt"), "first\n\nsecond\n");
        const QString csv = writeFile(path("dropped.CSV"), "text,name\nT1,n1\nT2,n2\n");
        QTreeView* list = w.form->ListView1;

        QCOMPARE(dropOn(list, urls({text})), qMakePair(true, true));
        QTRY_COMPARE(w.form->items->texts(), (QStringList{"first", "second"}));
        QCOMPARE(w.status(), QStringLiteral("Added 2 items from dropped.txt; 1 empty line was "
                                            "skipped. 2 items in the list."));

        acceptTable(w.env.platform, 1);
        QCOMPARE(dropOn(list, urls({csv})), qMakePair(true, true));
        QTRY_COMPARE(w.form->items->count(), 4);
        const auto dialogs = w.env.platform.ofKind(Kind::Dialog);
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.first().title, QStringLiteral("Load Table"));
        QCOMPARE(w.form->items->texts().mid(2), (QStringList{"T1", "T2"}));
        QCOMPARE(w.names().mid(2), (QStringList{"n1", "n2"}));

        // A folder is no file; a remote address is not read.
        QCOMPARE(dropOn(list, urls({m_files->path()})), qMakePair(false, false));
        QCOMPARE(dropOn(list, {QUrl(QStringLiteral("https://example.com/list.txt"))}),
                 qMakePair(false, false));
        w.form->setWindowPointer(WindowPointer::Hourglass);
        QCOMPARE(dropOn(list, urls({text})), qMakePair(false, false));
        QCoreApplication::processEvents();
        QCOMPARE(w.form->items->count(), 4);
    }

    // Each open dialog starts in the folder of the file last chosen in it;
    // the first time, where the desktop chooses. The save dialog suggests
    // its own last folder.
    void lastFolderRemembered_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Load Text") << "actionLoadText";
        QTest::newRow("Load Table") << "actionLoadTable";
        QTest::newRow("Save List") << "actionSaveList";
    }
    void lastFolderRemembered()
    {
        QFETCH(QString, command);
        const QString folder = path("chosen");
        QVERIFY(QDir().mkpath(folder));
        const QString file = writeFile(folder + QStringLiteral("/list.csv"), "a\nb\n");
        const QByteArray action = command.toLatin1();

        Window w;
        w.form->items->append(QStringLiteral("item"));
        auto startOf = [&](int dialog) {
            const ScriptedPlatform::Shown shown = w.env.platform.shown.at(dialog);
            return shown.kind == Kind::SaveFile ? QFileInfo(shown.suggestedPath).path()
                                                : shown.startFolder;
        };
        auto choose = [&](const QString& chosen) {
            if (command == QLatin1String("actionLoadText"))
                w.env.platform.fileAnswers.enqueue({chosen});
            else if (command == QLatin1String("actionLoadTable"))
                w.env.platform.fileAnswer.enqueue(chosen);
            else
                w.env.platform.saveAnswer.enqueue(chosen);
        };
        choose(file);
        w.trigger(action.constData());
        const QString first = startOf(0);
        QVERIFY(first != folder);
        w.env.platform.shown.clear();
        choose(QString()); // cancelled: the folder stays
        w.trigger(action.constData());
        QCOMPARE(startOf(0), folder);
        w.env.platform.shown.clear();
        w.trigger(action.constData());
        QCOMPARE(startOf(0), folder);

        // The other dialogs keep their own folders.
        w.env.platform.shown.clear();
        for (const char* other : {"actionLoadText", "actionLoadTable", "actionSaveList"}) {
            if (command != QLatin1String(other))
                w.trigger(other);
        }
        for (int i = 0; i < 2; ++i)
            QVERIFY(startOf(i) != folder);

        // A folder that has gone is not offered.
        QVERIFY(QDir(folder).removeRecursively());
        w.env.platform.shown.clear();
        w.trigger(action.constData());
        QCOMPARE(startOf(0), first);
    }

    // File ▸ Open Recent reopens text files and tables as they were read, the
    // latest first; a file that has gone is taken off with a message; Clear
    // empties the list.
    void openRecent()
    {
        Window w;
        const QString text = writeFile(path("recent.txt"), "r1\nr2\n");
        const QString table = writeFile(path("recent.csv"), "text\nt1\n");
        QCOMPARE(w.recentMenu()->actions().first()->text(), QStringLiteral("No Recent Files"));

        w.env.platform.fileAnswers.enqueue({text});
        w.trigger("actionLoadText");
        w.env.platform.fileAnswer.enqueue(table);
        acceptTable(w.env.platform);
        w.trigger("actionLoadTable");
        QCOMPARE(w.form->items->texts(), (QStringList{"r1", "r2", "t1"}));

        QMenu* menu = w.recentMenu();
        QAction* latest = menu->findChild<QAction*>(QStringLiteral("actionRecent1"));
        QAction* earlier = menu->findChild<QAction*>(QStringLiteral("actionRecent2"));
        QVERIFY(latest && earlier);
        QCOMPARE(latest->toolTip(), table);
        QCOMPARE(earlier->toolTip(), text);

        earlier->trigger();
        QCOMPARE(w.form->items->texts(), (QStringList{"r1", "r2", "t1", "r1", "r2"}));
        QCOMPARE(w.status(), QStringLiteral("Added 2 items from recent.txt. 5 items in the list."));
        acceptTable(w.env.platform);
        w.recentMenu()->findChild<QAction*>(QStringLiteral("actionRecent2"))->trigger();
        QCOMPARE(w.env.platform.ofKind(Kind::Dialog).size(), 2);
        QCOMPARE(w.form->items->texts().last(), QStringLiteral("t1"));

        QVERIFY(QFile::remove(text));
        w.recentMenu()->findChild<QAction*>(QStringLiteral("actionRecent2"))->trigger();
        QCOMPARE(w.env.platform.texts(Kind::Message),
                 QStringList{text + QStringLiteral(" cannot be found: it may have been moved, "
                                                   "renamed or deleted. It is taken off the "
                                                   "recent files.")});
        QCOMPARE(w.form->items->count(), 6);
        QCOMPARE(recentFiles(), (QList<RecentFile>{{RecentFile::Kind::Table, table}}));

        w.recentMenu()->findChild<QAction*>(QStringLiteral("actionClearRecent"))->trigger();
        QVERIFY(recentFiles().isEmpty());
        QVERIFY(!w.recentMenu()->findChild<QAction*>(QStringLiteral("actionRecent1")));
    }

    // The stored recent list: the latest first, each path once, at most
    // kMaxRecentFiles, no path it cannot hold.
    void recentFileList()
    {
        TestEnvironment env;
        for (int i = 1; i <= kMaxRecentFiles + 2; ++i)
            addRecentFile({RecentFile::Kind::Text, QStringLiteral("/f%1").arg(i)});
        addRecentFile({RecentFile::Kind::Table, QStringLiteral("/f5")});
        addRecentFile({RecentFile::Kind::Text, QStringLiteral("relative.txt")});
        addRecentFile({RecentFile::Kind::Text, QStringLiteral("/two\nlines")});
        const QList<RecentFile> files = recentFiles();
        QCOMPARE(files.size(), kMaxRecentFiles);
        QCOMPARE(files.first(), (RecentFile{RecentFile::Kind::Table, QStringLiteral("/f5")}));
        QCOMPARE(files.at(1).path, QStringLiteral("/f10"));
        QCOMPARE(files.last().path, QStringLiteral("/f3"));
        QCOMPARE(parseRecentFiles(recentFilesText(files)), files);
        QCOMPARE(parseRecentFiles(QStringLiteral("junk\ntext:\ntable:/t.csv\n")),
                 (QList<RecentFile>{{RecentFile::Kind::Table, QStringLiteral("/t.csv")}}));
    }

    // File ▸ Save List writes one item per line, or with a ".csv" name a
    // table of texts and file names, and both read back as they were.
    void saveListRoundTrips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("names");

        const QStringList awkward{"plain",      "a, b, c",    "say \"hi\"",
                                  "\"quoted\"", "  spaces  ", "caf\u00E9 \u20AC"};
        QTest::newRow("text") << "items.txt" << awkward << QStringList();
        QTest::newRow("CSV") << "items.csv"
                             << (awkward + QStringList{"two\nlines", "cr\r\nlf", "end,\""})
                             << QStringList{"", "n,1", "n\"2", "", "n 5", "", "n\n7", "", "n9"};
        QTest::newRow("CSV, upper-case suffix, no names")
            << "ITEMS.CSV" << QStringList{"x,y", "z"} << QStringList();
    }
    void saveListRoundTrips()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, names);

        Window w;
        w.form->items->append(texts, names);
        const QString target = path(name);
        w.env.platform.saveAnswer.enqueue(target);
        w.trigger("actionSaveList");
        QVERIFY(w.env.platform.ofKind(Kind::Warning).isEmpty());
        QVERIFY(QFileInfo::exists(target));
        QCOMPARE(w.status(), QStringLiteral("Saved %1 items to %2.").arg(texts.size()).arg(name));

        const QStringList expectedNames = names.isEmpty() ? QStringList(texts.size()) : names;
        if (items::listFormatFor(target) == items::ListFormat::Csv) {
            const table::TableContent read =
                table::readTableItems(target, {table::Delimiter::Comma, true}, 0, 1);
            QCOMPARE(read.texts, texts);
            QCOMPARE(read.names, expectedNames);
        }
        // Loaded back into the window, the list is as it was.
        Window again;
        if (items::listFormatFor(target) == items::ListFormat::Csv) {
            again.env.platform.fileAnswer.enqueue(target);
            acceptTable(again.env.platform, 1);
            again.trigger("actionLoadTable");
            QCOMPARE(again.names(), expectedNames);
        } else {
            again.env.platform.fileAnswers.enqueue({target});
            again.trigger("actionLoadText");
        }
        QCOMPARE(again.form->items->texts(), texts);
    }

    // A text file cannot keep an item with a line break: nothing is written.
    // A failed save leaves the file that was there whole.
    void saveListRefusals()
    {
        Window w;
        const QString target = writeFile(path("kept.txt"), "earlier content\n");
        w.trigger("actionSaveList");
        QCOMPARE(w.env.platform.texts(Kind::Message),
                 QStringList{"There is nothing to save: the list has no items."});
        QVERIFY(w.env.platform.ofKind(Kind::SaveFile).isEmpty());

        w.form->items->append(QStringList{"fine", "two\nlines"});
        w.env.platform.saveAnswer.enqueue(target);
        w.trigger("actionSaveList");
        QCOMPARE(w.env.platform.texts(Kind::Warning),
                 QStringList{"1 item of the list holds line breaks, which a text file of one "
                             "item per line cannot keep. Save the list as a CSV file (.csv) to "
                             "keep them.\r\nThe list was not saved."});
        QCOMPARE(readFile(target), QByteArray("earlier content\n"));

        // A read-only file is not replaced.
        w.form->items->removeAt(2);
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner));
        w.env.platform.saveAnswer.enqueue(target);
        w.trigger("actionSaveList");
        const QStringList warnings = w.env.platform.texts(Kind::Warning);
        QCOMPARE(warnings.size(), 2);
        QVERIFY2(warnings.last().startsWith(QLatin1String("The list was not saved: ")),
                 qPrintable(warnings.last()));
        QCOMPARE(readFile(target), QByteArray("earlier content\n"));
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
        // No part file is left beside it.
        QCOMPARE(QDir(m_files->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"kept.txt"});
    }

private:
    QString path(const char* name) const { return m_files->filePath(QLatin1String(name)); }
    QString path(const QString& name) const { return m_files->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_files;
};

QTEST_MAIN(TestListFiles)
#include "test_list_files.moc"
