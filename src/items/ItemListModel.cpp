/*
 * Keeps the item texts, their optional file names and the red failure marks in parallel lists, and
 * tells attached views about changes through the begin/end calls of QAbstractTableModel. Positions
 * in the public methods count from 1, while rows and list indexes count from 0. The name column
 * comes and goes with the data: adding the first non-empty name opens it, and m_named, the running
 * count of such names, closes it when a removal brings it to zero. Showing or hiding that column
 * is a model change of its own, so it happens before a row insertion begins or after a row removal
 * ends.
 */
#include "items/ItemListModel.h"

#include <QColor>

#include <algorithm>
#include <utility>

ItemListModel::ItemListModel(QObject* parent) : QAbstractTableModel(parent) {}

void ItemListModel::addColumn(const QString& caption)
{
    // A repeated call only renames the header; the model never gets a second text column this way.
    if (m_hasColumn) {
        m_caption = caption;
        emit headerDataChanged(Qt::Horizontal, 0, 0);
        return;
    }
    beginInsertColumns(QModelIndex(), 0, 0);
    m_caption = caption;
    m_hasColumn = true;
    endInsertColumns();
}

void ItemListModel::append(const QString& text)
{
    const int row = static_cast<int>(m_texts.size());
    beginInsertRows(QModelIndex(), row, row);
    m_texts.append(text);
    // The name list must stay as long as the text list while the column is shown, since data()
    // indexes it by row.
    if (m_withNames)
        m_names.append(QString());
    endInsertRows();
}

void ItemListModel::append(QStringList texts, QStringList names)
{
    if (texts.isEmpty())
        return;
    // Surplus names are dropped, so three names for two texts leave two. A shorter list stays
    // short here and is padded below if the column is shown.
    names.resize(std::min(names.size(), texts.size()));
    const qsizetype named =
        std::count_if(names.cbegin(), names.cend(), [](const QString& n) { return !n.isEmpty(); });
    // Must come before beginInsertRows, as a column insertion cannot be nested in a row insertion.
    // It also sizes m_names to the items already there.
    if (named > 0 && !m_withNames)
        showNameColumn(true);
    const int first = static_cast<int>(m_texts.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(texts.size()) - 1);
    // Moved, not copied: a copy touches every string of a long list, and a
    // list that is still empty takes the other's storage whole.
    const auto take = [](QStringList& list, QStringList&& more) {
        if (list.isEmpty())
            list = std::move(more);
        else
            list.append(std::move(more));
    };
    if (m_withNames) {
        names.resize(texts.size()); // an item without a name has an empty one
        take(m_names, std::move(names));
    }
    take(m_texts, std::move(texts));
    m_named += named;
    endInsertRows();
}

QString ItemListModel::nameAt(qsizetype position) const
{
    if (!m_withNames || position < 1 || position > m_names.size())
        return QString();
    return m_names.at(position - 1);
}

void ItemListModel::showNameColumn(bool shown)
{
    // Before the text column has its header there is no column to follow.
    const bool notify = m_hasColumn;
    if (shown && notify)
        beginInsertColumns(QModelIndex(), 1, 1);
    if (!shown && notify)
        beginRemoveColumns(QModelIndex(), 1, 1);
    m_withNames = shown;
    // Showing gives each existing item an empty name. m_named is left alone, so callers add their
    // new names to it afterwards.
    m_names = shown ? QStringList(m_texts.size(), QString()) : QStringList();
    if (shown && notify)
        endInsertColumns();
    if (!shown && notify)
        endRemoveColumns();
}

void ItemListModel::dropNamesIfNone()
{
    if (m_withNames && m_named == 0)
        showNameColumn(false);
}

template <typename List> void ItemListModel::appendAll(List&& texts)
{
    if (texts.isEmpty())
        return;
    const int first = static_cast<int>(m_texts.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(texts.size()) - 1);
    if (m_withNames)
        m_names.resize(m_names.size() + texts.size());
    // The forwarded list is copied or moved depending on which append was called, so its size has
    // to be read before this line.
    m_texts.append(std::forward<List>(texts));
    endInsertRows();
}

void ItemListModel::append(const QStringList& texts)
{
    appendAll(texts);
}

void ItemListModel::append(QStringList&& texts)
{
    appendAll(std::move(texts));
}

void ItemListModel::removeAt(qsizetype position)
{
    if (position < 1 || position > m_texts.size())
        return;
    const int row = static_cast<int>(position - 1);
    beginRemoveRows(QModelIndex(), row, row);
    m_texts.removeAt(row);
    // The marks may cover fewer rows than the list, because appending does not extend them.
    // Erasing the entry moves the later marks up with their items.
    if (row < qsizetype(m_failed.size()))
        m_failed.erase(m_failed.begin() + row);
    if (m_withNames)
        m_named -= m_names.takeAt(row).isEmpty() ? 0 : 1;
    endRemoveRows();
    // Waits until endRemoveRows, because it may start a column removal.
    dropNamesIfNone();
}

