/*
 * A layout whose height follows from its width: heightForWidth runs _arrange with apply off on a
 * rectangle of that width and returns its result.
 */
#pragma once

// Items left to right, wrapping onto further lines when the width runs out.

#include <QLayout>
#include <QList>

namespace client {

class FlowLayout final : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 8);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    [[nodiscard]] int count() const override { return static_cast<int>(_items.size()); }
    // QList::value gives null for an index out of range, as QLayout requires of itemAt.
    [[nodiscard]] QLayoutItem* itemAt(int index) const override { return _items.value(index); }
    QLayoutItem* takeAt(int index) override;
    // Claims no spare room in either direction.
    [[nodiscard]] Qt::Orientations expandingDirections() const override { return {}; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override { return _arrange(QRect(0, 0, width, 0), false); }
    [[nodiscard]] QSize minimumSize() const override;
    // The preferred size equals the minimum; the height for a given width comes from
    // heightForWidth.
    [[nodiscard]] QSize sizeHint() const override { return minimumSize(); }
    void setGeometry(const QRect& rect) override;

private:
    int _arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> _items;
    int _spacing;
};

}  // namespace client
