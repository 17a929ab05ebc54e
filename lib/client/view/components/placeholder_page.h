#pragma once

// A page that holds a route's place until its screen is built: its name and a note.

#include <QWidget>

class QLabel;

namespace client {

class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderPage(QString name, QWidget* parent = nullptr);

    [[nodiscard]] const QString& name() const { return _name; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void _retranslate();

    QString _name;
    QLabel* _note = nullptr;
};

}  // namespace client
