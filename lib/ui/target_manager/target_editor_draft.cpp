/*
 * Moves a target's values into the form's text and back. fromTarget fills a draft, checkDraft
 * turns the typed id and numbers into a CheckedDraft or stops with the text of a failure, and
 * draftTarget lays both over a copy of the opened target. A draft has to pass checkDraft first,
 * because draftTarget takes the id and the numbers from the checked result and the rest straight
 * from the draft.
 */
#include "ui/target_manager/target_editor_draft.h"

#include "base/l10n/gen/app_l10n.h"

#include <QLocale>

#include <algorithm>

#include <cmath>

namespace client {
namespace {

// ASCII letters, digits and underscore, compared by code unit; Qt's own letter tests would also
// let accented and non-Latin letters through.
bool isIdCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// Any sign, decimals, an exponent; the C locale, so "1,5" is no number. Qt reads
// "nan" and "inf" as numbers too.
std::optional<double> readNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<double> readFinite(const QString& text)
{
    const auto value = readNumber(text);
    return value && std::isfinite(*value) ? value : std::nullopt;
}

}  // namespace

const QStringList& targetModels()
{
    static const QStringList models{QStringLiteral("J480"), QStringLiteral("J240"), QStringLiteral("J120"),
                                    QStringLiteral("J48"), QStringLiteral("J24")};
    return models;
}

QString lengthText(double value)
{
    // The 'f' format has no exponent, so looking for a point is enough: 50 reads "50" and becomes
    // "50.0", 12.25 stays as it is.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString weightText(double value)
{
    // Six fixed decimals guarantee a point where the zero stripping stops: 100 goes "100.000000",
    // "100.", "100" and keeps its own zeros.
    QString text = QString::number(value, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

TargetEditorDraft TargetEditorDraft::fromTarget(const Target& target)
{
    TargetEditorDraft draft;
    draft.targetId = target.targetId;
    draft.targetModel = target.targetModel;
    draft.distance = target.actualMeasureDistance ? lengthText(*target.actualMeasureDistance) : QString();
    // A missing height becomes a valid "0", while a missing distance stays empty and fails
    // checkDraft until one is typed.
    draft.height = target.heightDiff ? lengthText(*target.heightDiff) : QStringLiteral("0");
    const auto weight = target.irAutoPolicy ? target.irAutoPolicy->controlWeight : std::nullopt;
    draft.weight = weight ? weightText(*weight) : QString();
    draft.basePoint = target.basePoint;
    draft.skipMeasurement = target.skipMeasurement;
    draft.selfAdaption = target.selfAdaption;
    draft.cruisingPath = target.cruisingPath;
    draft.cruisingPoint = target.cruisingPoint;
    draft.role = normalizeTargetRole(target.role);
    draft.linkId = target.linkId;
    return draft;
}

std::variant<QString, CheckedDraft> checkDraft(const TargetEditorDraft& draft, bool creating,
                                               const QList<SameObject<Target>>& known)
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    CheckedDraft checked;
    checked.targetId = draft.targetId.trimmed();
    if (creating) {
        // Checked only when creating, as an edited target's own id may be in `known` and would
        // count as taken. An empty id passes, since all_of holds for an empty range.
        if (!std::all_of(checked.targetId.begin(), checked.targetId.end(), isIdCharacter))
            return t.targetIdInvalidCharacters();
        if (!checked.targetId.isEmpty()) {
            const bool taken = std::any_of(known.begin(), known.end(),
                                           [&](const auto& target) { return target->targetId == checked.targetId; });
            if (taken)
                return t.targetIdExists();
        }
    }
    const auto height = readFinite(draft.height);
    if (!height)
        return t.invalidAltitudeDifference();
    const auto distance = readFinite(draft.distance);
    if (!distance)
        return t.invalidDistance();
    if (!draft.weight.trimmed().isEmpty()) {
        // The finite test has to stay beside the range test: NaN is neither below 0 nor above 1
        // and would pass. Both ends are allowed, so "1" passes and "1.2" fails.
        const auto weight = readNumber(draft.weight);
        if (!weight || !std::isfinite(*weight) || *weight < 0 || *weight > 1)
            return t.fillLightWeightRange();
        checked.weight = weight;
    }
    checked.heightDiff = *height;
    checked.distance = *distance;
    return checked;
}

Target draftTarget(const Target& opened, const TargetEditorDraft& draft, const CheckedDraft& checked)
{
    // Starting from the opened target keeps the fields the form does not hold.
    Target target = opened;
    target.targetId = checked.targetId;
    target.targetModel = draft.targetModel;
    target.actualMeasureDistance = checked.distance;
    target.heightDiff = checked.heightDiff;
    target.basePoint = draft.basePoint;
    target.skipMeasurement = draft.skipMeasurement;
    target.selfAdaption = draft.selfAdaption;
    target.role = draft.role;
    if (draft.linkId)
        target.linkId = draft.linkId;
    target.cruisingPath = draft.cruisingPath;
    target.cruisingPoint = draft.cruisingPoint;
    if (checked.weight)
        target.irAutoPolicy = IrAutoPolicy{checked.weight, IrRecoveryClass::ignored};
    else if (opened.irAutoPolicy)
        target.irAutoPolicy = IrAutoPolicy{std::nullopt, IrRecoveryClass::ignored};
    return target;
}

}  // namespace client
