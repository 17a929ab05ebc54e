/*
 * Turns the model's results into text for the canvas tests: effects become words, frames become
 * their ids, and rectangles print readably when an expectation fails.
 */
#pragma once

// Reading the canvas model's effects and rectangles as short texts, so the gesture
// tables compare lists of words.

#include "view_models/roi_canvas_model.h"

#include <QStringList>

#include <ostream>

namespace client {
// GoogleTest finds PrintTo by the namespace of its argument, so it has to stay in client;
// elsewhere a failure would not print through it.
inline void PrintTo(const DisplayRect& r, std::ostream* os) { *os << r.toString().toStdString(); }
}  // namespace client

namespace roitest {

inline QString edges(const client::DisplayRect& r)
{
    // Numbers come out with at most six significant digits, so smaller differences do not show.
    return QStringLiteral("%1,%2,%3,%4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
}

// "select:A", "select:-", "move:A@l,t,r,b", "transfer:A@l,t,r,b", "calibration@l,t,r,b", "rois",
// "camera:1", "pictures".
inline QStringList words(const client::CanvasEffects& effects)
{
    using namespace client::canvas_effect;
    QStringList out;
    // One word per effect, in order and with repeats, so comparisons also check the sequence. A
    // kind without a branch below would add no word and go unnoticed.
    for (const auto& effect : effects) {
        if (const auto* e = std::get_if<SelectTarget>(&effect))
            out << QStringLiteral("select:") + e->id.value_or(QStringLiteral("-"));
        else if (const auto* m = std::get_if<MoveTarget>(&effect))
            out << QStringLiteral("move:%1@%2").arg(m->id, edges(m->rect));
        else if (const auto* t = std::get_if<MoveTransfer>(&effect))
            out << QStringLiteral("transfer:%1@%2").arg(t->id, edges(t->rect));
        else if (const auto* c = std::get_if<MoveCalibration>(&effect))
            out << QStringLiteral("calibration@") + edges(c->rect);
        else if (std::holds_alternative<RoisChanged>(effect))
            out << QStringLiteral("rois");
        else if (const auto* s = std::get_if<CameraSelected>(&effect))
            out << QStringLiteral("camera:%1").arg(s->cameraId);
        else if (std::holds_alternative<PicturesRequested>(effect))
            out << QStringLiteral("pictures");
    }
    return out;
}

// Keeps the frames' order and any repeated id, so a test also sees stacking and duplicates.
inline QStringList frameIds(const client::RegionList& frames)
{
    QStringList out;
    for (const auto& entry : frames)
        out << entry.id;
    return out;
}

}  // namespace roitest
