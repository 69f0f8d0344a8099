#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QStringList>
#include <QVector>

class QAbstractButton;
class QAction;
class QIODevice;

// The process-wide provider of icons drawn from the embedded Material Icons
// font, coloured for the light or the dark theme.
class QMaterialIcon : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor base READ base WRITE setBase)
public:
    enum Color { Base = 0, Checked = 1, Success = 2, Warning = 3, Error = 4 };
    Q_ENUM(Color)

    ~QMaterialIcon() override;

    static QMaterialIcon *instance();

    void loadFont();
    void unloadFont();
    void setDarkTheme(bool dark);
    QColor color(Color role) const { return colors.value(role); }
    QColor base() const { return colors.value(Base); }
    void setBase(const QColor &color) { colors[Base] = color; }

    static quint16 codepoint(const QString &name, bool *ok = nullptr);

    static QIcon icon(const QString &onName, const QString &offName, const QColor &color,
                      const QString &family = QString());
    static QIcon icon(const QString &name, const QColor &color = QColor(), const QString &family = QString());
    static void setIcon(QAbstractButton *button, const QString &onName, const QString &offName, const QColor &color,
                        const QString &family = QString());
    static void setIcon(QAbstractButton *button, const QString &name, const QColor &color = QColor(),
                        const QString &family = QString());
    static void setIcon(QAction *action, const QString &onName, const QString &offName, const QColor &color,
                        const QString &family = QString());
    static void setIcon(QAction *action, const QString &name, const QColor &color = QColor(),
                        const QString &family = QString());

    // Two glyph names need an explicit colour; without these a second name
    // would silently turn into a colour.
    static QIcon icon(const QString &name, const char *colorOrName) = delete;
    static void setIcon(QAbstractButton *button, const QString &name, const char *colorOrName) = delete;
    static void setIcon(QAction *action, const QString &name, const char *colorOrName) = delete;

    // Adds the glyph table read from device to table (later names replace
    // earlier ones): one "name hex" pair a line.
    static void readCodepoints(QIODevice &device, QHash<QString, uint> &table);

    // Built in this process and not yet seen by a run mode; the run modes
    // read and clear it to know whether the font must be registered again.
    bool fresh = true;
    int fontId = -1;
    QStringList families;
    QHash<QString, uint> codepoints;
    QVector<QColor> colors;

private:
    QMaterialIcon();
};
