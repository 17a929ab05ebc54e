#pragma once

// The application's round mark, painted: the primary colour with a white "Q".

#include <QWidget>

namespace shell {

class BrandIcon final : public QWidget {
    Q_OBJECT
public:
    explicit BrandIcon(int diameter, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace shell
