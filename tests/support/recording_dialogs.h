#pragma once

// Dialog and screen doubles for screen tests: they record what a screen asked and
// answer at once with what the test set, opening nothing. Install them on the test's
// window (client::installDialogs, shell::installScreens); screens inside it find them.

#include "ui/components/screen_dialogs.h"
#include "ui/shell/screen_factory.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace support {

class RecordingDialogs final : public client::ScreenDialogs {
public:
    struct Sheet {
        QPointer<QWidget> sheet;
        double heightCap = 0;
    };

    QCoro::Task<bool> confirm(QWidget*, client::ConfirmRequest request) override
    {
        confirms.append(request);
        co_return confirmAnswer;
    }
    QCoro::Task<std::optional<int>> pickRow(QWidget*, client::WheelRequest request) override
    {
        pickers.append(request);
        co_return rowAnswer;
    }
    // The sheet is kept (a child of `holder`) for the test to look at, then answered.
    QCoro::Task<QVariant> openSheet(QWidget*, QWidget* sheet, double heightCap) override
    {
        sheet->setParent(&holder);
        sheets.append({sheet, heightCap});
        if (!sheetAnswers.isEmpty())
            co_return sheetAnswers.takeFirst();
        co_return sheetAnswer;
    }
    QCoro::Task<std::optional<QString>> pickFile(QWidget*, client::FileRequest request) override
    {
        files.append(request);
        co_return fileAnswer;
    }

    // Answers with `pickedAnswer` (what a picker reports, sizes included), else as
    // the kit does from `fileAnswer`.
    QCoro::Task<std::optional<client::PickedFile>> pickOpenFile(QWidget* anchor, client::FileRequest request) override
    {
        if (!pickedAnswer)
            co_return co_await ScreenDialogs::pickOpenFile(anchor, std::move(request));
        files.append(request);
        co_return pickedAnswer;
    }

    bool confirmAnswer = false;
    std::optional<int> rowAnswer;
    QVariant sheetAnswer;
    // Taken one per sheet, before sheetAnswer.
    QList<QVariant> sheetAnswers;
    std::optional<QString> fileAnswer;
    std::optional<client::PickedFile> pickedAnswer;

    QList<client::ConfirmRequest> confirms;
    QList<client::WheelRequest> pickers;
    QList<Sheet> sheets;
    QList<client::FileRequest> files;
    QWidget holder;
};

class RecordingScreens final : public shell::ScreenFactory {
public:
    struct Opened {
        QString name;
        client::Json inputs;
        bool hasContext = false;
    };

    QCoro::Task<std::optional<QVariant>> open(QWidget*, QString name, shell::ScreenInputs inputs) override
    {
        opened.append({name, inputs.json, inputs.context.has_value()});
        const auto answer = answers.find(name);
        co_return answer != answers.end() ? std::optional<QVariant>(*answer) : std::nullopt;
    }

    // What a screen pops with, by name; none for names not listed.
    QMap<QString, QVariant> answers;
    QList<Opened> opened;
};

}  // namespace support
