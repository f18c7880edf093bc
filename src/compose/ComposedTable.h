#pragma once

#include "compose/Composer.h"
#include "table/TableFile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace compose {

// Failing rows named at most in one refusal; the rest are counted.
constexpr int kRowsNamed = 10;

// The items a composer makes of a whole table, read in one go.
struct ComposedContent
{
    QStringList texts;
    QStringList names;             // one per text; empty where the name comes from the text
    qsizetype rowsWithoutText = 0; // rows whose text column is empty (text from a column)
    qsizetype blankRows = 0;
};

// Reads every row of the table and composes its item. Throws
// table::TableError when the file cannot be read or any row fails, naming
// the first rows that fail ("Row 4: password: ...") and how many more do:
// then nothing is kept.
ComposedContent composeTable(const QString& path, const table::TableFormat& format,
                             const Composer& composer);

// The same items handed out a block at a time, for a run of any length: the
// whole table is composed and checked when this is made, then again as it is
// read. Throws table::TableError as composeTable does.
class ComposedItems
{
public:
    ComposedItems(const QString& path, const table::TableFormat& format, const Composer& composer);
    ~ComposedItems();
    ComposedItems(const ComposedItems&) = delete;
    ComposedItems& operator=(const ComposedItems&) = delete;

    qsizetype count() const;
    // Hands every item to sink, in row order. Throws table::TableError when
    // the file no longer reads as it did.
    void read(const table::TableSink& sink);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// One row of a preview: its text and name, or why it fails.
struct PreviewItem
{
    qsizetype row = 0; // its number in the file, as far as the preview knows
    QString text;
    QString name;
    QString problem;
};

// The items of a table's first rows as read for a preview (the header row
// first when header is set); blank rows give none.
QList<PreviewItem> composePreview(const QList<QStringList>& rows, bool header,
                                  const Composer& composer);

} // namespace compose
