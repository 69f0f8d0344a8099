#pragma once

#include <QLabel>

class QMimeData;

// Target for a firmware package: accepts one local file dragged onto it, or
// lets the user pick one with a double-click. The chosen path is remembered
// under "UI/DropArea_File" so the next pick starts where the last one ended.
class DropArea : public QLabel
{
    Q_OBJECT
public:
    explicit DropArea(QWidget *parent = nullptr);

    // Side of the firmware picture for a widget of the given size.
    static int pictureSide(int width, int height);

public slots:
    void clear();
    void setText(const QString &text) { QLabel::setText(text); }

signals:
    void changed(const QString &file);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    static bool isSingleLocalFile(const QMimeData *mime);

    bool dark = false;
};
