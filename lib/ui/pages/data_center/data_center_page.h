#pragma once

// The data-file browser: the files of the documents folder, or of its sub-folder
// `id` for a project, newest first, each to share, open, show in its folder or
// delete, and all of them to delete at once. Listing and deleting run on worker
// threads; what arrives after the page closed is dropped.

#include "ui/pages/data_center/data_files.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace client {

class AppServices;
class DataFileCard;
class FileRevealer;
class ShareService;

// What the page asks of the system; null members take the desktop's own.
struct DataCenterDesktop {
    const DataFileOps* files = nullptr;
    ShareService* share = nullptr;
    FileRevealer* revealer = nullptr;
};

class DataCenterPage final : public QWidget {
    Q_OBJECT
public:
    DataCenterPage(AppServices& services, bool showBack, std::optional<QString> subFolderId,
                   DataCenterDesktop desktop = {}, QWidget* parent = nullptr);
    ~DataCenterPage() override;

    [[nodiscard]] bool showBack() const { return _showBack; }
    [[nodiscard]] const std::optional<QString>& subFolderId() const { return _subFolderId; }
    // The listed folder; nullopt when the sub-folder id is no folder name.
    [[nodiscard]] const std::optional<QString>& folder() const { return _folder; }
    [[nodiscard]] const std::vector<DataFile>& files() const { return _files; }
    [[nodiscard]] std::vector<DataFileCard*> cards() const;

    // Reads the folder again (pull, the refresh button, F5).
    void refresh();

Q_SIGNALS:
    // The list was replaced by a load or shrunk by a deletion.
    void listed();

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<> _loadFiles();
    QCoro::Task<> _deleteFile(QString path);
    QCoro::Task<> _deleteAllFiles(std::vector<QString> paths);
    void _confirmDelete(const QString& path);
    void _confirmDeleteAll();
    void _open(const QString& path);
    void _share(const QString& path, QToolButton* button);
    void _removeListed(const std::vector<QString>& paths);
    void _render();
    void _retranslate();

    AppServices& _services;
    bool _showBack;
    std::optional<QString> _subFolderId;
    std::optional<QString> _folder;
    const DataFileOps* _ops;
    ShareService* _shareService;
    std::unique_ptr<FileRevealer> _ownRevealer;
    FileRevealer* _revealer;
    std::vector<DataFile> _files;

    QToolButton* _back = nullptr;
    QLabel* _title;
    QToolButton* _refresh;
    QLabel* _count;
    QPushButton* _deleteAll;
    QWidget* _empty;
    QLabel* _emptyText;
    QVBoxLayout* _cardColumn;
    QScrollArea* _scroll;
};

}  // namespace client
