/*
 * Judges a page that is already on screen by what its widgets say and what its pixels look like.
 * For texts, the localization table is reduced to the set of strings that can only come from
 * another language, and the strings of the visible widgets are looked up in it. For colours, a
 * grabbed image is compared pixel by pixel with two base colours of the theme that should be gone.
 * Nothing is kept between calls, so each call judges only the page as it stands then.
 */
#include "walk_probe.h"

#include "base/config/app_config.h"
#include "base/l10n/gen/app_l10n.h"
#include "ui/theme/theme.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace walk {
namespace {

const char16_t* formOf(const l10n::AppL10nRow& row, l10n::Language language)
{
    // There is no default case; a value outside the four languages falls through to the English
    // form.
    switch (language) {
    case l10n::Language::zh_CN: return row.zh;
    case l10n::Language::zh_HK: return row.zhHk;
    case l10n::Language::en_US: return row.en;
    case l10n::Language::ru_RU: return row.ru;
    }
    return row.en;
}

// Texts with parameters are left out: only their filled forms ever show.
QSet<QString> foreignSet(l10n::Language language)
{
    // `own` takes every form of the language, even empty or parameterised ones, because it is only
    // ever subtracted.
    QSet<QString> own;
    QSet<QString> others;
    for (const l10n::AppL10nRow& row : l10n::appL10nRows()) {
        own.insert(QString::fromUtf16(formOf(row, language)).trimmed());
        for (const l10n::Language other : l10n::kLanguages) {
            const QString form = QString::fromUtf16(formOf(row, other)).trimmed();
            if (other != language && !form.isEmpty() && !form.contains(u'{'))
                others.insert(form);
        }
    }
    // The subtraction spares spellings that languages share: a text written the same in zh_CN and
    // zh_HK is in `own` for both, so it is reported under neither.
    return others - own;
}

QString plain(const QString& text, Qt::TextFormat format)
{
    // Table entries are compared as plain text, so markup has to go first; otherwise a label
    // holding "<b>text</b>" would never match "text".
    if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text)))
        return QTextDocumentFragment::fromHtml(text).toPlainText();
    return text;
}

QStringList shownTexts(const QWidget& w)
{
    // A line edit or plain text edit yields only its placeholder, and only while empty, since
    // typed content is data and not a translation. Widgets of other kinds yield nothing.
    QStringList out;
    if (const auto* label = qobject_cast<const QLabel*>(&w))
        out << plain(label->text(), label->textFormat());
    else if (const auto* button = qobject_cast<const QAbstractButton*>(&w))
        out << button->text();
    else if (const auto* line = qobject_cast<const QLineEdit*>(&w))
        out << (line->text().isEmpty() ? line->placeholderText() : QString());
    else if (const auto* edit = qobject_cast<const QTextEdit*>(&w))
        out << (edit->document()->isEmpty() ? edit->placeholderText() : edit->toPlainText());
    else if (const auto* plainEdit = qobject_cast<const QPlainTextEdit*>(&w))
        out << (plainEdit->document()->isEmpty() ? plainEdit->placeholderText() : QString());
    else if (const auto* tabs = qobject_cast<const QTabBar*>(&w)) {
        for (int i = 0; i < tabs->count(); ++i)
            out << tabs->tabText(i);
    } else if (const auto* combo = qobject_cast<const QComboBox*>(&w))
        out << combo->currentText();
    else if (const auto* group = qobject_cast<const QGroupBox*>(&w))
        out << group->title();
    else if (const auto* view = qobject_cast<const QAbstractItemView*>(&w); view && view->model()) {
        const QAbstractItemModel* model = view->model();
        // Only the rows directly under the view's root index are read; children of those rows are
        // not visited.
        for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
            for (int c = 0; c < model->columnCount(view->rootIndex()); ++c)
                out << model->index(r, c, view->rootIndex()).data(Qt::DisplayRole).toString();
        }
    }
    return out;
}

bool near(QRgb a, QRgb b)
{
    // A channel may differ by up to 2: 250 matches 252 but not 253. Alpha is ignored.
    constexpr int kSlack = 2;
    return std::abs(qRed(a) - qRed(b)) <= kSlack && std::abs(qGreen(a) - qGreen(b)) <= kSlack
           && std::abs(qBlue(a) - qBlue(b)) <= kSlack;
}

}  // namespace

QStringList foreignTexts(const QWidget& root, l10n::Language language)
{
    const QSet<QString> foreign = foreignSet(language);
    QStringList out;
    for (const QWidget* w : root.findChildren<QWidget*>()) {
        // A widget can count as visible while scrolled or clipped out of sight; its empty visible
        // region then rules it out.
        if (!w->isVisible() || w->visibleRegion().isEmpty())
            continue;
        for (const QString& text : shownTexts(*w)) {
            // The whole text is tried before its lines: "a\nb" gives "a\nb", "a" and "b". The
            // first match ends the search, so a widget text is reported once.
            QStringList pieces{text.trimmed()};
            pieces += text.split(u'\n', Qt::SkipEmptyParts);
            for (const QString& piece : std::as_const(pieces)) {
                if (foreign.contains(piece.trimmed())) {
                    out << QStringLiteral("%1 '%2'").arg(QString::fromLatin1(w->metaObject()->className()),
                                                         piece.trimmed());
                    break;
                }
            }
        }
    }
    out.removeDuplicates();
    return out;
}

double otherThemeShare(const QImage& image, bool dark)
{
    const app::AppConfig config = app::AppConfig::initial();
    const app::ThemeData other = dark ? app::lightTheme(config) : app::darkTheme(config);
    const QRgb page = other.pageBackground.rgb();
    const QRgb surface = dark ? other.canvas.rgb() : other.appBarBackground.rgb();
    // RGB32 stores one QRgb per pixel, which the cast of each scan line below relies on.
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    qint64 hits = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if (near(line[x], page) || near(line[x], surface))
                ++hits;
        }
    }
    const qint64 all = qint64(pixels.width()) * pixels.height();
    // An image without pixels gives 0 and not a division by zero.
    return all ? double(hits) / double(all) : 0.0;
}

}  // namespace walk
