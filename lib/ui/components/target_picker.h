#pragma once

// A single-choice panel for one measurement target, with a search over name and id
// together. Confirm hands the chosen id (the empty text when none) to the caller and
// leaves the panel open: the caller closes it (closePopup). Cancel closes it without
// a call. The list is the one given; later changes of the targets do not show.
//
//   auto* picker = new TargetPicker(targets, [](const QString& id) { ...; closePopup(picker); }, current);
//   showTargetPicker(this, picker);

#include "model/target.h"

#include <QFrame>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QVBoxLayout;

namespace client {

// The targets whose lower-cased name followed by id contains the lower-cased query,
// in their order; all of them for an empty query.
[[nodiscard]] QList<Target> filterTargets(const QList<Target>& targets, const QString& query);

class TargetPicker final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kTitleHeight = 60;
    // Title, search row and button row together.
    static constexpr int kFixedHeight = 200;
    // The list's height on a window too low for the usual share.
    static constexpr int kMinListHeight = 64;

    TargetPicker(QList<Target> targets, std::function<void(const QString& targetId)> onConfirm,
                 std::optional<QString> selectedId = std::nullopt, QWidget* parent = nullptr);

    // The panel's size over a window of `window`: min(0.85 × width, 450) wide,
    // 0.6 × height high, taller only to keep the list kMinListHeight high.
    [[nodiscard]] static QSize panelSize(QSize window);
    [[nodiscard]] static int listHeight(QSize window);

    [[nodiscard]] const QString& selectedId() const { return _selectedId; }
    [[nodiscard]] const QList<Target>& filteredList() const { return _filteredList; }

    [[nodiscard]] QLabel* titleLabel() const { return _title; }
    [[nodiscard]] QLineEdit* searchField() const { return _search; }
    [[nodiscard]] QScrollArea* listArea() const { return _list; }
    // The radios of the listed targets, in order; empty while nothing is listed.
    [[nodiscard]] QList<QRadioButton*> radios() const;
    [[nodiscard]] QLabel* emptyLabel() const { return _empty; }
    [[nodiscard]] QPushButton* cancelButton() const { return _cancel; }
    [[nodiscard]] QPushButton* confirmButton() const { return _confirm; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void _filter(const QString& query);
    void _fillList();
    void _retranslate();

    QList<Target> _targets;
    std::function<void(const QString&)> _onConfirm;
    QList<Target> _filteredList;
    QString _selectedId;

    QLabel* _title;
    QLineEdit* _search;
    QScrollArea* _list;
    QWidget* _listBody;
    QVBoxLayout* _listLayout;
    QButtonGroup* _group;
    QLabel* _empty;
    QPushButton* _cancel;
    QPushButton* _confirm;
};

// Shows the picker centred over the window of `anchor`, on a dimmed backdrop that
// does not close it.
void showTargetPicker(QWidget* anchor, TargetPicker* picker);

}  // namespace client
