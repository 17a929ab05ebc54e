#pragma once

// A read-only page of one Markdown text from the asset store: a bar with a back
// arrow, a progress indicator while the text loads, then the text inside a 16-pixel
// margin. The text is read again each time the page builds its body (when it opens
// and when the language changes). Links in the text are never followed from here.

#include "ui/starter/asset_store.h"

#include <QWidget>

#include <optional>

class QLabel;
class QStackedWidget;
class QTextBrowser;

namespace client {

class AppBar;

class DocumentPage : public QWidget {
    Q_OBJECT
public:
    [[nodiscard]] bool loading() const { return _loading; }
    [[nodiscard]] QTextBrowser* browser() const { return _browser; }
    // The failure text shown in place of the document; hidden unless a load failed
    // and the page has one.
    [[nodiscard]] QLabel* failureLabel() const { return _failure; }
    [[nodiscard]] bool showsFailure() const;
    [[nodiscard]] AppBar* bar() const { return _bar; }

protected:
    // Takes `browser`, a QTextBrowser or a kind of it.
    DocumentPage(shell::AssetStore assets, QTextBrowser* browser, QWidget* parent);

    [[nodiscard]] const shell::AssetStore& assets() const { return _assets; }

    // The page's text; nullopt when it could not be read (the page logs why).
    [[nodiscard]] virtual std::optional<QString> _readText() = 0;
    // Shows a text that was read.
    virtual void _showText(const QString& text);
    // The bar's title and the failure text, in the active language; empty for none.
    [[nodiscard]] virtual QString _title() const = 0;
    [[nodiscard]] virtual QString _failureText() const = 0;

    void changeEvent(QEvent* event) override;
    // Builds the body again: the progress indicator now, the read in the next turn.
    void _rebuild();

private:
    void _load();

    shell::AssetStore _assets;
    bool _loading = true;
    quint64 _generation = 0;
    AppBar* _bar;
    QStackedWidget* _body;
    QTextBrowser* _browser;
    QLabel* _failure;
};

}  // namespace client
