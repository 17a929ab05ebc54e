#include "ui/device_home/web_socket_status_dialog.h"

#include "base/l10n/gen/app_l10n.h"
#include "state/web_socket_bloc.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"
#include "ui/device_home/status_icons.h"
#include "view_models/connection_status.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace client {

WebSocketStatusDialog::WebSocketStatusDialog(WebSocketBloc& connection, QWidget* parent)
    : QFrame(parent), _connection(connection)
{
    setObjectName(QStringLiteral("webSocketStatusDialog"));
    setAutoFillBackground(true);
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(14);
    _title = new QLabel(l10n::AppL10n::of().connectionStatusTitle(), this);
    QFont bold = _title->font();
    bold.setBold(true);
    _title->setFont(bold);
    auto* line = new QHBoxLayout;
    _icon = new QLabel(this);
    _text = new QLabel(this);
    _text->setTextFormat(Qt::PlainText);
    _text->setObjectName(QStringLiteral("webSocketStatusText"));
    line->addWidget(_icon);
    line->addWidget(_text, 1);
    _cancel = new QPushButton(l10n::AppL10n::of().homeCancel(), this);
    _cancel->setObjectName(QStringLiteral("webSocketStatusCancel"));
    connect(_cancel, &QPushButton::clicked, this, [this] { closePopup(this); });
    column->addWidget(_title);
    column->addLayout(line);
    column->addWidget(_cancel);
    connect(&connection, &WebSocketBloc::stateChanged, this, [this] { _refresh(); });
    _refresh();
}

QString WebSocketStatusDialog::text() const
{
    return _text->text();
}

void WebSocketStatusDialog::_refresh()
{
    const WebSocketState& state = _connection.state();
    const ConnectionStatus phase = ConnectionStatus::fromState(state);
    _icon->setPixmap(connectionIcon(phase.icon, statusColor(phase.color), 18).pixmap(18, 18));
    _text->setText(connectionStatusLine(state, _connection.getStatus()));
}

WebSocketStatusDialog* showWebSocketStatusDialog(QWidget* anchor, WebSocketBloc& connection)
{
    auto* dialog = new WebSocketStatusDialog(connection);
    const auto place = [](const QSize& area, QWidget* content) {
        const int width = std::min(360, area.width() - 32);
        const int height = content->sizeHint().height();
        return QRect((area.width() - width) / 2, (area.height() - height) / 2, width, height);
    };
    ModalOverlay::open(anchor, dialog, place, true);
    return dialog;
}

}  // namespace client
