#pragma once

#include <QObject>
#include <QString>

class QTextBrowser;
class QPoint;

// The updater window's log pane: plain-text lines only (nothing in it is
// ever read as markup), dots that show a long step is alive, and a context
// menu that copies it or saves it to a file for a support request.
class UpdaterLog : public QObject
{
    Q_OBJECT
public:
    explicit UpdaterLog(QTextBrowser *view);

    // Appends one entry; a line feed in it starts a new line.
    void append(const QString &plainText);
    // Adds a dot at the end of the last line.
    void appendDot();
    void clear();
    QString text() const;
    // Writes the log as UTF-8 text; false and the reason when it cannot.
    bool saveTo(const QString &path, QString *error) const;

public slots:
    // Asks for a file and saves the log there, warning when that fails.
    void save();

private:
    void showMenu(const QPoint &pos);

    QTextBrowser *m_view;
};
