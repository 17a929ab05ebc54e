/*
 * Shows two Markdown texts in tabs and leaves only by consent or by the exit hook. The constructor
 * builds a busy view and a content view in one stack and queues _load(), which fills the texts and
 * switches to the content, whether or not loading worked. Consent is stored before the router
 * moves on. Captions are set apart from the texts, so a language change renews them without
 * loading again.
 */
#include "ui/starter/agreement_page.h"

#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "ui/shell/router.h"
#include "ui/shell/title_bar.h"
#include "ui/starter/asset_store.h"
#include "ui/starter/global_error.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <exception>

namespace shell {
namespace {

QTextBrowser* markdownView(QWidget* parent)
{
    auto* view = new QTextBrowser(parent);
    // Links in the texts are never followed from here.
    view->setOpenLinks(false);
    view->setOpenExternalLinks(false);
    view->document()->setDocumentMargin(8);
    return view;
}

}  // namespace

// The assets, preferences and router are kept by reference and must outlive the page. The exit
// hook is called without a check, so it must not be empty.
AgreementPage::AgreementPage(const AssetStore& assets, client::PreferenceStore& prefs, Router& router,
                             ExitHook exitProcess, QWidget* parent)
    : QWidget(parent), _assets(assets), _prefs(prefs), _router(router), _exit(std::move(exitProcess))
{
    setObjectName(QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _title = new TitleBar({}, false, this);
    layout->addWidget(_title);

    _body = new QStackedWidget(this);
    auto* progress = new QProgressBar(_body);
    // An empty range makes the bar a busy indicator without a percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(160);
    auto* loadingBox = new QWidget(_body);
    auto* loadingLayout = new QVBoxLayout(loadingBox);
    loadingLayout->addWidget(progress, 0, Qt::AlignCenter);
    // The loading view must be added first: the stack starts at index 0, and _load() switches to
    // index 1.
    _body->addWidget(loadingBox);

    auto* content = new QWidget(_body);
    auto* contentLayout = new QVBoxLayout(content);
    _tabs = new QTabWidget(content);
    _terms = markdownView(_tabs);
    _privacy = markdownView(_tabs);
    // Tab order matters: _retranslate() names the tabs by index, terms at 0 and privacy at 1.
    _tabs->addTab(_terms, QString());
    _tabs->addTab(_privacy, QString());
    contentLayout->addWidget(_tabs, 1);
    auto* buttons = new QHBoxLayout;
    _disagree = new QPushButton(content);
    _disagree->setProperty("kind", QStringLiteral("danger"));
    _agree = new QPushButton(content);
    _agree->setProperty("kind", QStringLiteral("primary"));
    buttons->addStretch(1);
    buttons->addWidget(_disagree);
    buttons->addStretch(1);
    buttons->addWidget(_agree);
    buttons->addStretch(1);
    contentLayout->addLayout(buttons);
    _body->addWidget(content);
    layout->addWidget(_body, 1);

    connect(_disagree, &QPushButton::clicked, this, [this] { _exit(0); });
    connect(_agree, &QPushButton::clicked, this, &AgreementPage::_agreeAndContinue);
    _retranslate();
    // Loaded in the next turn, so the progress indicator shows first.
    QMetaObject::invokeMethod(this, &AgreementPage::_load, Qt::QueuedConnection);
}

void AgreementPage::_load()
{
    try {
        _texts = loadAgreementTexts(_assets);
    } catch (const std::exception& e) {
        // A failure is logged and leaves default texts, so the page still opens and can be left
        // through the exit button.
        _texts = {};
        client::consolePrint(QStringLiteral("Failed to load agreement content: ") + QString::fromUtf8(e.what()));
    }
    _loading = false;
    _terms->setMarkdown(_texts.terms);
    _privacy->setMarkdown(_texts.privacy);
    // Consent to texts never shown must not be recorded.
    _agree->setEnabled(_texts.loaded);
    _body->setCurrentIndex(1);
}

void AgreementPage::_agreeAndContinue()
{
    // Repeats the condition behind the button's enabled state, so consent cannot be stored by
    // another way into this method.
    if (!_texts.loaded)
        return;
    try {
        storeAcceptance(_prefs, _texts);
    } catch (const std::exception& e) {
        onGlobalError(QString::fromUtf8(e.what()));
        // When storing fails the page stays open and the button stays enabled, so the user can try
        // again. Moving on here would enter the app without recorded consent.
        return;
    }
    _router.go(QStringLiteral("/wy_home"));
}

void AgreementPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _retranslate();
    QWidget::changeEvent(event);
}

void AgreementPage::_retranslate()
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    _title->setTitle(t.userAgreement());
    _tabs->setTabText(0, t.termsOfService());
    _tabs->setTabText(1, t.privacyPolicy());
    _disagree->setText(t.disagreeAndExit());
    _agree->setText(t.agreeAndContinue());
}

}  // namespace shell
