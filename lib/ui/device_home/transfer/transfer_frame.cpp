/*
 * Builds the common body of a transfer dialog and switches it between two states. The settings
 * area and the progress panel both exist from the start in one column; showing a state rebuilds
 * the tags above them and makes exactly one of the two visible. The free function at the end turns
 * an exception from a send into a text for the caller.
 */
#include "ui/device_home/transfer/transfer_frame.h"

#include "base/log.h"
#include "ui/components/popup_wrap.h"
#include "ui/device_home/transfer/transfer_targets_block.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace client {

TransferFrame::TransferFrame(QWidget* dialog, const TargetBloc& targets, Clock& clock, qreal width,
                             const QString& stopText, const QString& backgroundText)
{
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(16, 4, 16, 16);
    layout->setSpacing(12);
    tags = new QVBoxLayout;
    tags->setSpacing(6);
    layout->addLayout(tags);

    settings = new QWidget(dialog);
    settingsLayout = new QVBoxLayout(settings);
    settingsLayout->setContentsMargins(0, 0, 0, 0);
    settingsLayout->setSpacing(10);
    block = new TransferTargetsBlock(transferTargetIds(targets), clock, width, settings);
    settingsLayout->addWidget(block);
    layout->addWidget(settings);

    progress = new TransferProgressPanel(stopText, backgroundText, dialog);
    // The dialog is the context object, so the connection ends with it and the captured pointer is
    // not used after its deletion.
    QObject::connect(progress->backgroundButton(), &QPushButton::clicked, dialog, [dialog] { closePopup(dialog); });
    layout->addWidget(progress);
}

QPushButton* TransferFrame::addPrimaryButton(const QString& text) const
{
    // Appends at the current end of the settings, so a dialog must add its own widgets before
    // calling this.
    settingsLayout->addSpacing(8);
    auto* button = new QPushButton(text, settings);
    button->setDefault(true);
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    settingsLayout->addWidget(button);
    return button;
}

void TransferFrame::show(const QList<TransferTag>& tagList, bool running) const
{
    showTransferTags(tags, tagList);
    settings->setVisible(!running);
    progress->setVisible(running);
}

std::optional<QString> sendToNative(const std::function<void()>& send, const QString& what)
{
    // Only exceptions derived from std::exception become a text; others pass through to the
    // caller.
    try {
        send();
        return std::nullopt;
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        debugLog(what + error);
        return error;
    }
}

}  // namespace client
