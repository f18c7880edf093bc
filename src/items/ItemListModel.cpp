#include "items/ItemListModel.h"

#include <algorithm>
#include <utility>

ItemListModel::ItemListModel(QObject* parent) : QAbstractTableModel(parent) {}

void ItemListModel::addColumn(const QString& caption)
{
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
    endInsertRows();
}

template <typename List> void ItemListModel::appendAll(List&& texts)
{
    if (texts.isEmpty())
        return;
    const int first = static_cast<int>(m_texts.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(texts.size()) - 1);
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
    endRemoveRows();
}

void ItemListModel::truncate(qsizetype count)
{
    count = std::max<qsizetype>(count, 0);
    if (count >= m_texts.size())
        return;
    beginRemoveRows(QModelIndex(), static_cast<int>(count), static_cast<int>(m_texts.size() - 1));
    m_texts.resize(count);
    endRemoveRows();
}

void ItemListModel::clear()
{
    beginResetModel();
    m_texts.clear();
    endResetModel();
}

int ItemListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_texts.size());
}

int ItemListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_hasColumn ? 0 : 1;
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_texts.size() || role != Qt::DisplayRole)
        return {};
    const QString& text = m_texts.at(index.row());
    if (text.size() > kShownCharacters)
        return text.first(kShownCharacters);
    return text;
}

QVariant ItemListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole && m_hasColumn)
        return m_caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}