void ItemListModel::truncate(qsizetype count)
{
    count = std::max<qsizetype>(count, 0);
    if (count >= m_texts.size())
        return;
    beginRemoveRows(QModelIndex(), static_cast<int>(count), static_cast<int>(m_texts.size() - 1));
    m_texts.resize(count);
    if (count < qsizetype(m_failed.size()))
        m_failed.resize(count);
    if (m_withNames) {
        // The names about to go are counted off while they can still be read.
        for (qsizetype i = count; i < m_names.size(); ++i)
            m_named -= m_names[i].isEmpty() ? 0 : 1;
        m_names.resize(count);
    }
    endRemoveRows();
    dropNamesIfNone();
}

void ItemListModel::removeRange(qsizetype position, qsizetype count)
{
    // Clips both ends to the list: position 0 with count 3 covers positions 0 to 2, so first is 0,
    // end is 2, and items 1 and 2 go.
    const qsizetype first = std::max<qsizetype>(position, 1) - 1;
    const qsizetype end = std::min(position - 1 + std::max<qsizetype>(count, 0), m_texts.size());
    if (first >= end)
        return;
    beginRemoveRows(QModelIndex(), static_cast<int>(first), static_cast<int>(end - 1));
    m_texts.remove(first, end - first);
    if (m_withNames) {
        for (qsizetype i = first; i < end; ++i)
            m_named -= m_names[i].isEmpty() ? 0 : 1;
        m_names.remove(first, end - first);
    }
    endRemoveRows();
    dropNamesIfNone();
}

void ItemListModel::insertAt(qsizetype position, QStringList texts, QStringList names)
{
    if (texts.isEmpty())
        return;
    // With five items, position 9 is clamped to 6 and gives index 5, which is the end of the list.
    const qsizetype at = std::clamp<qsizetype>(position, 1, m_texts.size() + 1) - 1;
    names.resize(std::min(names.size(), texts.size()));
    const qsizetype named =
        std::count_if(names.cbegin(), names.cend(), [](const QString& n) { return !n.isEmpty(); });
    if (named > 0 && !m_withNames)
        showNameColumn(true);
    beginInsertRows(QModelIndex(), static_cast<int>(at), static_cast<int>(at + texts.size() - 1));
    // Joins the part before, the new texts and the part after; either outer part may be empty.
    m_texts = m_texts.first(at) + texts + m_texts.sliced(at);
    if (m_withNames) {
        names.resize(texts.size());
        m_names = m_names.first(at) + names + m_names.sliced(at);
    }
    m_named += named;
    endInsertRows();
}

void ItemListModel::clear()
{
    // A reset covers the lost rows and the lost name column in one step. The text column and its
    // caption stay.
    beginResetModel();
    m_texts.clear();
    m_names.clear();
    m_failed.clear();
    m_named = 0;
    m_withNames = false;
    endResetModel();
}

int ItemListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_texts.size());
}

int ItemListModel::columnCount(const QModelIndex& parent) const
{
    // Without its header the list reports no columns, even if it already has rows.
    if (parent.isValid() || !m_hasColumn)
        return 0;
    return m_withNames ? 2 : 1;
}

void ItemListModel::markFailed(const QList<qsizetype>& positions)
{
    if (positions.isEmpty())
        return;
    // Brings the marks to one per item; marks set earlier are kept, so calls add up until
    // clearMarks().
    m_failed.resize(m_texts.size());
    for (const qsizetype position : positions) {
        if (position >= 1 && position <= m_texts.size())
            m_failed[position - 1] = true;
    }
    marksChanged();
}

void ItemListModel::clearMarks()
{
    if (m_failed.empty())
        return;
    m_failed.clear();
    marksChanged();
}

void ItemListModel::marksChanged()
{
    // index(0, 0) is valid only with at least one row and one column. Only the text colour is
    // announced as changed.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::ForegroundRole});
}

bool ItemListModel::isMarkedFailed(qsizetype position) const
{
    // The bound is the size of the marks, not of the list, so an item beyond them counts as
    // unmarked.
    return position >= 1 && position <= qsizetype(m_failed.size()) && m_failed[position - 1];
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_texts.size())
        return {};
    if (role == Qt::ForegroundRole && isMarkedFailed(index.row() + 1))
        return QColor(Qt::red);
    if (role != Qt::DisplayRole)
        return {};
    // Column 1 exists only while names are shown, when m_names has an entry for the row.
    const QString& text = index.column() == 1 ? m_names.at(index.row()) : m_texts.at(index.row());
    if (text.size() > kShownCharacters)
        return text.first(kShownCharacters);
    return text;
}

QVariant ItemListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && m_hasColumn) {
        if (section == 0)
            return m_caption;
        if (section == 1 && m_withNames)
            return nameCaption();
    }
    // Row headers, other roles and a header asked for before addColumn get Qt's default.
    return QAbstractTableModel::headerData(section, orientation, role);
}
