#pragma once

// The table mode of a DataView: "Time" and one column per series (hidden ones too),
// captions such as "X(mm)", one line per row in the order given. The view asks only
// for the lines in sight.

#include "ui/device_home/measurement_tab/data_view_inputs.h"

#include <QAbstractTableModel>

namespace client {

class DataTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setData(DataRows rows, QList<Field> fields);
    [[nodiscard]] const DataRows& rows() const { return _rows; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    DataRows _rows;
    QList<Field> _fields;
};

}  // namespace client
