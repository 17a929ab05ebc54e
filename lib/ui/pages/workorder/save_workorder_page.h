#pragma once

// The one screen that writes a work order: creates one (no id: title, description,
// type, related entities and one attachment) or edits the title, description and
// type of an existing one. Pops with true after a successful save (and emits
// saved()); one save runs at a time, and a save that ends after the page closed
// shows and returns nothing.

#include "model/workorder_draft.h"
#include "view_models/workorder/workorder_editor_form.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace client {

class AppBar;
class AppServices;
class WorkorderTypeCell;

class SaveWorkorderPage final : public QWidget {
    Q_OBJECT
public:
    SaveWorkorderPage(AppServices& services, std::optional<QString> workorderId,
                      std::optional<WorkorderSaveDraft> draft, QWidget* parent = nullptr);

    [[nodiscard]] const WorkorderEditorForm& form() const { return _form; }
    [[nodiscard]] bool isSubmitting() const { return _submitting; }
    [[nodiscard]] AppBar* appBar() const { return _bar; }
    [[nodiscard]] QLineEdit* titleField() const { return _title; }
    [[nodiscard]] QPlainTextEdit* descriptionField() const { return _description; }
    [[nodiscard]] WorkorderTypeCell* typeCell() const { return _type; }
    [[nodiscard]] QPushButton* submitButton() const { return _submit; }
    // Null in edit mode.
    [[nodiscard]] QPushButton* addRelationButton() const { return _addRelation; }
    [[nodiscard]] QLabel* relationSummary() const { return _refSummary; }
    // One per related entity; empty in edit mode.
    [[nodiscard]] QList<QToolButton*> removeButtons() const { return _removeButtons; }
    // Null in edit mode.
    [[nodiscard]] QLabel* attachmentNote() const { return _attachmentNote; }
    [[nodiscard]] QToolButton* clearAttachmentButton() const { return _clearAttachment; }
    [[nodiscard]] QToolButton* uploadButton() const { return _upload; }

    QCoro::Task<> submit();
    QCoro::Task<> addRelatedRef();
    void removeRelatedRef(const WorkorderRefSelection& selection);
    QCoro::Task<> pickAttachment();

Q_SIGNALS:
    void saved();

private:
    QCoro::Task<> _createWorkorder(QString title, QString description);
    QCoro::Task<> _updateWorkorder(QString title, QString description);
    QCoro::Task<std::optional<WorkorderRefSelection>> _selectRef(QString entityType,
                                                                 std::optional<QString> projectId,
                                                                 QSet<QString> excludedIds);
    void _finishSave();
    void _setSubmitting(bool submitting);
    void _showRefs();
    void _showAttachment();
    [[nodiscard]] QVBoxLayout* _section(QVBoxLayout* into, const QString& title);

    AppServices& _services;
    WorkorderEditorForm _form;
    bool _submitting = false;

    AppBar* _bar;
    QLineEdit* _title;
    QPlainTextEdit* _description;
    WorkorderTypeCell* _type;
    QPushButton* _submit;
    QPushButton* _addRelation = nullptr;
    QLabel* _refSummary = nullptr;
    QVBoxLayout* _refRows = nullptr;
    QList<QToolButton*> _removeButtons;
    QLabel* _attachmentNote = nullptr;
    QToolButton* _clearAttachment = nullptr;
    QToolButton* _upload = nullptr;
};

}  // namespace client
