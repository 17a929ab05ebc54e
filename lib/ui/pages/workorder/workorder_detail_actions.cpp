/*
 * A card that sends a comment, a file or both to a work order. The text stays in its field and the
 * picked file in _attachment until submit puts them into one request and passes it, wrapped in an
 * action, to the runner given at construction, whose result tells whether it was sent. A change to
 * _attachment or _submitting is followed by _redraw, which sets the texts and button states from
 * them. setWorkorder has to come before the first send, because the action takes its id from
 * there.
 */
#include "ui/pages/workorder/workorder_detail_actions.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "cloud/service/workorder_service.h"
#include "cloud/thingsboard_client.h"
#include "services/app_services.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/toast.h"
#include "ui/pages/workorder/workorder_views.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {
namespace {

const QColor kBrand(0x2e, 0x6b, 0xde);
const QColor kDanger(0xf5, 0x3f, 0x3f);

// Owns its id and request and knows nothing of the card, so it can finish after the card is gone;
// `cloud` is only referred to and must outlive it. The reply is dropped, while an exception passes
// through to the awaiting code.
QCoro::Task<> sendComment(cloud::ThingsboardClient& cloud, QString id, cloud::WorkorderCommentRequest request)
{
    (void)co_await cloud.getWorkorderService().addComment(std::move(id), std::move(request));
}

// A paper plane pointing right: its tip is at (21, 12), the notch in its tail at (6, 12), and the
// line from the notch is the fold.
QPixmap sendGlyph(const QColor& ink)
{
    return paintGlyph(16, ink, [](QPainter& p) {
        p.drawPolygon(QPolygonF({QPointF(3, 4), QPointF(21, 12), QPointF(3, 20), QPointF(6, 12)}));
        p.drawLine(QPointF(6, 12), QPointF(13, 12));
    });
}

}  // namespace

