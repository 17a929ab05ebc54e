#pragma once

// The list of log cards: rows as wide as the viewport, scrolled by pixels, and the
// card under the pointer holding a selectable copy of its text.

#include <QListView>
#include <QPersistentModelIndex>

namespace client {

class LogCardDelegate;

class LogListView final : public QListView {
    Q_OBJECT
public:
    explicit LogListView(QWidget* parent = nullptr);

    [[nodiscard]] LogCardDelegate* cards() const { return _cards; }
    // The row whose text is open for selecting; invalid when none is.
    [[nodiscard]] QModelIndex selectableRow() const { return _open; }
    void openSelectable(const QModelIndex& index);
    void closeSelectable();

Q_SIGNALS:
    // A press and release of the "Copy" button of a card.
    void copyClicked(const QModelIndex& index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    LogCardDelegate* _cards;
    QPersistentModelIndex _open;
    QPersistentModelIndex _copyPressed;
};

}  // namespace client
