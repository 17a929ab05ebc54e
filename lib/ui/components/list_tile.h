#pragma once

// A row of a settings-style list: an optional leading icon, a title with an
// optional subtitle below it, and an optional trailing view. A tap emits clicked().

#include <QPixmap>
#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace client {

class ListTile final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinHeight = 52;

    explicit ListTile(const QString& title = {}, QWidget* parent = nullptr);

    [[nodiscard]] QString title() const;
    void setTitle(const QString& title);
    [[nodiscard]] QString subtitle() const;
    // An empty subtitle hides its line.
    void setSubtitle(const QString& subtitle);
    [[nodiscard]] QLabel* titleLabel() const { return _title; }
    [[nodiscard]] QLabel* subtitleLabel() const { return _subtitle; }

    void setLeading(const QPixmap& icon);
    // Takes `trailing`, replacing the one before; null removes it.
    void setTrailing(QWidget* trailing);
    [[nodiscard]] QWidget* trailing() const { return _trailing; }

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QHBoxLayout* _row;
    QLabel* _leading;
    QLabel* _title;
    QLabel* _subtitle;
    QWidget* _trailing = nullptr;
    bool _pressed = false;
};

}  // namespace client
