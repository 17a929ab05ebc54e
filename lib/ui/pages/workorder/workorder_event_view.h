#pragma once

// One event of the timeline drawn by itself: its texts are laid out and painted here,
// so a long history costs one widget per event rather than a dozen. The Download
// button of a comment's attachment is the only child. The gap that follows a panel
// is part of its height.

#include "ui/components/text_block.h"
#include "view_models/workorder/workorder_event_panels.h"

#include <QPixmap>
#include <QWidget>

class QToolButton;

namespace client {

// The pictures every panel of a card shares.
struct WorkorderEventArt {
    QPixmap chat;
    QPixmap file;
    QPixmap download;
};

class WorkorderEventView final : public QWidget {
    Q_OBJECT
public:
    // `art` outlives the view (the card holds it).
    WorkorderEventView(const WorkorderEventArt& art, QWidget* parent);

    void setPanel(const WorkorderEventPanel& panel);
    [[nodiscard]] const WorkorderEventPanel& panel() const { return _panel; }
    // Null without an attachment row.
    [[nodiscard]] QToolButton* downloadButton() const { return _download; }
    // The texts it shows, top to bottom, whole (a drawn one may be cut).
    [[nodiscard]] QStringList texts() const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

Q_SIGNALS:
    void downloadAsked(const QString& eventId);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // A text and where it stands, for one width.
    struct Placed {
        const TextBlock* block;
        QPoint at;
        int width;
    };
    struct Geometry {
        int width = -1;
        int height = 0;
        QList<Placed> texts;
        QList<QRect> bullets;
        QRect box;        // the comment's tinted box
        QRect textBox;    // the comment's white box
        QPoint chat;
        QPoint file;
        QRect download;
    };

    const Geometry& _geometry(int width) const;
    void _placeDownload();

    const WorkorderEventArt& _art;
    WorkorderEventPanel _panel;
    TextBlock _type;
    QList<TextBlock> _lines;
    TextBlock _heading;
    TextBlock _subheading;
    TextBlock _comment;
    TextBlock _details;
    TextBlock _attachment;
    QToolButton* _download = nullptr;
    // The last two widths asked for: the layout's and the size hint's.
    mutable Geometry _laid[2];
    mutable int _older = 0;
};

}  // namespace client
