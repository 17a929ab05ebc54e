/*
 * Shows one text in a stack of three panes: progress at index 0, the browser at 1, the failure
 * text at 2. A rebuild refreshes the labels, switches to the progress pane and queues the load,
 * which reads the text through the derived class and picks the final pane. The constructor starts
 * no build, because title and text come from pure virtual methods; the derived class has to call
 * _rebuild for the first one.
 */
#include "ui/pages/manual/document_page.h"

#include "ui/components/app_bar.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace client {
namespace {

constexpr int kMargin = 16;

}  // namespace

DocumentPage::DocumentPage(shell::AssetStore assets, QTextBrowser* browser, QWidget* parent)
    : QWidget(parent), _assets(std::move(assets)), _browser(browser)
{
    setObjectName(QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    // Flat, on the theme's canvas: white with dark text in the light theme.
    setStyleSheet(QStringLiteral("QWidget#page, QWidget#appBar, QTextBrowser { background: palette(base);"
                                 " color: palette(text); }"
                                 "QLabel#appBarTitle { color: palette(text); }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _bar = new AppBar({}, this);
    layout->addWidget(_bar);

    _body = new QStackedWidget(this);
    auto* loadingBox = new QWidget(_body);
    auto* loadingLayout = new QVBoxLayout(loadingBox);
    auto* progress = new QProgressBar(loadingBox);
    // An empty range turns the bar into a busy indicator without a percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(160);
    loadingLayout->addWidget(progress, 0, Qt::AlignCenter);
    _body->addWidget(loadingBox);

    _browser->setParent(_body);
    // With this off, a click on a link only emits a signal and the browser keeps its document.
    _browser->setOpenLinks(false);
    _browser->setOpenExternalLinks(false);
    _browser->setFrameShape(QFrame::NoFrame);
    _browser->document()->setDocumentMargin(kMargin);
    _body->addWidget(_browser);

    auto* failureBox = new QWidget(_body);
    auto* failureLayout = new QVBoxLayout(failureBox);
    _failure = new QLabel(failureBox);
    _failure->setObjectName(QStringLiteral("documentFailure"));
    // Plain text shows characters such as "<" as they are instead of reading them as markup.
    _failure->setTextFormat(Qt::PlainText);
    _failure->setAlignment(Qt::AlignCenter);
    failureLayout->addWidget(_failure, 0, Qt::AlignCenter);
    _body->addWidget(failureBox);
    layout->addWidget(_body, 1);
}

bool DocumentPage::showsFailure() const
{
    return !_loading && _body->currentIndex() == 2;
}

void DocumentPage::_rebuild()
{
    _bar->setTitle(_title());
    _failure->setText(_failureText());
    _loading = true;
    _body->setCurrentIndex(0);
    // Two rebuilds in one turn might queue loads 4 and 5; load 4 then finds the counter at 5 and
    // does nothing.
    const quint64 generation = ++_generation;
    QPointer<DocumentPage> self(this);
    // In the next turn, so the progress indicator shows first; a newer build wins.
    QMetaObject::invokeMethod(
        this,
        [self, generation] {
            if (self && generation == self->_generation)
                self->_load();
        },
        Qt::QueuedConnection);
}

void DocumentPage::_load()
{
    const std::optional<QString> text = _readText();
    _loading = false;
    if (text) {
        _showText(*text);
        _body->setCurrentIndex(1);
    } else if (!_failureText().isEmpty()) {
        // Drops the previous document, so that none stays behind the failure pane.
        _browser->clear();
        _body->setCurrentIndex(2);
    } else {
        // Without a failure text an unreadable document appears as an empty one, still through
        // _showText so that an override takes part.
        _showText({});
        _body->setCurrentIndex(1);
    }
}

void DocumentPage::_showText(const QString& text)
{
    _browser->setMarkdown(text);
}

void DocumentPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _rebuild();
    QWidget::changeEvent(event);
}

}  // namespace client
