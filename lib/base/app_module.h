#pragma once

// A library of the app's own that only one page needs (the video engine, the web
// engine), loaded from the folder of the app library the first time that page asks
// for it, so the app starts without it. Loaded once and kept for the whole run; a
// library that is missing or lacks its entry point leaves a text saying so.
// UI thread only.

#include <QLibrary>
#include <QString>

namespace client {

class AppModule final {
public:
    // `fileName`, e.g. "libquorvane_mpv.so", is looked for beside the app library;
    // `entryName` is the function it exports.
    AppModule(QString fileName, const char* entryName);

    // The entry point, loading the library on the first call; null when it cannot be
    // had, and error() says why.
    template <class Function>
    [[nodiscard]] Function* entry()
    {
        return reinterpret_cast<Function*>(_resolve());
    }
    [[nodiscard]] QString error() const { return _error; }
    [[nodiscard]] QString path() const { return _library.fileName(); }

    // The folder the app library was loaded from.
    [[nodiscard]] static QString appLibraryFolder();

private:
    [[nodiscard]] QFunctionPointer _resolve();

    QLibrary _library;
    const char* _entryName;
    bool _tried = false;
    QFunctionPointer _entry = nullptr;
    QString _error;
};

}  // namespace client
