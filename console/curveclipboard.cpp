#include "curveclipboard.h"

#include "curvehistory.h"
#include "outsidetext.h"
#include "presetfile.h"
#include "rpmcurvemodel.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMessageBox>
#include <QShortcut>
#include <QWidget>

CurveClipboard::CurveClipboard(QWidget *page, RPMCurveModel *model, CurveHistory *history)
    : QObject(page), m_page(page), m_model(model), m_history(history)
{
    auto *copy = new QShortcut(QKeySequence::Copy, page, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    copy->setObjectName(QStringLiteral("copyCurveShortcut"));
    connect(copy, &QShortcut::activated, this, &CurveClipboard::copy);
    auto *paste = new QShortcut(QKeySequence::Paste, page, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    paste->setObjectName(QStringLiteral("pasteCurveShortcut"));
    connect(paste, &QShortcut::activated, this, &CurveClipboard::paste);
}

void CurveClipboard::copy()
{
    QGuiApplication::clipboard()->setText(
        QString::fromUtf8(PresetFile::serialize(m_model->points(), QDateTime::currentDateTime())));
}

void CurveClipboard::paste()
{
    if (m_history->isRecordingStep())
        return;
    QString text = QGuiApplication::clipboard()->text();
    if (text.size() > PresetFile::maxFileBytes) {
        refuse(tr("The text on the clipboard is too large to be a curve."));
        return;
    }
    // Text copied on other systems ends its lines with CR LF; the lines
    // themselves are read as a preset's.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const PresetFile::ReadResult read = PresetFile::parse(text.toUtf8());
    if (!read.ok) {
        refuse(tr("Invalid line %1").arg(outsideText(read.invalidLine, 80)));
        return;
    }
    // Text without a single record is no curve: an empty table is made
    // with the clear tool, not by pasting a word.
    if (read.points.isEmpty()) {
        refuse(tr("The clipboard holds no curve."));
        return;
    }
    emit pasted(read.points);
}

void CurveClipboard::refuse(const QString &why)
{
    QMessageBox box(QMessageBox::Warning, tr("Paste"), why, QMessageBox::Ok, m_page->window());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
