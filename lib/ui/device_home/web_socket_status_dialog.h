#pragma once

// The connection status dialog of an open instrument: the live connection's phase
// icon and "<label> (<transport>)", redrawn while the connection holder changes,
// and a full-width Cancel that closes it. It only observes the holder.

#include <QFrame>

class QLabel;
class QPushButton;

namespace client {

class WebSocketBloc;

class WebSocketStatusDialog final : public QFrame {
    Q_OBJECT
public:
    explicit WebSocketStatusDialog(WebSocketBloc& connection, QWidget* parent = nullptr);

    [[nodiscard]] QString text() const;
    [[nodiscard]] QPushButton* cancelButton() const { return _cancel; }

private:
    void _refresh();

    WebSocketBloc& _connection;
    QLabel* _title;
    QLabel* _icon;
    QLabel* _text;
    QPushButton* _cancel;
};

// Opens the dialog as a modal pop-up over the window of `anchor`.
WebSocketStatusDialog* showWebSocketStatusDialog(QWidget* anchor, WebSocketBloc& connection);

}  // namespace client
