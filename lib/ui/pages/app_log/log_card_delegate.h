#pragma once

// Paints one log message as a card: the level tag, the time and a "Copy" text
// button on top, the message below as plain text (markup in a message shows as
// typed). Heights are kept by the model's serial number and the width, so a list of
// a thousand messages lays out and scrolls without measuring texts again.
//
// The editor of a row is a selectable copy of its message text: the list opens it
// under the pointer, so the text can be selected with the mouse.

#include <QHash>
#include <QStyledItemDelegate>

class QTextDocument;

namespace client {

class LogCardDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kGap = 6;       // between two cards
    static constexpr int kPadding = 12;  // inside a card
    static constexpr int kTopRow = 24;
    static constexpr int kTextGap = 8;   // between the top row and the text

    explicit LogCardDelegate(QObject* parent = nullptr);

    // The width of every row: the list's viewport. The list sets it as it resizes.
    void setRowWidth(int width);
    [[nodiscard]] int rowWidth() const { return _rowWidth; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // Where a card in `cardRow` (the row's whole rectangle) puts its parts.
    [[nodiscard]] static QRect cardRect(const QRect& row);
    [[nodiscard]] static QRect copyButtonRect(const QRect& row, const QFontMetrics& metrics);
    [[nodiscard]] static QRect textRect(const QRect& row);

    // The message laid out as the card shows it: plain text, wrapped at `width`.
    static void layOutText(QTextDocument& document, const QString& text, const QFont& font, int width);

private:
    [[nodiscard]] int _textHeight(const QString& text, const QFont& font, int width, quint64 serial) const;

    int _rowWidth = 600;
    mutable QHash<quint64, int> _heights;  // by serial, at _heightsWidth
    mutable int _heightsWidth = -1;
};

}  // namespace client
