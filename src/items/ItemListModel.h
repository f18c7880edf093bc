#pragma once

#include <QAbstractTableModel>
#include <QStringList>

// The ordered item texts behind ListView1. Items are only appended at the end
// and removed singly, from a position to the end, or all at once. The single
// column exists once its header has been added at start-up.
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
    // Removes the item at a position counting from 1; nothing outside 1..count.
    void removeAt(qsizetype position);
    // Keeps the first count items and removes the rest as one removal, so the
    // view updates once; nothing when count is not below the item count.
    void truncate(qsizetype count);
    void clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    template <typename List> void appendAll(List&& texts);

    QStringList m_texts;
    QString m_caption;
    bool m_hasColumn = false;
};
