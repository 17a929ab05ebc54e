#include "ui/starter/pavonis_splash.h"

#include "ui/shell/title_bar.h"
#include "ui/starter/pavonis_text.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <numbers>

namespace shell {
namespace {

// The fill of the logo's letter: red, yellow, blue and green at 0.25, 0.5, 0.75 and 1
// over the 22-pixel square at the corner of the letter's text box, its axis turned by 45 degrees about
// the square's centre, mirrored beyond it. Anchored to the letter, so all four show.
QLinearGradient splashLetterGradient(QPointF letterTopLeft)
{
    constexpr qreal kSide = 22;
    const QPointF centre = letterTopLeft + QPointF(kSide / 2, kSide / 2);
    const QPointF half(kSide / 2 / std::numbers::sqrt2, kSide / 2 / std::numbers::sqrt2);
    QLinearGradient fill(centre - half, centre + half);
    fill.setSpread(QGradient::ReflectSpread);
    fill.setColorAt(0.25, Qt::red);
    fill.setColorAt(0.5, Qt::yellow);
    fill.setColorAt(0.75, Qt::blue);
    fill.setColorAt(1.0, Qt::green);
    return fill;
}

// The maker's mark over a bold "U" filled with a turned colour gradient.
class LogoGroup final : public QWidget {
public:
    explicit LogoGroup(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("logoGroup"));
        setFixedSize(60, 60);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x21, 0x96, 0xF3), 4));
        p.drawEllipse(QRectF(rect()).adjusted(3, 3, -3, -3));
        QFont f = font();
        f.setBold(true);
        f.setPixelSize(26);
        QPainterPath letter;
        const QFontMetrics m(f);
        const QPointF baseline((width() - m.horizontalAdvance(u'U')) / 2.0, (height() + m.capHeight()) / 2.0);
        letter.addText(baseline, f, QStringLiteral("U"));
        // The letter's own text box: from the top of its line, where its ascent begins.
        p.fillPath(letter, splashLetterGradient(baseline - QPointF(0, m.ascent())));
    }
};

}  // namespace

StartupListener::StartupListener(StartupController& controller, StartupReactions& reactions, QObject* parent)
    : QObject(parent), _reactions(reactions)
{
    connect(&controller, &StartupController::stateChanged, this, &StartupListener::_onState);
}

void StartupListener::_onState(const StartupState& state)
{
    if (const auto* loaded = std::get_if<StartupLoaded>(&state))
        _reactions.onLoaded(loaded->cost, loaded->config);
    else if (const auto* succeeded = std::get_if<StartupSucceeded>(&state))
        _reactions.onStartSuccess(succeeded->config);
    else if (const auto* failed = std::get_if<StartupFailed>(&state))
        _reactions.onStartFailed(failed->error);
}

PavonisSplash::PavonisSplash(StartupController& controller, StartupReactions& reactions, client::Clock& clock,
                             QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("splash"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#splash { background: white; }"));
    new StartupListener(controller, reactions, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new TitleBar({}, true, this);
    // The page stays white in dark mode too, so its name and window buttons stay dark.
    bar->setStyleSheet(QStringLiteral("QWidget#titleBar { background: white; } QWidget { color: black; } "
                                      "QLabel#titleBarName { color: black; font-weight: 700; }"));
    layout->addWidget(bar);

    auto* thirds = new QVBoxLayout;
    thirds->setSpacing(0);
    thirds->addStretch(1);
    auto* middle = new QVBoxLayout;
    middle->setSpacing(20);
    middle->addWidget(new LogoGroup(this), 0, Qt::AlignHCenter);
    middle->addWidget(
        new PavonisText(QStringLiteral("Quorvane"), palette().color(QPalette::Highlight), 32, clock, this), 0,
        Qt::AlignHCenter);
    auto* middleBox = new QWidget(this);
    middleBox->setLayout(middle);
    thirds->addWidget(middleBox, 1, Qt::AlignCenter);
    auto* footer = new QLabel(QStringLiteral("· 2025 ·  @TARVELIN VISION "), this);
    footer->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 11px;"));
    auto* bottom = new QVBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(footer, 0, Qt::AlignHCenter);
    bottom->setContentsMargins(0, 0, 0, 16);
    auto* bottomBox = new QWidget(this);
    bottomBox->setLayout(bottom);
    thirds->addWidget(bottomBox, 1);
    layout->addLayout(thirds, 1);
}

}  // namespace shell
