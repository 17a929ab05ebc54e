#pragma once

// The detail's Actions card: a comment and one attachment, sent together through the
// page's action runner. Send is busy while it runs; after a failure the text and the
// attachment stay for another try, after a success both are cleared.

#include "cloud/model/workorder.h"
#include "view_models/workorder/workorder_attachment.h"

#include <QFrame>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace client {

class AppServices;

class WorkorderActionsCard final : public QFrame {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<>()>;
    // The page's runner: true when the action succeeded and the page is still open.
    using Runner = std::function<QCoro::Task<bool>(Action)>;

    // `services` outlive the card.
    WorkorderActionsCard(AppServices& services, Runner runner, QWidget* parent = nullptr);

    // The work order a Send goes to: the one shown when the card was last drawn.
    void setWorkorder(const cloud::Workorder& workorder);

    [[nodiscard]] QPlainTextEdit* commentField() const { return _comment; }
    [[nodiscard]] QPushButton* attachmentButton() const { return _attach; }
    [[nodiscard]] QToolButton* clearButton() const { return _clear; }
    [[nodiscard]] QPushButton* sendButton() const { return _send; }
    [[nodiscard]] const std::optional<WorkorderAttachmentDraft>& attachment() const { return _attachment; }
    [[nodiscard]] bool isSubmitting() const { return _submitting; }

    QCoro::Task<> pickAttachment();
    void clearAttachment();
    QCoro::Task<> submit();

protected:
    void changeEvent(QEvent* event) override;

private:
    void _redraw();

    AppServices& _services;
    Runner _runner;
    cloud::Workorder _workorder;
    std::optional<WorkorderAttachmentDraft> _attachment;
    bool _submitting = false;

    QLabel* _heading;
    QLabel* _commentLabel;
    QPlainTextEdit* _comment;
    QPushButton* _attach;
    QToolButton* _clear;
    QPushButton* _send;
};

}  // namespace client
