#pragma once

// The bar at the top of a page: a back arrow that closes the page (it pops the
// router holding the bar) and the title, centred. Its colours come from the theme
// in force unless a page sets its own.

#include <QColor>
#include <QWidget>

class QLabel;
class QToolButton;

namespace client {

class AppBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;

    explicit AppBar(const QString& title = {}, QWidget* parent = nullptr);

    [[nodiscard]] QString title() const;
    void setTitle(const QString& title);
    [[nodiscard]] QLabel* titleLabel() const { return _title; }
    [[nodiscard]] QToolButton* backButton() const { return _back; }
    // Puts `action` at the bar's right end; the bar takes it.
    void setTrailing(QWidget* action);
    // The back arrow's colour; invalid: the theme's icon colour.
    void setIconColor(const QColor& color);

Q_SIGNALS:
    void backClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    void _paintBack();

    QLabel* _title;
    QToolButton* _back;
    QColor _iconColor;
};

}  // namespace client
