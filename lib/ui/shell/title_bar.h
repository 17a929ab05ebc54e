#pragma once

// The 32-pixel bar at the top of the shell and of the full-window pages: the
// application mark and the product name on the left, or a page title in the middle,
// and the window buttons on the right. The whole bar moves the window.

#include <QWidget>

class QLabel;

namespace shell {

class TitleBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 32;

    // `title` is shown as it stands; pass an empty one to show the product name.
    explicit TitleBar(QString title = {}, bool withIcon = true, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    [[nodiscard]] QString title() const;

private:
    QLabel* _title;
};

}  // namespace shell
