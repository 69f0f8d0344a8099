/*
 * Writes log entries at the end of a text view's document and reads them back from there for
 * saving, so no second copy has to be kept in step. The log object is a child of the view and goes
 * with it. Writes use a cursor of their own, which leaves the user's selection alone. The context
 * menu leads to save(), which asks for a path and passes it to saveTo().
 */
#include "updaterlog.h"

#include "outsidetext.h"
#include "savefile.h"

#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>

UpdaterLog::UpdaterLog(QTextBrowser *view) : QObject(view), m_view(view)
{
    // Device and package texts land here: the pane must never navigate.
    m_view->setOpenLinks(false);
    m_view->setOpenExternalLinks(false);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &UpdaterLog::showMenu);
}

void UpdaterLog::append(const QString &plainText)
{
    QTextCursor cursor(m_view->document());
    cursor.movePosition(QTextCursor::End);
    // An empty document already has one block; another would leave a blank first line.
    if (!m_view->document()->isEmpty())
        cursor.insertBlock();
    // insertText() takes the text as it is, in time linear in its length;
    // its line feeds become new lines.
    cursor.insertText(plainText);
    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->maximum());
}

void UpdaterLog::appendDot()
{
    QTextCursor cursor(m_view->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("."));
}

void UpdaterLog::clear()
{
    m_view->clear();
}

QString UpdaterLog::text() const
{
    return m_view->toPlainText();
}

bool UpdaterLog::saveTo(const QString &path, QString *error) const
{
    QByteArray bytes = text().toUtf8();
    bytes.append('\n');
    return savefile::write(path, bytes, error);
}

void UpdaterLog::save()
{
    const QString path = QFileDialog::getSaveFileName(m_view, tr("Save Log"), QString(), tr("Text files (*.txt)"));
    if (path.isEmpty())
        return;
    QString error;
    if (saveTo(path, &error))
        return;
    QMessageBox box(QMessageBox::Warning, tr("Save Log"),
                    tr("The log could not be saved to %1: %2").arg(outsideText(path, 300), outsideText(error)),
                    QMessageBox::Ok, m_view);
    // The path and the reason could otherwise be detected as rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void UpdaterLog::showMenu(const QPoint &pos)
{
    QMenu *menu = m_view->createStandardContextMenu(pos);
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    QAction *save = menu->addAction(tr("Save Log…"));
    save->setObjectName(QStringLiteral("saveLogAction"));
    save->setEnabled(!m_view->document()->isEmpty());
    // Queued, so the modal file dialog opens after the menu has handled the click.
    connect(save, &QAction::triggered, this, &UpdaterLog::save, Qt::QueuedConnection);
    menu->popup(m_view->viewport()->mapToGlobal(pos));
}
