/*
 * Serves rows and fields to a table view as read-only text. Column 0 is the time and column n
 * shows field n - 1, so data and headers must shift the index alike. New content comes in through
 * setData, which replaces rows and fields together.
 */
#include "ui/device_home/measurement_tab/data_table_model.h"

#include "base/l10n/gen/app_l10n.h"

#include <QFont>

namespace client {

void DataTableModel::setData(DataRows rows, QList<Field> fields)
{
    // The reset spans both moves, so views drop their old indexes and do not pair new rows with
    // old columns.
    beginResetModel();
    _rows = std::move(rows);
    _fields = std::move(fields);
    endResetModel();
}

int DataTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

int DataTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(_fields.size()) + 1;
}

QVariant DataTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    if (index.column() == 0)
        return _rows.timestamp(index.row()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return plainValueText(_rows.valueAt(index.column() - 1, index.row()));
}

QVariant DataTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::FontRole) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role != Qt::DisplayRole)
        return {};
    if (section == 0)
        return l10n::AppL10n::of().dvTime();
    return section - 1 < _fields.size() ? fieldCaption(_fields.at(section - 1)) : QVariant();
}

}  // namespace client
