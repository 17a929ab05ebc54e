/*
 * Builds a column of flat buttons whose clicks close the sheet with the row's index, and turns the
 * value a sheet closed with back into a checked index.
 */
#include "ui/pages/project/data_tab_sheet.h"

#include "ui/components/modal_overlay.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace client {

ActionSheet::ActionSheet(const QStringList& rows, const QString& cancelText, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(4);
    for (int i = 0; i < rows.size(); ++i) {
        auto* row = new QPushButton(rows[i], this);
        row->setFlat(true);
        row->setMinimumHeight(48);
        connect(row, &QPushButton::clicked, this, [this, i] { closeSheet(this, QVariant(i)); });
        column->addWidget(row);
        _rows.append(row);
    }
    column->addSpacing(8);
    _cancel = new QPushButton(cancelText, this);
    _cancel->setMinimumHeight(48);
    connect(_cancel, &QPushButton::clicked, this, [this] { closeSheet(this); });
    column->addWidget(_cancel);
}

std::optional<int> ActionSheet::rowOf(const QVariant& closedWith, int rows)
{
    // The type is tested first because toInt() gives 0 for an empty QVariant, which would read a
    // cancel as the first row. With 3 rows, 2 is accepted and 3 is not.
    if (closedWith.typeId() != QMetaType::Int)
        return std::nullopt;
    const int row = closedWith.toInt();
    return row >= 0 && row < rows ? std::optional<int>(row) : std::nullopt;
}

}  // namespace client
