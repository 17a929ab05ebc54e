#pragma once

// The manual's text view: Markdown whose pictures come from the manual's folder in
// the asset store and nowhere else, each as wide as the window allows (see
// manualImageWidth) with its proportions kept, and opened in a zoom view when
// tapped. Nothing the text names is read from the file system or the network.

#include "ui/starter/asset_store.h"

#include <QHash>
#include <QImage>
#include <QTextBrowser>

namespace client {

class ManualBrowser final : public QTextBrowser {
    Q_OBJECT
public:
    explicit ManualBrowser(shell::AssetStore assets, QWidget* parent = nullptr);

    void setManual(const QString& markdown);

    // The pictures of the text as shown: source → size in the text.
    [[nodiscard]] QHash<QString, QSizeF> imageSizes() const;
    // The source of the picture at `point` of the viewport; empty when none is there.
    [[nodiscard]] QString imageAt(const QPoint& point) const;
    [[nodiscard]] QImage image(const QString& source) const { return _images.value(source); }

    QVariant loadResource(int type, const QUrl& name) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void _fitImages();
    void _watchWindow();

    shell::AssetStore _assets;
    QHash<QString, QImage> _images;  // by source, as loaded
    QWidget* _watched = nullptr;
    int _fittedWidth = -1;
    QPoint _pressAt;
};

}  // namespace client
