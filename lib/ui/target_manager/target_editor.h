#pragma once

// The form that creates a target or changes one, for every family's target manager.
// A page of its own (Router::pushPage) with the form in a centred panel; it closes
// itself with the saved Target as its value, or with none on Cancel, the panel's
// close icon or a tap beside the panel. A save checks the input, asks what needs
// asking, then hands the target to the TargetBloc and waits for its callbacks;
// whatever arrives after the page closed is dropped.
//
// On pan/tilt models it asks the instrument once for its cruise-path options and
// offers paths, points, the role and a linked target; until the options come (or
// when they fail) the choices come from the targets the holder knows.
//
//   std::optional<Target> saved = co_await TargetEditor::open(this, services, true, draft, bloc, model);

#include "instrument/rpc/m7/available_cruise_path.h"
#include "model/target.h"
#include "state/target_state.h"
#include "ui/target_manager/target_editor_draft.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace client {

class AppServices;
class Clock;
class ListTile;
class M7WyApiClient;
class ModalOverlay;
class PopupWrap;
class TargetBloc;

class TargetEditor final : public QWidget {
    Q_OBJECT
public:
    // The holder and the services outlive the page; `model` decides whether the
    // cruise rows exist.
    TargetEditor(AppServices& services, bool create, Target target, TargetBloc& bloc, QString model,
                 QWidget* parent = nullptr);
    ~TargetEditor() override;

    // Pushes an editor on the router of `anchor` and waits for it to close: the saved
    // target, or none. None at once outside a router.
    [[nodiscard]] static QCoro::Task<std::optional<Target>> open(QWidget* anchor, AppServices& services, bool create,
                                                                 Target target, TargetBloc& bloc, QString model);

    [[nodiscard]] bool creating() const { return _create; }
    [[nodiscard]] bool rotatable() const { return _rotatable; }
    [[nodiscard]] bool saving() const { return _saving; }
    [[nodiscard]] const std::optional<AvailableCruisePathData>& options() const { return _options; }
    // The form's values now.
    [[nodiscard]] TargetEditorDraft draft() const;

    [[nodiscard]] PopupWrap* panel() const { return _panel; }
    [[nodiscard]] QLineEdit* idField() const { return _id; }
    [[nodiscard]] ListTile* modelRow() const { return _modelRow; }
    [[nodiscard]] QLabel* modelValue() const { return _modelValue; }
    [[nodiscard]] QLineEdit* distanceField() const { return _distance; }
    [[nodiscard]] QLineEdit* heightField() const { return _height; }
    // Null on a model that is not rotatable.
    [[nodiscard]] QComboBox* pathBox() const { return _path; }
    [[nodiscard]] QComboBox* pointBox() const { return _point; }
    [[nodiscard]] QComboBox* roleBox() const { return _role; }
    [[nodiscard]] QComboBox* linkBox() const { return _link; }
    [[nodiscard]] QCheckBox* basePointSwitch() const { return _basePoint; }
    [[nodiscard]] QCheckBox* skipMeasurementSwitch() const { return _skip; }
    [[nodiscard]] QCheckBox* adaptiveSwitch() const { return _adaptive; }
    [[nodiscard]] QLineEdit* weightField() const { return _weight; }
    [[nodiscard]] QPushButton* cancelButton() const { return _cancel; }
    [[nodiscard]] QPushButton* saveButton() const { return _save; }

    // The second button: checks, asks, sends.
    void save();
    void openModelPicker();

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static QCoro::Task<> _loadOptions(QPointer<TargetEditor> editor, M7WyApiClient api);

    QWidget* _buildForm();
    QWidget* _buildCruiseRows(QWidget* parent);
    void _retranslate();
    // The path, point and linked-target entries, worked out again.
    void _refreshChoices();
    void _placePanel();

    void _ask(const QString& title, const QString& text, std::function<void()> onConfirm);
    void _confirmLinkThenSend(const TargetEditorDraft& draft, const CheckedDraft& checked);
    void _send(const TargetEditorDraft& draft, const CheckedDraft& checked);
    void _setSaving(bool saving);
    void _saveFailed(const std::optional<QString>& message);
    void _close(const std::optional<Target>& result);

    Clock& _clock;
    QPointer<TargetBloc> _bloc;
    const bool _create;
    const Target _opened;
    const bool _rotatable;
    bool _saving = false;
    bool _closed = false;
    bool _backdropPressed = false;
    std::optional<AvailableCruisePathData> _options;

    // Choices that no field holds.
    QString _targetModel;
    std::optional<qint64> _selectedPath;
    std::optional<qint64> _selectedPoint;
    QString _selectedRole;
    std::optional<QString> _selectedLink;

    PopupWrap* _panel = nullptr;
    QLabel* _editIcon = nullptr;
    QLabel* _idLabel = nullptr;
    QLineEdit* _id = nullptr;
    ListTile* _modelRow = nullptr;
    QLabel* _modelValue = nullptr;
    QLabel* _distanceLabel = nullptr;
    QLineEdit* _distance = nullptr;
    QLabel* _heightLabel = nullptr;
    QLineEdit* _height = nullptr;
    QLabel* _pathLabel = nullptr;
    QComboBox* _path = nullptr;
    QLabel* _pointLabel = nullptr;
    QComboBox* _point = nullptr;
    QLabel* _roleLabel = nullptr;
    QComboBox* _role = nullptr;
    QLabel* _linkLabel = nullptr;
    QComboBox* _link = nullptr;
    ListTile* _basePointRow = nullptr;
    QCheckBox* _basePoint = nullptr;
    ListTile* _skipRow = nullptr;
    QCheckBox* _skip = nullptr;
    ListTile* _adaptiveRow = nullptr;
    QCheckBox* _adaptive = nullptr;
    QLabel* _weightLabel = nullptr;
    QLineEdit* _weight = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _save = nullptr;
    // The picker or confirmation open over the window, closed with the page.
    QPointer<ModalOverlay> _dialog;
};

}  // namespace client
