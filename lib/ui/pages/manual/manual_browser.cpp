/*
 * Shows Markdown in a text browser whose pictures are decoded up front from the asset store.
 * setManual() fills the document, registers each distinct picture as a resource and keeps it in
 * _images; _fitImages() then writes sizes into the image formats, measured from the window's
 * width. showEvent() puts an event filter on the window, so later resizes reach _fitImages()
 * again. A press and a release close together look the picture up through imageAt() and open it in
 * ImageZoomView.
 */
#include "ui/pages/manual/manual_browser.h"

#include "ui/pages/manual/image_zoom_view.h"
#include "ui/pages/manual/manual_images.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

#include <exception>

namespace client {
namespace {

// Largest |dx| + |dy| between press and release that still counts as a tap: (3, 3) gives 6 and
// passes, (4, 3) gives 7 and does not.
constexpr int kTapSlop = 6;

// Calls `visit` with each picture fragment of the document.
template <typename Visit>
void forEachImage(QTextDocument* document, Visit visit)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().isImageFormat())
                visit(fragment);
        }
    }
}

}  // namespace

ManualBrowser::ManualBrowser(shell::AssetStore assets, QWidget* parent)
    : QTextBrowser(parent), _assets(std::move(assets))
{
    setObjectName(QStringLiteral("manualText"));
}

QVariant ManualBrowser::loadResource(int, const QUrl&)
{
    // Only what setManual() put into the document is shown.
    return {};
}

void ManualBrowser::setManual(const QString& markdown)
{
    _images.clear();
    setMarkdown(markdown);
    QTextDocument* doc = document();
    forEachImage(doc, [this, doc](const QTextFragment& fragment) {
        const QString source = fragment.charFormat().toImageFormat().name();
        // A picture used twice is loaded once; a source that was refused or failed is held as a
        // null image, so it is not tried again either.
        if (_images.contains(source))
            return;
        QImage image;
        if (const auto key = manualImageKey(source)) {
            try {
                image.loadFromData(_assets.loadBytes(*key));
            } catch (const std::exception&) {
                // A missing picture leaves its place empty.
            }
        }
        _images.insert(source, image);
        doc->addResource(QTextDocument::ImageResource, QUrl(source), image);
    });
    // New pictures carry no fitted size yet, so the remembered width is dropped; otherwise
    // _fitImages() would return early in an unchanged window.
    _fittedWidth = -1;
    _fitImages();
}

void ManualBrowser::_fitImages()
{
    const int windowWidth = window()->width();
    if (windowWidth == _fittedWidth)
        return;
    _fittedWidth = windowWidth;
    QTextCursor cursor(document());
    // Fragments are collected first: changing a format while walking them would
    // merge or split them under the walk.
    QList<QPair<int, int>> spans;
    forEachImage(document(), [&spans](const QTextFragment& f) { spans.append({f.position(), f.length()}); });
    for (const auto& [position, length] : spans) {
        cursor.setPosition(position);
        // charFormat() reads the character before the cursor, so the cursor must stand at the end
        // of the span; a fragment has one format throughout, so that character speaks for all of
        // it.
        cursor.setPosition(position + length, QTextCursor::KeepAnchor);
        QTextImageFormat format = cursor.charFormat().toImageFormat();
        const QImage image = _images.value(format.name());
        // In a window 1000 wide, a 1600 by 800 picture outside the half-width folder becomes 896
        // wide and 896 * 800 / 1600 = 448 high.
        const int width = manualImageWidth(format.name(), windowWidth);
        format.setWidth(width);
        if (!image.isNull() && image.width() > 0)
            format.setHeight(qreal(width) * image.height() / image.width());
        else
            format.setHeight(0);
        cursor.setCharFormat(format);
    }
}

QHash<QString, QSizeF> ManualBrowser::imageSizes() const
{
    QHash<QString, QSizeF> sizes;
    forEachImage(document(), [&sizes](const QTextFragment& f) {
        const QTextImageFormat format = f.charFormat().toImageFormat();
        sizes.insert(format.name(), QSizeF(format.width(), format.height()));
    });
    return sizes;
}

QString ManualBrowser::imageAt(const QPoint& point) const
{
    // The layout works in document coordinates: y 40 in a viewport scrolled down by 300 is y 340
    // there.
    const QPointF inDocument(point.x() + horizontalScrollBar()->value(), point.y() + verticalScrollBar()->value());
    return document()->documentLayout()->imageAt(inDocument);
}

void ManualBrowser::_watchWindow()
{
    // Picture widths depend on the top-level window, not on this widget, so the filter sits there
    // and moves along when the view has come under another window.
    QWidget* top = window();
    if (top == _watched)
        return;
    if (_watched)
        _watched->removeEventFilter(this);
    _watched = top;
    _watched->installEventFilter(this);
}

bool ManualBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _watched && event->type() == QEvent::Resize)
        _fitImages();
    return QTextBrowser::eventFilter(watched, event);
}

void ManualBrowser::showEvent(QShowEvent* event)
{
    _watchWindow();
    _fitImages();
    QTextBrowser::showEvent(event);
}

void ManualBrowser::mousePressEvent(QMouseEvent* event)
{
    _pressAt = event->position().toPoint();
    QTextBrowser::mousePressEvent(event);
}

void ManualBrowser::mouseReleaseEvent(QMouseEvent* event)
{
    QTextBrowser::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton
        || (event->position().toPoint() - _pressAt).manhattanLength() > kTapSlop)
        return;
    const QString source = imageAt(event->position().toPoint());
    const QImage picture = _images.value(source);
    if (!source.isEmpty() && !picture.isNull())
        ImageZoomView::open(this, picture);
}

}  // namespace client
