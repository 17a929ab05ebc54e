/*
 * Builds a picker with one list per column and reports the current rows when Confirm is clicked.
 * The confirm action decides by its return value whether the sheet closes, so it can refuse a
 * choice and keep the picker open. pickRow builds on this for a single column: it checks the row
 * on Confirm and turns the sheet's result into an optional row after the wait.
 */
#include "ui/components/column_picker.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"
#include "view_models/office/picker_index.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace client {

ColumnPicker::ColumnPicker(const QString& title, const QList<QStringList>& columns, const QList<int>& initialRows,
                           OnConfirm onConfirm, QWidget* parent)
    : QWidget(parent), _onConfirm(std::move(onConfirm))
{
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* cancel = new QPushButton(l10n::AppL10n::of().cancel(), this);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setAlignment(Qt::AlignCenter);
    _confirm = new QPushButton(l10n::AppL10n::of().confirm(), this);
    header->addWidget(cancel);
    header->addWidget(titleLabel, 1);
    header->addWidget(_confirm);
    layout->addLayout(header);

    auto* row = new QHBoxLayout;
    for (int c = 0; c < columns.size(); ++c) {
        auto* list = new QListWidget(this);
        list->addItems(columns.at(c));
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setTextAlignment(Qt::AlignCenter);
        list->setMinimumHeight(200);
        // Columns beyond the end of initialRows start at row 0. A start row outside the list is
        // skipped, so that column keeps no row chosen by this code.
        const int initial = c < initialRows.size() ? initialRows.at(c) : 0;
        if (initial >= 0 && initial < list->count()) {
            list->setCurrentRow(initial);
            list->scrollToItem(list->item(initial), QAbstractItemView::PositionAtCenter);
        }
        // Appended in column order, which is the order of the rows in selectedRows().
        _columns.append(list);
        row->addWidget(list);
    }
    layout->addLayout(row);

    connect(cancel, &QPushButton::clicked, this, [this] { closePopup(this); });
    connect(_confirm, &QPushButton::clicked, this, &ColumnPicker::confirm);
}

QList<int> ColumnPicker::selectedRows() const
{
    QList<int> rows;
    for (const QListWidget* list : _columns)
        rows.append(list->currentRow());
    return rows;
}

void ColumnPicker::selectRow(int column, int row)
{
    // The column must exist, as at() requires a valid index; a row of -1 clears the current row.
    _columns.at(column)->setCurrentRow(row);
}

void ColumnPicker::confirm()
{
    const QList<int> rows = selectedRows();
    // A one-column picker closes with its row, which an awaiting opener reads.
    if (_onConfirm(rows))
        closeSheet(this, rows.size() == 1 ? QVariant(rows.first()) : QVariant());
}

ColumnPicker* showColumnPicker(QWidget* anchor, const QString& title, const QList<QStringList>& columns,
                               const QList<int>& initialRows, ColumnPicker::OnConfirm onConfirm)
{
    // Created without a parent; the sheet is given the picker to show over the anchor's window.
    auto* picker = new ColumnPicker(title, columns, initialRows, std::move(onConfirm));
    showBottomSheet(anchor, picker);
    return picker;
}

QCoro::Task<std::optional<int>> pickRow(QWidget* anchor, const QString& title, const QStringList& options,
                                        int startRow)
{
    const QList<QStringList> columns{options};
    // Braces make a list holding startRow; parentheses would make a list of startRow elements.
    const QList<int> rows{startRow};
    // Taken before the wait, because options is a reference whose list may be gone when the
    // coroutine resumes.
    const int count = static_cast<int>(options.size());
    // A row outside the list is no answer: the picker stays open.
    auto* picker = new ColumnPicker(title, columns, rows, [count](const QList<int>& chosen) {
        // value(0, -1) turns a missing first entry into -1, so an empty choice is checked like an
        // unselected row.
        return pickerIndex(QVariant(chosen.value(0, -1)), count).has_value();
    });
    const QVariant result = co_await openBottomSheet(anchor, picker);
    // The same conversion as on Confirm, applied to what the sheet closed with, so an accepted row
    // comes back as the answer.
    co_return pickerIndex(result, count);
}

}  // namespace client
