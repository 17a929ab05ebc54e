/*
 * Draws one row for a saved file and hands out its buttons, doing no file work itself. The
 * constructor sets the time, size and button texts once, while the name is cut again on each
 * resize from the path kept in _file. A change of file or language therefore needs a new card.
 */
#include "ui/pages/data_center/data_file_card.h"

#include "base/date_patterns.h"
#include "base/l10n/gen/app_l10n.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {
namespace {

QToolButton* iconButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& tip, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

// The icon's shape in one colour, so Delete reads as the dangerous one.
QIcon tinted(QPixmap shape, const QColor& ink)
{
    // SourceIn keeps the alpha already in the pixmap and swaps only the colour, so a transparent
    // pixel stays transparent and the icon keeps its outline. The pixmap is taken by value because
    // it is painted over.
    QPainter painter(&shape);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(shape.rect(), ink);
    return QIcon(shape);
}

}  // namespace

DataFileCard::DataFileCard(DataFile file, l10n::Language language, QWidget* parent)
    : QFrame(parent), _file(std::move(file))
{
    setObjectName(QStringLiteral("dataFileCard"));
    setFrameShape(QFrame::StyledPanel);
    const auto& t = l10n::AppL10n::of();

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(28, 28));

    _name = new QLabel(this);
    _name->setObjectName(QStringLiteral("dataFileName"));
    _name->setTextFormat(Qt::PlainText);
    _name->setToolTip(fileName());
    _name->setMinimumWidth(40);
    // Ignored lets the layout give the label any width down to its 40 pixel minimum; if the text's
    // own width counted, a long name would widen the card.
    _name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _details = new QLabel(formatDateTime(_file.modified, language) + QStringLiteral("  ") + formatFileSize(_file.size),
                          this);
    _details->setObjectName(QStringLiteral("dataFileDetails"));
    _details->setTextFormat(Qt::PlainText);

    auto* texts = new QVBoxLayout;
    texts->addWidget(_name);
    texts->addWidget(_details);

    _share = iconButton(this, QStyle::SP_ArrowUp, t.dataCenterShare(), "dataFileShare");
    _open = iconButton(this, QStyle::SP_DialogOpenButton, t.dataCenterOpen(), "dataFileOpen");
    _reveal = iconButton(this, QStyle::SP_DirOpenIcon, t.dataCenterShowInFolder(), "dataFileReveal");
    _delete = iconButton(this, QStyle::SP_TrashIcon, t.dataCenterDelete(), "dataFileDelete");
    _delete->setIcon(tinted(style()->standardIcon(QStyle::SP_TrashIcon).pixmap(32, 32), QColor(kDangerColor)));

    auto* row = new QHBoxLayout(this);
    row->addWidget(icon);
    row->addLayout(texts, 1);
    for (QToolButton* button : {_share, _open, _reveal, _delete})
        row->addWidget(button);
    _elide();
}

QString DataFileCard::fileName() const
{
    return QFileInfo(_file.path).fileName();
}

QString DataFileCard::details() const
{
    return _details->text();
}

void DataFileCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    _elide();
}

// Cuts the full name rather than the shown text, so widening the card brings letters back. At a
// label width of 120 the name is cut to 120 pixels; a width of 0 falls back to 200.
void DataFileCard::_elide()
{
    const int width = _name->width() > 0 ? _name->width() : 200;
    _name->setText(_name->fontMetrics().elidedText(fileName(), Qt::ElideRight, width));
}

}  // namespace client