WorkorderActionsCard::WorkorderActionsCard(AppServices& services, Runner runner, QWidget* parent)
    : QFrame(parent), _services(services), _runner(std::move(runner))
{
    setObjectName(QStringLiteral("workorderActions"));
    workorderCardDecoration(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    _heading = new QLabel(this);
    QFont semiBold = _heading->font();
    semiBold.setWeight(QFont::DemiBold);
    _heading->setFont(semiBold);
    column->addWidget(_heading);
    _commentLabel = new QLabel(this);
    column->addWidget(_commentLabel);
    _comment = new QPlainTextEdit(this);
    _comment->setObjectName(QStringLiteral("workorderComment"));
    const int line = _comment->fontMetrics().lineSpacing();
    // Both frame edges plus 8 pixels of room. With a frame width of 1 and a line spacing of 16
    // this is 10, and the field is between 58 and 106 pixels high.
    const int frame = 2 * _comment->frameWidth() + 8;
    _comment->setMinimumHeight(line * 3 + frame);
    _comment->setMaximumHeight(line * 6 + frame);
    column->addWidget(_comment);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    _attach = new QPushButton(this);
    _attach->setObjectName(QStringLiteral("workorderActionAttachment"));
    _attach->setCursor(Qt::PointingHandCursor);
    row->addWidget(_attach);
    _clear = new QToolButton(this);
    _clear->setObjectName(QStringLiteral("workorderActionClear"));
    _clear->setAutoRaise(true);
    _clear->setIcon(glyphIcon(Glyph::close, 14, kDanger));
    row->addWidget(_clear);
    row->addStretch(1);
    _send = new QPushButton(this);
    _send->setObjectName(QStringLiteral("workorderSend"));
    _send->setCursor(Qt::PointingHandCursor);
    _send->setIcon(QIcon(sendGlyph(Qt::white)));
    // The second rule gives the paler blue that shows while _redraw keeps the button disabled
    // during a send.
    _send->setStyleSheet(QStringLiteral("QPushButton#workorderSend { background: #2e6bde; color: white; border: none;"
                                        " border-radius: 6px; padding: 6px 16px; }"
                                        " QPushButton#workorderSend:disabled { background: #94b4ee; }"));
    row->addWidget(_send);
    column->addLayout(row);

    connect(_attach, &QPushButton::clicked, this,
            [this] { launch(pickAttachment(), QStringLiteral("pick a comment attachment")); });
    connect(_clear, &QToolButton::clicked, this, &WorkorderActionsCard::clearAttachment);
    connect(_send, &QPushButton::clicked, this, [this] { launch(submit(), QStringLiteral("send a comment")); });
    // The labels and buttons were built without text; this first call fills them in and hides the
    // clear button, as no file is picked yet.
    _redraw();
}

// Nothing is redrawn, since the card shows no part of the order. A send already under way keeps
// the id it started with.
void WorkorderActionsCard::setWorkorder(const cloud::Workorder& workorder)
{
    _workorder = workorder;
}

void WorkorderActionsCard::changeEvent(QEvent* event)
{
    // Fetches the texts again in the new language. A comment being typed survives, as _redraw
    // changes only the placeholder of that field.
    if (event->type() == QEvent::LanguageChange)
        _redraw();
    QFrame::changeEvent(event);
}

QCoro::Task<> WorkorderActionsCard::pickAttachment()
{
    const LifeGuard guard(this);
    std::optional<WorkorderAttachmentDraft> picked = co_await pickWorkorderAttachment(this, _services.clock());
    // Picking nothing keeps the file chosen before.
    if (!guard || !picked)
        co_return;
    _attachment = std::move(picked);
    _redraw();
}

void WorkorderActionsCard::clearAttachment()
{
    _attachment.reset();
    _redraw();
}

QCoro::Task<> WorkorderActionsCard::submit()
{
    // Calls that do not come from the disabled button are turned away here while a send is
    // running.
    if (_submitting)
        co_return;
    const LifeGuard guard(this);
    const QString comment = _comment->toPlainText().trimmed();
    // A file may go without text and text without a file; only when both are missing, spaces
    // counting as no text, is there nothing to send.
    if (comment.isEmpty() && !_attachment) {
        showToast(this, l10n::AppL10n::of().workorderNothingToSend(), _services.clock(), ToastKind::warning);
        co_return;
    }
    cloud::WorkorderCommentRequest request;
    // Each part is set only when present, so a file sent alone carries no comment field value
    // instead of an empty one.
    if (!comment.isEmpty())
        request.comment = comment;
    if (_attachment)
        request.attachment = _attachment->toRequest();
    _submitting = true;
    _redraw();
    cloud::ThingsboardClient& cloud = _services.cloud();
    // The action holds copies of the id and the request and does not capture the card, so it does
    // not depend on the card's life. Each call copies them once more, which lets the runner call
    // it again with the same content.
    Action action = [&cloud, id = _workorder.id, request] { return sendComment(cloud, id, request); };
    const bool sent = co_await _runner(std::move(action));
    if (!guard)
        co_return;
    _submitting = false;
    // Only a successful send empties the card; otherwise the text and the file stay for another
    // try.
    if (sent) {
        _comment->clear();
        _attachment.reset();
    }
    _redraw();
}

// Sets everything that depends on the language, the picked file or a running send, always from the
// current state, so it can be called at any time after the widgets exist.
void WorkorderActionsCard::_redraw()
{
    const auto& t = l10n::AppL10n::of();
    _heading->setText(t.workorderActions());
    _commentLabel->setText(t.workorderCommentLabel());
    _comment->setPlaceholderText(t.workorderCommentHint());
    _attach->setText(t.workorderAttachment());
    const bool picked = _attachment.has_value();
    _attach->setIcon(glyphIcon(Glyph::upload, 16, picked ? QColor(Qt::white) : kBrand));
    // Outlined while nothing is picked, filled once a file is.
    _attach->setStyleSheet(picked ? QStringLiteral("QPushButton { background: #2e6bde; color: white;"
                                                   " border: 1px solid #2e6bde; border-radius: 6px; padding: 5px 12px; }")
                                  : QStringLiteral("QPushButton { background: white; color: #2e6bde;"
                                                   " border: 1px solid #2e6bde; border-radius: 6px; padding: 5px 12px; }"));
    _attach->setProperty("filled", picked);
    _clear->setVisible(picked);
    _clear->setToolTip(t.workorderClear());
    _send->setText(_submitting ? t.workorderSubmitting() : t.workorderSend());
    _send->setEnabled(!_submitting);
}

}  // namespace client
