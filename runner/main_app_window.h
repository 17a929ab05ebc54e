#pragma once

#include <QMainWindow>

class EngineViewController;

// The main window. awakeFromNib() puts the engine's view into the window and
// registers the platform plugins; `awoken` is emitted last, as the inherited step.
class MainAppWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainAppWindow(QString appLibraryPath = {});

    void awakeFromNib();
    [[nodiscard]] EngineViewController* engine() const { return _engine; }

Q_SIGNALS:
    void awoken();

private:
    QString _appLibraryPath;
    EngineViewController* _engine = nullptr;
};
