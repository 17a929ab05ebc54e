#pragma once

// A titled wheel picker of one or more columns of options in a bottom sheet, with
// Cancel and Confirm. Confirm hands the chosen row of each column to the action, which
// answers whether the picker closes; Cancel, the backdrop and Esc close it.

#include <QList>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QListWidget;
class QPushButton;

namespace client {

class ColumnPicker final : public QWidget {
    Q_OBJECT
public:
    using OnConfirm = std::function<bool(const QList<int>& rows)>;

    ColumnPicker(const QString& title, const QList<QStringList>& columns, const QList<int>& initialRows,
                 OnConfirm onConfirm, QWidget* parent = nullptr);

    // The chosen row of each column; -1 where none is.
    [[nodiscard]] QList<int> selectedRows() const;
    void selectRow(int column, int row);
    void confirm();
    [[nodiscard]] QPushButton* confirmButton() const { return _confirm; }

private:
    QList<QListWidget*> _columns;
    OnConfirm _onConfirm;
    QPushButton* _confirm;
};

// Opens the picker as a bottom sheet over the window of `anchor`.
ColumnPicker* showColumnPicker(QWidget* anchor, const QString& title, const QList<QStringList>& columns,
                               const QList<int>& initialRows, ColumnPicker::OnConfirm onConfirm);

// One column opened at `startRow`, awaited: the confirmed row, none when the picker
// was cancelled. Confirm without a row of the list leaves it open.
[[nodiscard]] QCoro::Task<std::optional<int>> pickRow(QWidget* anchor, const QString& title,
                                                      const QStringList& options, int startRow);

}  // namespace client
