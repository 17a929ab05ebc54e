#pragma once

// An action sheet: one button per row and a cancel button under them. A row closes
// the sheet with its position (closeSheet); cancel closes it with nothing.

#include <QList>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <optional>

class QPushButton;

namespace client {

class ActionSheet final : public QWidget {
    Q_OBJECT
public:
    ActionSheet(const QStringList& rows, const QString& cancelText, QWidget* parent = nullptr);

    [[nodiscard]] const QList<QPushButton*>& rowButtons() const { return _rows; }
    [[nodiscard]] QPushButton* cancelButton() const { return _cancel; }
    // The row a sheet of `rows` rows closed with; none on cancel or anything else.
    [[nodiscard]] static std::optional<int> rowOf(const QVariant& closedWith, int rows);

private:
    QList<QPushButton*> _rows;
    QPushButton* _cancel;
};

}  // namespace client
