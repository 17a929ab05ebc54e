#pragma once

// What the data centre asks of the desktop beyond opening a file: sharing it and
// showing it in the file manager. No shell anywhere: programs get argument lists,
// the file manager a URL.

#include <QRect>
#include <QString>

#include <optional>

namespace client {

class UrlLauncher;

class ShareService {
public:
    virtual ~ShareService() = default;
    // Offers the file with `text` as the subject; `anchor` is the Share button's box
    // in window coordinates, for desktops whose share sheet points at it. The failure's
    // text, or nullopt once handed over.
    [[nodiscard]] virtual std::optional<QString> share(const QString& path, const QString& text, QRect anchor) = 0;
};

// The mail composer with the file attached (xdg-email).
class MailShareService final : public ShareService {
public:
    [[nodiscard]] std::optional<QString> share(const QString& path, const QString& text, QRect anchor) override;
    static MailShareService& instance();
};

class FileRevealer {
public:
    virtual ~FileRevealer() = default;
    // Shows the file's folder with the file selected, as far as the desktop can.
    virtual void reveal(const QString& path) = 0;
};

// The file manager's ShowItems over the session bus, else the folder opened by the
// launcher.
class DesktopFileRevealer final : public FileRevealer {
public:
    explicit DesktopFileRevealer(UrlLauncher& launcher) : _launcher(launcher) {}
    void reveal(const QString& path) override;

private:
    UrlLauncher& _launcher;
};

}  // namespace client
