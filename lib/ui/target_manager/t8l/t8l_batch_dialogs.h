#pragma once

// The T8L screen's batch dialogs: one multi-select dialog over a fixed list of
// targets, dressed for initialisation (rows with their initialisation chip) or for
// testing (rows with initialised or not). The user ticks targets, "All" ticks every
// row in list order, and confirm hands the ticked ids, in tick order, to the
// opener's callback and closes without waiting for the operation.
//
// The dialog is built again on every tick; the initialisation dialog also on each
// new target state while it is open and when an initialising request turns 15 s
// old, so a locked row unlocks then. Nothing survives between openings.

#include "base/clock.h"
#include "model/target.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/status_chip.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QStringList>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace client {

class TargetBloc;
class TargetListViewModel;
class WyApiClient;
class WyDeviceBloc;

// One row: the box, the id, "CAM: " + camera and the chip on the right. A locked
// row's box cannot be changed.
class BatchTargetRow final : public QFrame {
    Q_OBJECT
public:
    BatchTargetRow(const Target& target, bool chosen, std::function<void(bool)> onChanged,
                   std::optional<StatusChipLook> chip, bool locked, Clock& clock, QWidget* parent = nullptr);

    [[nodiscard]] const QString& targetId() const { return _targetId; }
    [[nodiscard]] QCheckBox* box() const { return _box; }
    [[nodiscard]] bool locked() const { return _locked; }
    // Null without a chip.
    [[nodiscard]] StatusChip* chip() const { return _chip; }

private:
    QString _targetId;
    bool _locked;
    QCheckBox* _box;
    StatusChip* _chip = nullptr;
};

class BatchOperationDialog final : public QFrame {
    Q_OBJECT
public:
    static constexpr qreal kMaxWidth = 520;
    static constexpr qreal kMaxHeight = 580;
    static constexpr int kFullCounterRoom = 300;

    using ItemBuilder = std::function<QWidget*(const Target& target, bool chosen, std::function<void(bool)> onChanged,
                                               QWidget* parent)>;

    struct Config {
        QString title;
        QString subtitle;  // not shown when empty
        Glyph icon = Glyph::target;
        QList<Target> targets;  // in the order shown
        std::function<void(const QStringList&)> onConfirm;
        QString confirmText;
        ItemBuilder itemBuilder;
        // When set, each new state of it rebuilds the rows, and so does the end of
        // each initialising request.
        QPointer<TargetBloc> watched;
    };

    BatchOperationDialog(Config config, Clock& clock, QWidget* parent = nullptr);

    // Centred over the window of `anchor`; a tap beside it closes it.
    static BatchOperationDialog* open(QWidget* anchor, Config config, Clock& clock);
    // The smaller of 0.9 × width and 520, of 0.85 × height and 580.
    [[nodiscard]] static QSizeF dialogSize(QSizeF screen);
    // "Selected: n/m" with at least kFullCounterRoom of room, else "n/m".
    [[nodiscard]] static QString counterText(int n, int m, int room);

    // What the user's choices do.
    void setAll(bool on);
    void setTicked(const QString& targetId, bool on);
    // Only with something ticked.
    void confirm();

    [[nodiscard]] const QStringList& selectedIds() const { return _selectedIds; }
    [[nodiscard]] bool allSelected() const { return _allSelected; }
    [[nodiscard]] QLabel* titleLabel() const { return _title; }
    [[nodiscard]] QLabel* subtitleLabel() const { return _subtitle; }
    [[nodiscard]] QCheckBox* allBox() const { return _allBox; }
    [[nodiscard]] QLabel* counter() const { return _counter; }
    [[nodiscard]] QToolButton* closeButton() const { return _closeButton; }
    [[nodiscard]] QPushButton* cancelButton() const { return _cancel; }
    [[nodiscard]] QPushButton* confirmButton() const { return _confirm; }
    // As last built, in list order.
    [[nodiscard]] const QList<QWidget*>& rows() const { return _rows; }
    [[nodiscard]] int builds() const { return _builds; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _rebuild();
    void _updateCounter();
    void _armExpiry();
    void _close();

    Config _config;
    Clock& _clock;
    Timer _expiry;
    QStringList _selectedIds;  // in tick order
    bool _allSelected = false;
    int _builds = 0;

    QLabel* _title;
    QLabel* _subtitle;
    QCheckBox* _allBox;
    QLabel* _counter;
    QToolButton* _closeButton;
    QPushButton* _cancel;
    QPushButton* _confirm;
    QWidget* _list;
    QVBoxLayout* _listColumn;
    QList<QWidget*> _rows;
};

// The initialisation dialog over `targets`; its rows read `bloc`'s state at each build.
BatchOperationDialog* showBatchInitializeDialog(QWidget* anchor, TargetBloc& bloc, Clock& clock,
                                                QList<Target> targets,
                                                std::function<void(const QStringList&)> onConfirm);
// The T8L test dialog over `targets`.
BatchOperationDialog* showBatchDebugDialog(QWidget* anchor, Clock& clock, QList<Target> targets,
                                           std::function<void(const QStringList&)> onConfirm);

namespace t8l {

// The T8L screen's answer to the initialisation dialog: the view-model initialises
// the ids, then 1500 ms later every camera's picture is asked for (2 cameras while the
// holder has no attribute set). The view-model outlives the dialog.
[[nodiscard]] std::function<void(const QStringList&)> initializeConfirm(TargetListViewModel& viewModel,
                                                                        WyDeviceBloc& device, WyApiClient& api,
                                                                        Clock& clock);
// Its answer to the test dialog: the view-model's batch test.
[[nodiscard]] std::function<void(const QStringList&)> debugConfirm(TargetListViewModel& viewModel);

}  // namespace t8l
}  // namespace client
