#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

// The ordered item texts behind ListView1. Items are appended at the end and
// removed singly, from a position to the end, or all at once; an undone
// removal puts items back at their old position. The text
// column exists once its header has been added at start-up. An item may also
// carry a file name (from a table); a second column, "File Name", shows them
// while some item has one.
class ItemListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The list shows at most this many characters of an item; the item itself
    // keeps its whole text. Laying out a line of millions of characters would
    // freeze the window, and no screen shows more than this.
    static constexpr qsizetype kShownCharacters = 4096;

    explicit ItemListModel(QObject* parent = nullptr);

    // Adds the single column with its header caption.
    void addColumn(const QString& caption);

    qsizetype count() const { return m_texts.size(); }
    // Text at a position counting from 1.
    const QString& textAt(qsizetype position) const { return m_texts.at(position - 1); }
    const QStringList& texts() const { return m_texts; }

    void append(const QString& text);
    // Appends many texts as one insertion, so the view updates once.
    void append(const QStringList& texts);
    void append(QStringList&& texts);
    // Appends items with their file names (names[i] for texts[i]; an empty
    // name: none) as one insertion.
    void append(QStringList texts, QStringList names);

    // The file name an item carries; empty when it has none.
    QString nameAt(qsizetype position) const;
    bool hasNames() const { return m_named > 0; }
    static QString nameCaption() { return QStringLiteral("File Name"); }
    // Removes the item at a position counting from 1; nothing outside 1..count.
    void removeAt(qsizetype position);
    // Keeps the first count items and removes the rest as one removal, so the
    // view updates once; nothing when count is not below the item count.
    void truncate(qsizetype count);
    void clear();
    // Removes count items from a position counting from 1, as one removal;
    // the part of the range outside 1..count is passed over.
    void removeRange(qsizetype position, qsizetype count);
    // Inserts items with their file names (as append does) so that the first
    // is at the position counting from 1 (clamped to 1..count + 1), as one
    // insertion.
    void insertAt(qsizetype position, QStringList texts, QStringList names);

    // Marks the items at these positions (counting from 1) as failed in the
    // last run: the list shows them in red until clearMarks(). A mark stays
    // with its item when items before it are removed.
    void markFailed(const QList<qsizetype>& positions);
    void clearMarks();
    bool isMarkedFailed(qsizetype position) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    template <typename List> void appendAll(List&& texts);
    // Puts the name column in place when names arrive, and takes it away
    // once no item carries one.
    void showNameColumn(bool shown);
    void dropNamesIfNone();
    void marksChanged();

    QStringList m_texts;
    bool m_withNames = false; // the name column is shown
    QStringList m_names;      // one per item while the column is shown
    qsizetype m_named = 0;    // items with a non-empty name
    std::vector<bool> m_failed; // per item while some are marked, else empty
    QString m_caption;
    bool m_hasColumn = false;
};
