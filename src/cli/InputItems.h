#pragma once

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace items {
class TextFileLines;
}
namespace table {
class TableItems;
struct TableFormat;
}
namespace compose {
class ComposedItems;
class Composer;
}

namespace cli {

// The items of the command's input files, read as the window's Load Text
// command reads a file, handed out one at a time in file order. Every file is
// opened and its items counted before the first item is handed out; then a
// thread of its own reads ahead, a few blocks at most, so that a file of any
// length takes bounded memory. An item longer than any QR code holds is not
// held whole: its start and "…" stand for it, and the run refuses it.
class InputItems
{
public:
    InputItems();
    ~InputItems();
    InputItems(const InputItems&) = delete;
    InputItems& operator=(const InputItems&) = delete;

    // Opens the files ("-" is standard input, read to its end first). False
    // with the reason in `problem` when one cannot be read.
    bool open(const QStringList& paths, QString* problem);
    // Opens a table instead: its items (and file names) by the rules of the
    // window's Load Table. False with the reason when the table has a fault
    // anywhere; nothing is handed out then.
    bool openTable(const QString& path, const table::TableFormat& format, int textColumn,
                   int nameColumn, QString* problem);
    // Opens a table whose items a composer makes: every row is composed and
    // checked first; false with the rows that fail, and nothing handed out.
    bool openComposed(const QString& path, const table::TableFormat& format,
                      const compose::Composer& composer, QString* problem);
    qsizetype count() const { return m_count; }

    // The next item and the file name it carries (empty: none); false at the
    // end or after a read failure (see problem()).
    bool next(QString& text, QString& name);
    QString problem() const;

private:
    // A block of items as read: names empty, or one per text.
    struct Block
    {
        QStringList texts;
        QStringList names;
    };
    void start();
    void readAll();
    void hand(Block&& block);

    std::vector<std::unique_ptr<items::TextFileLines>> m_files;
    std::unique_ptr<table::TableItems> m_table;
    std::unique_ptr<compose::ComposedItems> m_composed;
    qsizetype m_count = 0;

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Block> m_blocks; // read, not yet handed out
    bool m_ended = false;             // the reader has read everything or failed
    bool m_closing = false;           // the consumer has gone
    QString m_problem;
    std::thread m_reader;

    Block m_current; // the block being handed out
    qsizetype m_nextInBlock = 0;
};

} // namespace cli
